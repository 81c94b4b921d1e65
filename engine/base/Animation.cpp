/*
 * Advances sprite frames and slides values towards targets from elapsed seconds, and packs colours
 * for drawing. An owner gives a stepper a mode, a count and a rate, then feeds it time; what falls
 * short of a whole frame waits in the accumulator for the next call. A tween works out a new
 * duration from its current value at each change of target or speed, and equal elapsed and
 * duration fields mean that nothing is moving.
 */
#include "engine/base/Animation.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// An fps of 0 makes secondsPerFrame infinite, and the tests in Step then keep the frame still.
// With a count of 0 a backward mode starts at frame 0, not -1.
void cFrameStepper::Start(int32_t newMode, int32_t newCount, float newFps) {
    mode = newMode;
    count = newCount;
    fps = newFps;
    secondsPerFrame = 1.0f / newFps;
    accumulator = 0.0f;
    direction = 1;
    frame = 0;
    if (newMode == OnceBackward || newMode == LoopBackward) {
        direction = -1;
        frame = count - 1 > 0 ? count - 1 : 0;
    }
}

// Without a restart the frame and the gathered time carry over, except that Stopped drops the
// time. Ping-pong then keeps its direction too.
void cFrameStepper::SetMode(int32_t newMode, bool restart) {
    mode = newMode;
    switch (newMode) {
        case Stopped:
            accumulator = 0.0f;
            if (restart)
                frame = 0;
            break;
        case OnceBackward:
        case LoopBackward:
            direction = -1;
            if (restart) {
                accumulator = 0.0f;
                frame = count - 1 > 0 ? count - 1 : 0;
            }
            break;
        case PingPong:
            if (restart) {
                direction = 1;
                accumulator = 0.0f;
                frame = 0;
            }
            break;
        case OnceForward:
        case LoopForward:
            direction = 1;
            if (restart) {
                frame = 0;
                accumulator = 0.0f;
            }
            break;
        default:
            break;
    }
}

int32_t cFrameStepper::Step(float dt) {
    if (mode == Stopped || count < 2)
        return 0;
    accumulator += dt;
    // also false for NaN and for a frame time that is infinite or not positive
    if (!(secondsPerFrame > 0.0f) || !(accumulator >= secondsPerFrame))
        return 0;
    // At 10 fps with 0.25 s gathered, steps is 2 and about 0.05 s stays behind, so uneven calls
    // lose no time.
    const float steps = std::trunc(accumulator / secondsPerFrame);
    if (!(steps < 2147483647.0f)) {
        // far more frames than any animation needs (a stalled frame clock): keep the phase
        // of the remainder at 0 rather than overflow the counters
        accumulator = 0.0f;
    } else {
        accumulator -= steps * secondsPerFrame;
    }
    // The sums below run in 64 bits, so adding a capped n to frame cannot overflow before the
    // result is clamped or wrapped.
    const int64_t n = steps < 2147483647.0f ? static_cast<int64_t>(steps) : 2147483647;
    const int64_t c = count;
    switch (mode) {
        case OnceForward: {
            int64_t f = frame + n;
            // Landing on the last frame does not stop the mode, only a step past it does. With
            // count 4 and frame 2, one step gives 3 and still runs; the next clamps to 3 and
            // stops.
            if (f >= c) {
                f = c - 1;
                accumulator = 0.0f;
                mode = Stopped;
            }
            frame = static_cast<int32_t>(f);
            break;
        }
        case OnceBackward: {
            int64_t f = frame - n;
            if (f < 0) {
                f = 0;
                accumulator = 0.0f;
                mode = Stopped;
            }
            frame = static_cast<int32_t>(f);
            break;
        }
        case LoopForward:
            frame = static_cast<int32_t>(((frame + n) % c + c) % c);
            break;
        case LoopBackward:
            // The remainder takes the sign of its left side, so c is added before the second one:
            // frame 1 going back 3 with count 4 gives -2, then 2.
            frame = static_cast<int32_t>(((frame - n) % c + c) % c);
            break;
        case PingPong: {
            // one period of the bounce repeats exactly, so only the remainder is walked
            const int64_t period = 2 * (c - 1);
            int64_t left = n % period;
            if (left == 0 && n > 0)
                left = period;
            int64_t f = frame < 0 ? 0 : (frame > c - 1 ? c - 1 : frame);
            int32_t d = direction >= 0 ? 1 : -1;
            // With count 4 the period is 6. From frame 2 going up, two moves reach 3, turn round
            // and end on 2 with direction -1.
            for (int64_t i = 0; i < left; ++i) {
                if (f <= 0)
                    d = 1;
                else if (f >= c - 1)
                    d = -1;
                f += d;
                if (f <= 0 || f >= c - 1)
                    d = -d;
            }
            // the flip after the move leaves d pointing back into the range
            if (f <= 0)
                d = 1;
            else if (f >= c - 1)
                d = -1;
            frame = static_cast<int32_t>(f);
            direction = d;
            break;
        }
        default:
            break;
    }
    return static_cast<int32_t>(n);
}

