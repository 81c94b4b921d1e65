#pragma once
// cAchieve (type mask 0x8000): an item of the achievements garden. Its price follows from its
// kind name ("000" to "020"); it is invisible until bought, but fades in to a preview while the
// garden hovers it, fades in fully once bought and then stays. Only an unbought item takes the
// pointer. The level record is the common one; the progress record is the purchase state (u32),
// applied through SetJob, so a state already held calls no hook.

#include "world/Object.h"

#include <cstdint>

// An item is in play from its creation on (its jobs are the purchase state).
enum class eAchieveState : int { New = 0, InPlay = 2 };

class cAchieve : public cObject {
public:
    enum eJob : int32_t { NotBought = 0, FadingIn = 1, Bought = 2 };

    explicit cAchieve(cObjectHost* owner);

    // The tint's alpha from the purchase state (white throughout while the player's intro is
    // pending or the garden is in editor mode), then the base step.
    void Update() override;
    // The look; in editor mode the kind name too.
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_ACHIEVE; }
    // The price of the whole kind name (0 for a kind no row names) and the look
    // "achieve030_" + kind.
    void SetKind(const cString& kind) override;
    QuadRect GetSelectRect() const override { return GetBounds(); }
    // 1 when the bank covers the price; a negative bank covers nothing.
    int IsAvailable() const override;
    bool LoadProgress(cBitStream& stream, int version) override;
    bool SaveProgress(cBitStream& stream) const override;
    // Inside the bounds, and only while not bought.
    bool HitTest(const vec2& point) const override;
    // "Achieve" + kind while not bought; empty after.
    cString GetHint() const override;

    // Asked before a purchase state is stored; always agrees.
    virtual bool OnJobChange(int32_t oldJob, int32_t newJob);
    // Stores the state when it differs and the hook agrees.
    virtual void SetJob(int32_t job);

    int32_t GetJob() const { return m_job; }
    uint32_t GetPrice() const { return m_price; }
    // Whether the bank covers the price (signed: a negative bank covers nothing).
    static bool Covers(int32_t bank, uint32_t price) {
        return static_cast<int64_t>(bank) >= static_cast<int64_t>(price);
    }

private:
    int32_t m_job = NotBought;
    uint32_t m_price = 0;
};
