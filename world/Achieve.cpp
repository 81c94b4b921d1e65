/*
 * Runs a garden item whose purchase state drives its tint. Update reads the alpha back from the
 * colour, moves it as the current job asks and stores it again, so the colour itself is the fade's
 * only memory. SetKind fixes price and look, and IsAvailable compares that price with the game
 * host's money. Job changes, loaded ones included, go through SetJob and its hook.
 */
#include "world/Achieve.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"
#include "engine/render/Font.h"

namespace {

struct PriceRow {
    const char16_t* kind;
    uint32_t price;
};

constexpr PriceRow kPrices[] = {
    {u"000", 30000}, {u"001", 42000}, {u"002", 33000}, {u"003", 15000}, {u"004", 20000}, {u"005", 50000},
    {u"006", 20000}, {u"007", 32000}, {u"008", 40000}, {u"009", 45000}, {u"010", 43000}, {u"011", 15000},
    {u"012", 18000}, {u"013", 35000}, {u"014", 40000}, {u"015", 25000}, {u"016", 17000}, {u"017", 25000},
    {u"018", 16000}, {u"019", 1000},  {u"020", 30000},
};

constexpr uint32_t kWhite = 0xFFFFFFu;

uint32_t WithAlpha(uint32_t alpha) {
    return alpha << 24 | kWhite;
}

} // namespace

cAchieve::cAchieve(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(eAchieveState::InPlay);
}

void cAchieve::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    // Reset first, so a change to an unlisted kind does not keep the old price.
    m_price = 0;
    for (const PriceRow& row : kPrices) {
        if (kind == row.kind)
            m_price = row.price;
    }
    const cString base(u"base");
    AddAnimationEx(base, cString(u"achieve030_") + kind);
    PlayAnimation(base, cFrameStepper::LoopForward, true);
}

void cAchieve::Update() {
    const uint32_t a = m_colour >> 24;
    switch (m_job) {
        case NotBought: {
            const bool hovered = m_owner != nullptr && m_owner->GetHoveredObject() == this;
            // From 0 the preview takes 20 steps to reach 200 and stays there.
            if (hovered)
                m_colour = WithAlpha(a >= 200 ? 200 : a + 10);
            else
                m_colour = WithAlpha(a < 10 ? 0 : a - 10);
            break;
        }
        case FadingIn:
            // A purchase made at the full preview goes from 200 to 250 in ten steps; the next one
            // ends the fade.
            if (a >= 250) {
                SetJob(Bought);
                m_colour = 0xFFFFFFFFu;
            } else {
                m_colour = WithAlpha(a + 5);
            }
            break;
        case Bought:
            m_colour = 0xFFFFFFFFu;
            break;
        default:
            break;
    }
    // Applied after the switch so it overrides the fade. The job still advances: an item fading in
    // reads alpha 255 in its next step and becomes Bought.
    if (GameHost().IsIntroPending() || (m_owner != nullptr && m_owner->IsEditorMode()))
        m_colour = 0xFFFFFFFFu;
    cObject::Update();
}

void cAchieve::Draw() {
    cObject::Draw();
    if (m_owner == nullptr || !m_owner->IsEditorMode())
        return;
    if (cSpriteBatch* batch = GameHost().GetSpriteBatch()) {
        const FontHandle font = FindFont(cString(u"a_fontsystem14"));
        DrawPlainText(*batch, font.get(), m_kind, m_pos.x, m_pos.y, 0xFF000000);
    }
}

int cAchieve::IsAvailable() const {
    return Covers(GameHost().GetMoney(), m_price) ? 1 : 0;
}

bool cAchieve::LoadProgress(cBitStream& stream, int) {
    SetJob(stream.ReadInt());
    return true;
}

bool cAchieve::SaveProgress(cBitStream& stream) const {
    stream.WriteInt(m_job);
    return true;
}

bool cAchieve::HitTest(const vec2& point) const {
    return m_job == NotBought && PointInRect(point, GetBounds());
}

cString cAchieve::GetHint() const {
    if (m_job != NotBought)
        return cString();
    return GetLocaleText(FormatString(u"Achieve%s", m_kind));
}

bool cAchieve::OnJobChange(int32_t, int32_t) {
    return true;
}

void cAchieve::SetJob(int32_t job) {
    // The hook runs while m_job still holds the old state, and an override that answers false
    // keeps it.
    if (job != m_job && OnJobChange(m_job, job))
        m_job = job;
}
