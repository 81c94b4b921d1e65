#pragma once
// oxa::cWindowFunction: the one handler through which a window receives every event. The base
// class is the default routing to the window's controls; game window functions derive from it,
// handle what they need and pass everything else to this OnEvent. Owned by its window.

#include <cstdint>

namespace oxa {
class cWindow;

class cWindowFunction {
public:
    cWindowFunction() = default;
    virtual ~cWindowFunction() = default;
    cWindowFunction(const cWindowFunction&) = delete;
    cWindowFunction& operator=(const cWindowFunction&) = delete;

    // Answers 1 when the event was consumed; any other value when not.
    virtual int32_t OnEvent(cWindow* window, int32_t code, int32_t wparam, int32_t lparam);
};
} // namespace oxa
