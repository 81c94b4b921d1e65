/*
 * Steps a frame counter through lead-in, loop and tail.
 */
#include "world/WorkLoop.h"

void cWorkLoop::Start(int32_t a, int32_t b, int32_t d, float fps) {
    Stop();
    if (!(fps > 0.0f))
        return;
    m_state = LeadIn;
    m_period = 1.0f / fps;
    // With 5, 12, 4 the loop end is 16 and the limit 21: frames 5 to 15 repeat, then the tail runs
    // 16 to 20.
    m_loopStart = a;
    m_loopEnd = a + b - 1;
    m_last = a + b + d;
}

void cWorkLoop::Stop() {
    m_state = Off;
    m_frame = 0;
    m_time = 0.0f;
}

void cWorkLoop::BeginTail() {
    if (m_state == Off)
        return;
    m_state = Tail;
    m_frame = m_loopEnd;
}

void cWorkLoop::Step(float seconds) {
    if (m_state == Off || m_state == TailDone)
        return;
    m_time += seconds;
    if (m_time < m_period)
        return;
    m_frame += 1;
    // Subtracting the period instead of zeroing the time carries the remainder into the next step.
    m_time -= m_period;
    if (m_state == Tail) {
        if (m_frame >= m_last) {
            m_frame = m_last - 1;
            m_state = TailDone;
        }
        return;
    }
    if (m_frame >= m_loopStart)
        m_state = Looping;
    if (m_frame >= m_loopEnd)
        m_frame = m_loopStart;
}
