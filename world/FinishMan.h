#pragma once
// cFinishMan: a walker of the finish parade, made by the level when it is won. Workers run the
// route from the base to the finish and on off the screen; men and women walk from a building
// to its road and cheer there. A walker waits out its start delay, then moves; it lives on
// layer 6.

#include "world/Object.h"
#include "world/curves/NURBS.h"

#include "engine/base/String.h"

#include <cstdint>

enum class eFinishManState : int { New = 0, InPlay = 2 };

class cFinishMan : public cObject {
public:
    // Route parameter per fixed step: workers run (5.2 a second), the others walk (2.2).
    static constexpr float kWorkerStep = 0.17333333601554202f;
    static constexpr float kWalkerStep = 0.07333333874742198f;
    // A worker runs on until it is this far beyond the 1024 x 768 screen.
    static constexpr float kMargin = 150.0f;

    explicit cFinishMan(cObjectHost* owner);
    ~cFinishMan() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_FINISH_MAN; }
    // "worker", "man" or "woman" (any other kind has no look).
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;

    // Plays name + heading looping without restarting the one running.
    virtual void PlayDirAnim(const cString& name, const vec2& direction);
    // Copies the route and waits delay seconds before it moves. A worker's route of three or more
    // points loses its last point and runs on along its last stretch off the screen.
    virtual void StartRoute(const curve_NURBS<vec2>& route, float delay);

    bool IsWorker() const { return m_worker; }
    float GetDelay() const { return m_delay; }
    float GetRouteParameter() const { return m_t; }
    const curve_NURBS<vec2>& GetRoute() const { return m_route; }
    const cString& GetAnim() const { return m_anim; }

private:
    void ExtendOffScreen();

    float m_t = 0.0f;
    curve_NURBS<vec2> m_route;
    float m_delay = 0.0f; // seconds
    bool m_worker = false;
    cString m_anim;
};
