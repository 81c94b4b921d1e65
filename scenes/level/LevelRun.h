#pragma once
// cLevelRun: the running of a level: its state, the production cycle, the time clock with its
// alarm, the finish sequence and the level's music. The level scene owns it and calls it at
// the places of its step and frame.

#include "world/GameCodes.h"

#include "engine/base/String.h"

#include <cstdint>

class cLevelWidget;

class cLevelRun {
public:
    eLevelState GetState() const { return m_state; }
    void SetState(eLevelState state) { m_state = state; }
    // The level's start (the state leaves "waiting") and its end (the state becomes "finished").
    void OnStateChange(eLevelState oldState, eLevelState newState);

    // From the level's rule row: the time limit (seconds) and the track.
    void SetTimeLimit(float seconds) { m_timeLimit = seconds; }
    void SetMusic(const cString& name) { m_music = name; }
    // The clock starts full.
    void StartClock() { m_timeLeft = m_timeLimit; }
    // What a clear ends; the state and the time limit stay.
    void Reset();

    // While playing: one fixed step of the production cycle; true in a production step (every
    // 10 s), which sounds the income.
    bool StepProduction();
    // Every frame while playing: the alarm when a third of the time limit is left, the player's
    // level time and the time left (not below 0).
    void UpdateClock(float dt);
    // A fixed step of the finished level in which every worker is idle: the first one starts
    // the parade (StartParade); after 3 s the window "finish" opens, once.
    void StepFinish(cLevelWidget& level);
    // A key or a press while finished: the window opens in the next idle step (before the first
    // one, no parade runs).
    void SkipFinish() { m_finishTimer = 3.0f; }
    // The fireworks over the screen's centre; every worker runs from the base along the road to
    // the finish and off the screen, a second apart; from every house, burger bar and sawmill a
    // man or a woman walks out to the road and cheers.
    static void StartParade(cLevelWidget& level);

    // The menu music fades out and the level's track in (looping); and back.
    void StartMusic() const;
    void StopMusic() const;

    float GetTimeLeft() const { return m_timeLeft; }
    float GetTimeLimit() const { return m_timeLimit; }
    float GetProductionTimer() const { return m_productionTimer; }
    const cString& GetMusicName() const { return m_music; }
    bool IsStartWindowClosed() const { return m_startClosed; }
    void SetStartWindowClosed(bool closed) { m_startClosed = closed; }
    bool IsFinishPending() const { return m_finishPending; }
    float GetFinishTimer() const { return m_finishTimer; }

private:
    eLevelState m_state = eLevelState::None;
    float m_productionTimer = 0.0f; // seconds
    float m_timeLeft = 0.0f;        // seconds
    float m_timeLimit = 0.0f;       // seconds
    cString m_music;
    bool m_startClosed = false;
    float m_finishTimer = 0.0f; // seconds
    bool m_finishPending = false;
};
