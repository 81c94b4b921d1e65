// The game object's stock and bank: those of the current player, nothing without one.

#include "game/Garden.h"

#include "game/Player.h"

namespace {

// Adds with wrap-around (counts are 32-bit and a script can push them to the edge).
int32_t Add(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

// Each count must be at least the one asked for; an equal count is enough. Without a player even
// an all-zero request is refused.
bool cGarden::HasResources(const ResourceVector& v) const {
    const cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        return false;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        if (player->stock[i] < v[i]) {
            return false;
        }
    }
    return true;
}

bool cGarden::SpendResources(const ResourceVector& v) {
    cPlayer* player = GetCurrentPlayer();
    // The whole cost is checked before anything is taken, so a payment is all or nothing: a cost
    // of 5 wood and 3 food against 10 wood and 2 food leaves both untouched.
    if (player == nullptr || !HasResources(v)) {
        return false;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        player->stock[i] = Sub(player->stock[i], v[i]);
    }
    // Done after the stock has changed, so the refresh works with the new counts.
    if (m_scenes.level != nullptr) {
        m_scenes.level->RefreshVehicleItems();
    }
    return true;
}

void cGarden::AddResources(const ResourceVector& v) {
    cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        return;
    }
    for (int i = 0; i < ResourceVector::Count; ++i) {
        player->stock[i] = Add(player->stock[i], v[i]);
        // Counts the same amounts for the level. Spending does not lower it, though a negative
        // entry in v does.
        player->levelGathered[i] = Add(player->levelGathered[i], v[i]);
    }
    // Only gains enter the lifetime total: a money entry of -50 lowers the stock and the level's
    // count but leaves this one alone.
    if (v[ResourceVector::Money] > 0) {
        player->lifetimeLevelMoney = Add(player->lifetimeLevelMoney, v[ResourceVector::Money]);
    }
    // Any income may make a vehicle target payable (they cost gas).
    if (!(v == ResourceVector{}) && m_scenes.level != nullptr) {
        m_scenes.level->RefreshVehicleItems();
    }
}

// Changes the bank, which is separate from the money held in the stock; AddResources never touches
// it.
void cGarden::AddMoney(int32_t amount) {
    if (cPlayer* player = GetCurrentPlayer()) {
        player->lifetimeBankIncome = Add(player->lifetimeBankIncome, amount);
        player->bank = Add(player->bank, amount);
    }
}

void cGarden::SpendMoney(int32_t amount) {
    if (cPlayer* player = GetCurrentPlayer()) {
        // Stops at zero instead of going into debt: spending 50 from a bank of 30 leaves 0.
        // Callers that need the full price must compare it with GetMoney first.
        player->bank = player->bank >= amount ? Sub(player->bank, amount) : 0;
    }
}

// The bank's money; GetStockMoney answers the money in the stock.
int32_t cGarden::GetMoney() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->bank : 0;
}

bool cGarden::IsIntroPending() const {
    const cPlayer* player = GetCurrentPlayer();
    return player != nullptr && player->introPending;
}

ResourceVector& cGarden::GetStock() {
    // Stands in when there is no player, so a reference can still be returned. It is reset on each
    // such call, so what one caller writes into it is gone at the next.
    static ResourceVector none;
    cPlayer* player = GetCurrentPlayer();
    if (player == nullptr) {
        none = ResourceVector{};
        return none;
    }
    return player->stock;
}

// Chosen for a const game object; it returns a copy, so changes to the result do not reach the
// player.
ResourceVector cGarden::GetStock() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock : ResourceVector{};
}

int32_t cGarden::GetStockWood() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Wood] : 0;
}

int32_t cGarden::GetStockFood() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Food] : 0;
}

int32_t cGarden::GetStockMoney() const {
    const cPlayer* player = GetCurrentPlayer();
    return player ? player->stock[ResourceVector::Money] : 0;
}
