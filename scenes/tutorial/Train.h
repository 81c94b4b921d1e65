#pragma once
// The tutorial lessons. A lesson (cTrain) points the balloon of the window "train" at one world
// object or one control of the panel "level", waits until the player has done what it asks (or
// has acknowledged it), closes the balloon and hands over to the next lesson of its chain. The
// level scene owns the current lesson, steps it in its fixed step (playing and finished) and replaces
// it with the successor that Step hands back, once Step has returned. Main thread only.

#include "engine/base/Animation.h"
#include "engine/base/String.h"
#include "scenes/ObjectRemoval.h"

#include <cstdint>
#include <memory>

class cLevelWidget;
class cObject;
class cTrainWF;

namespace oxa {
class cCtrl;
} // namespace oxa

// Of the scene's objects of the mask (all layers), those of the kind not yet done (an item taken,
// a barrier cleared) when a kind
// is given, the one nearest the base's position, the first found winning a tie. Null when none
// is left or the level has no base to measure from.
cObject* FindTrainTarget(cLevelWidget& scene, uint32_t typeMask, const cString& kind);

class cTrain {
public:
    enum eStage : int32_t { Dropped = -1, Waiting = 0, Shown = 1, Done = 2 };
    static constexpr uint32_t kDefaultFlips = 0x21;
    static constexpr float kDefaultDelay = 0.6f;

    cTrain(const cTrain&) = delete;
    cTrain& operator=(const cTrain&) = delete;
    virtual ~cTrain();

    virtual bool CanStart() { return true; }
    virtual bool IsComplete() { return !m_needsClick; }
    // The lesson that follows, or null at the end of the chain.
    virtual std::unique_ptr<cTrain> Next() { return nullptr; }

    // One fixed step. Answers the successor once this lesson has handed over (the caller then
    // replaces this lesson with it); null otherwise. At the end of the chain the chain-ended
    // flag is set instead.
    std::unique_ptr<cTrain> Step(cTrainWF* balloon);
    // The player's acknowledgement: a shown lesson that asks for it is done.
    void Acknowledge();
    // The text read anew from the locale table after a language change; a shown lesson's balloon
    // takes it at once.
    void Relocalise(cTrainWF* balloon);
    // A shown lesson puts its balloon up again at its target: a window switch (the pause window's
    // way back to the level) closes every window, the balloon too, while the lesson still waits.
    void Reshow(cTrainWF* balloon);
    // Shown and asking for the player's acknowledgement.
    bool WaitsForClick() const { return m_stage == Shown && m_needsClick; }

    const cString& GetText() const { return m_text; }
    cObject* GetTargetObject() const { return m_target.Get(); }
    oxa::cCtrl* GetTargetControl() const { return m_control; }
    bool NeedsClick() const { return m_needsClick; }
    uint32_t GetFlips() const { return m_flips; }
    int32_t GetStage() const { return m_stage; }
    void SetStage(int32_t stage) { m_stage = stage; }
    bool IsChainEnded() const { return m_chainEnded; }
    float GetDelay() const { return m_delay.to; }
    // The point and offset the balloon was last shown with.
    float GetPointX() const { return m_pointX; }
    float GetPointY() const { return m_pointY; }
    float GetOffset() const { return m_offset; }

protected:
    // Text from the locale key; the start delay runs from 0 to delay at 1 per second.
    cTrain(cLevelWidget& scene, const char16_t* textKey, float delay = kDefaultDelay);

    cLevelWidget& Scene() const { return m_scene; }
    void TargetObject(uint32_t typeMask, const char16_t* kind);
    void SetTargetObject(cObject* object) { m_target.Set(object); }
    void TargetControl(const char16_t* control);
    void SetNeedsClick() { m_needsClick = true; }
    void SetFlips(uint32_t flips) { m_flips = flips; }
    // The target's state is the one given; a target that has left play counts as done too, so
    // the balloon does not wait for an object that is gone.
    bool TargetInState(int state) const;

private:
    // The point and offset of the target as it stands now; false with nothing to point at.
    bool Aim();
    void ShowBalloon(cTrainWF* balloon);

    cLevelWidget& m_scene;
    cString m_textKey;
    cString m_text;
    cHeldObject m_target;
    oxa::cCtrl* m_control = nullptr;
    bool m_needsClick = false;
    uint32_t m_flips = kDefaultFlips;
    int32_t m_stage = Waiting;
    cTween m_delay;
    bool m_chainEnded = false;
    float m_pointX = 0.0f, m_pointY = 0.0f, m_offset = 0.0f;
};

// The first lesson of chain trainN (0..6); null for any other number.
std::unique_ptr<cTrain> MakeFirstLesson(int32_t group, cLevelWidget& scene);
