#pragma once
// Shared fixtures of the GUI tests: a window function that records what reaches it, a small
// font, and helpers over the recorded events.

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestFont.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct SeenEvent {
    std::string window;
    int32_t code, wparam, lparam;
    bool operator==(const SeenEvent&) const = default;
};

// Records every event of its window into a shared log, then answers `answer` (or what the
// default routing answers when answer is -1).
class RecordingWF : public oxa::cWindowFunction {
public:
    RecordingWF(std::vector<SeenEvent>* log, int32_t answer = -1) : m_log(log), m_answer(answer) {}
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    // Codes not to record (update and draw would flood the log).
    std::vector<int32_t> quiet{evUpdate, evDraw};

private:
    std::vector<SeenEvent>* m_log;
    int32_t m_answer;
};

void PrintTo(const SeenEvent& e, std::ostream* os);
// The log without the events of one code.
std::vector<SeenEvent> Without(const std::vector<SeenEvent>& log, int32_t code);
// Codes of the recorded events for one window, in order.
std::vector<int32_t> CodesOf(const std::vector<SeenEvent>& log, const std::string& window);
