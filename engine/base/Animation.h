#pragma once
// Small value animators shared by world objects, windows and scenes, the colour packing of
// every drawing call and a few numeric helpers. Times are float seconds. Fields are public:
// owners set up and inspect them directly (an object record stores every field of its stepper).

#include <cstdint>

// Turns elapsed time into sprite-animation frames.
class cFrameStepper {
public:
    enum eMode : int32_t {
        Stopped = 0,
        OnceForward = 1,
        OnceBackward = 2,
        LoopForward = 3,
        LoopBackward = 4,
        PingPong = 5,
    };

    int32_t mode = Stopped;
    int32_t frame = 0;        // 0 .. count - 1
    int32_t count = 0;        // number of frames
    float accumulator = 0.0f; // seconds not yet turned into frames
    float secondsPerFrame = 0.0f;
    float fps = 0.0f;
    int32_t direction = 1; // +1 or -1

    // Backward modes start at the last frame. An fps that is not above 0 never advances.
    void Start(int32_t mode, int32_t count, float fps);
    // A mode above 5 is stored but changes nothing else.
    void SetMode(int32_t mode, bool restart);
    // Frames advanced (0 while less than one frame time has gathered). The once modes stop
    // (mode 0) on their last frame. Ping-pong entered at an end facing outwards turns round
    // instead of leaving the range. A very long dt is handled in constant time.
    int32_t Step(float dt);
};

// Moves a value linearly towards a target at speed units per second. T is float or int32_t
// (the integer variant truncates toward zero while moving).
template <typename T> class cTweenOf {
public:
    enum eResult : int32_t { Idle = 0, Moving = 1, Reached = 2 };

    T from{};
    T to{};
    T current{};
    float speed = 0.0f; // units per second
    float elapsed = 0.0f;
    float duration = 0.0f;

    // Starts a movement from the current value. A duration below 0.0001 s, and any speed that
    // is not above 0, jump to the target at once: Step then answers Idle, never Reached.
    void SetTarget(T target);
    // Restarts the movement from the current value at the new speed, with the same jump.
    void SetSpeed(float s);
    // Idle when no movement runs, Moving, or Reached on the step that arrives.
    int32_t Step(float dt);

private:
    void Restart();
};

using cTween = cTweenOf<float>;
using cIntTween = cTweenOf<int32_t>;

// Each channel (0..1) x 255, truncated toward zero and kept to 8 bits; alpha << 24 | red << 16
// | green << 8 | blue. No clamping: callers pass values within 0..1 (a value beyond the 32-bit
// range or NaN gives 0 for its channel).
uint32_t PackARGB(float r, float g, float b, float a);

float Abs(const float& value);
float AbsValue(float value);
float SquareRoot(float value);
// True when all four words are zero bit patterns, so -0.0 counts as nonzero.
bool IsZeroRect(const float rect[4]);
