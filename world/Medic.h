#pragma once
// cMedic: the hospital's staff. It waits in the hospital (AtHome, drawn only in the editor) or
// trapped in a barrier (Trapped) until the workers free it; the level sends it along a road
// route to an injured person (Walking), where it works until the person is healed (Working), and
// back. Each arrival, at the person once healed or at the hospital, is eGameEvent::MedicArrived.
//
// cMedicItem: an injured worker or man or woman. The player clicks it, the level occupies it
// and sends a medic; healed, it walks a route the level gives it to safety and leaves, which is
// eGameEvent::HealedPersonSafe. Both live on layer 6.

#include "world/Resources.h"
#include "world/Unit.h"

#include <cstdint>

// A medic or an injured person is in play from its creation on (its jobs say what it does).
enum class eMedicState : int { New = 0, InPlay = 2 };

class cMedic : public cUnit {
public:
    enum eJob : int32_t {
        AtHome = StaffAtHome,
        Trapped = StaffTrapped,
        Walking = StaffWalking,
        Working = StaffWorking
    };

    // Route parameter units per second.
    static constexpr float kSpeed = 5.2f;
    // Factor on the walking speed while the running bonus is active.
    static constexpr float kRunBonus = 1.4f;

    explicit cMedic(cObjectHost* owner);
    ~cMedic() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_MEDIC; }
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;

    // Sounds and the work animation of the new job; always true.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override;
    // Copies the whole route, starts at its parameter 0 towards target (not owned), Walking.
    virtual void StartTask(const curve_NURBS<vec2>& route, cObject* target);
    // name + one of eight headings ("run90"), looping without restart.
    virtual void PlayDirAnim(const cString& name, const vec2& direction);
    // name + one of four headings ("work1_90"), looping without restart.
    virtual void PlayDirAnim4(const cString& name, const vec2& direction);

private:
    void StepWalking();
    void StepWorking();
};

class cMedicItem : public cObject {
public:
    enum eJob : int32_t { Injured = 1, Healed = 2, Walking = 3, Gone = 4 };

    // Route parameter units per second, whatever bonus runs.
    static constexpr float kSpeed = 5.2f;

    explicit cMedicItem(cObjectHost* owner);
    ~cMedicItem() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_MEDIC_ITEM; }
    // "worker" or "person" (a man or a woman at random); another kind has no look, costs
    // nothing and is healed at once.
    void SetKind(const cString& kind) override;
    bool HitTest(const vec2& point) const override;
    // Marks the item taken for any unit and answers the item itself.
    cObject* OccupyNode(cObject* unit) override;
    // Heals by seconds while injured (false); true when nothing is left to do.
    bool Work(float seconds) override;
    ResourceVector GetCost() const override { return m_price; }
    cString GetHint() const override;

    // Always true; sounds and eGameEvent::HealedPersonSafe of the new job.
    virtual bool OnJobChange(int32_t oldJob, int32_t newJob);
    virtual void SetJob(int32_t job);
    // Copies the route and walks it from parameter 0 (Walking).
    virtual void StartRoute(const curve_NURBS<vec2>& route);
    virtual void PlayDirAnim(const cString& name, const vec2& direction);

    int32_t GetJob() const { return m_job; }
    float GetHealAmount() const { return m_healAmount; }
    float GetHealed() const { return m_healed; }
    const curve_NURBS<vec2>& GetRoute() const { return m_route; }
    float GetRouteParameter() const { return m_t; }
    const cString& GetDirAnim() const { return m_dirAnim; }

private:
    void StepWalking();

    int32_t m_job = Injured;
    ResourceVector m_price;
    float m_healAmount = 0.0f;
    float m_healed = 0.0f;
    curve_NURBS<vec2> m_route;
    float m_t = 0.0f;
    float m_speed = kSpeed;
    cString m_dirAnim;
};
