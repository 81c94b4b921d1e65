#pragma once
// cLevelLessons: the level scene's lesson driver. The rule row names the lesson a level starts
// with; the driver makes it at the level's start, drops it (chain ended, hints off, the level
// won before), steps it while playing and finished with the one 10 s countdown of a lesson that waits
// for a click, and acknowledges it after the scene's own handling of a key or a press. A
// lesson's successor replaces it only after its own step has returned, so no lesson runs on
// once freed. Owned by the level scene.

#include "scenes/tutorial/Train.h"

#include <cstdint>
#include <memory>

class cLevelWidget;
class cTrainWF;

class cLevelLessons {
public:
    explicit cLevelLessons(cLevelWidget& level) : m_level(level) {}

    // The rule row's first lesson (trainN; -1 none), made by StartFirstLesson.
    void SetFirstLesson(int32_t lesson) { m_first = lesson; }
    int32_t GetFirstLesson() const { return m_first; }
    void StartFirstLesson();
    // One fixed step: dropped when its chain has ended, hints are off or the level was won
    // before; else stepped, and acknowledged after 10 s of waiting for a click.
    void Step();
    // A key or a press (in the frame of the balloon) acknowledges a lesson that asks for it.
    void Acknowledge(int kind);
    // After a language change: the lesson's text in the new language, on its balloon too.
    void Relocalise();
    // The lesson deleted and its balloon closed.
    void Drop();
    // A clear: no first lesson, no lesson, no balloon shown.
    void Reset();

    // The running lesson, null for none.
    cTrain* GetLesson() const { return m_train.get(); }
    // The balloon's function (the window "train"), found at the first focus; not owned.
    cTrainWF* GetBalloon() const { return m_balloon; }
    void SetBalloon(cTrainWF* balloon) { m_balloon = balloon; }
    // The map point of the current level holds a medal (2 to 4): its lessons are not given.
    static bool LevelAlreadyWon();

private:
    cLevelWidget& m_level;
    int32_t m_first = -1;
    std::unique_ptr<cTrain> m_train;
    cTrainWF* m_balloon = nullptr;
};