// Starting from current keeps a value that is retargeted halfway from jumping back. Going from 10
// to 30 at speed 40 takes 0.5 s. The distance is taken in double because two int32_t values can
// lie further apart than 32 bits hold.
template <typename T> void cTweenOf<T>::Restart() {
    from = current;
    elapsed = 0.0f;
    const double distance = std::fabs(static_cast<double>(to) - static_cast<double>(from));
    const float d = speed > 0.0f ? static_cast<float>(distance / speed) : 0.0f;
    // a speed of 0 (or below, or NaN) would make the duration infinite or NaN: jump instead
    if (!(speed > 0.0f) || !(d >= 0.0001f)) {
        duration = 0.0f;
        current = to;
        return;
    }
    duration = d;
}

template <typename T> void cTweenOf<T>::SetTarget(T target) {
    to = target;
    Restart();
}

template <typename T> void cTweenOf<T>::SetSpeed(float s) {
    speed = s;
    Restart();
}

template <typename T> int32_t cTweenOf<T>::Step(float dt) {
    // Holds before the first use and after a jump, where both are 0, and after an arrival.
    if (elapsed == duration)
        return Idle;
    elapsed += dt;
    // Assigning the target itself removes any rounding left by the interpolation, and an elapsed
    // equal to duration makes the next call Idle.
    if (elapsed >= duration) {
        elapsed = duration;
        current = to;
        return Reached;
    }
    if constexpr (std::is_same_v<T, float>) {
        current = from + (to - from) * elapsed / duration;
    } else {
        // the distance through 64 bits: to - from can leave the 32-bit range
        const float delta = static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
        // From 10 to 0 over 1 s, at 0.25 s the offset of -2.5 is cut to -2, so current is 8.
        current =
            static_cast<T>(static_cast<int64_t>(from) + static_cast<int64_t>(delta * elapsed / duration));
    }
    return Moving;
}

// The member bodies exist only in this source file, so these two instantiations are what other
// sources link against.
template class cTweenOf<float>;
template class cTweenOf<int32_t>;

namespace {
// The range test comes first because converting an out-of-range float or NaN to an integer is
// undefined; written with "!", it catches NaN too. 0.5 gives 127.5, cut to 127.
uint32_t Channel(float v) {
    const float scaled = v * 255.0f;
    if (!(std::fabs(scaled) < 2147483648.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}
} // namespace

uint32_t PackARGB(float r, float g, float b, float a) {
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

float Abs(const float& value) {
    return std::fabs(value);
}
float AbsValue(float value) {
    return std::fabs(value);
}
float SquareRoot(float value) {
    return std::sqrt(value);
}

bool IsZeroRect(const float rect[4]) {
    uint32_t words[4];
    std::memcpy(words, rect, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}
