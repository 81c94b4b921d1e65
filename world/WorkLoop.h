#pragma once
// The work loop of a unit's work animation: a lead-in up to the loop start a, a loop over
// a .. a + b - 2 while the work lasts, and a tail up to a + b + d - 1 that plays once the work
// is done and then holds its last frame. It advances at most one frame per fixed step, so the
// rhythm follows the animation's own rate whatever the step length.
//
// The frame numbers are the loop's own: whoever draws a frame checks it against the frame list
// of the animation (a shorter animation simply shows nothing for the missing frames).

#include <cstdint>

class cWorkLoop {
public:
    enum eState : int32_t { Off = 0, LeadIn = 1, Looping = 2, Tail = 3, TailDone = 4 };

    // Starts at frame 0 with one frame every 1 / fps seconds. An fps that is not above 0 (or
    // not a number) leaves the loop off: a period of 1/0 would never move.
    void Start(int32_t a, int32_t b, int32_t d, float fps);
    void Stop();
    // The work is done: the tail starts from the loop end.
    void BeginTail();
    // One step of seconds.
    void Step(float seconds);

    int32_t GetState() const { return m_state; }
    bool IsOn() const { return m_state != Off; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetLoopEnd() const { return m_loopEnd; }

private:
    int32_t m_state = Off;
    float m_period = 0.0f;
    float m_time = 0.0f;
    int32_t m_frame = 0;
    int32_t m_loopStart = 0;
    int32_t m_loopEnd = 0;
    int32_t m_last = 0;
};
