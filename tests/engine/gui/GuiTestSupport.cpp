/*
 * Logs the events a window function receives and filters such logs for tests, keeping the order of
 * arrival.
 */
#include "GuiTestSupport.h"

#include "engine/gui/GuiDraw.h"

#include <algorithm>

int32_t RecordingWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    // A quiet code is only left out of the log; it is still routed below.
    if (std::find(quiet.begin(), quiet.end(), code) == quiet.end()) {
        m_log->push_back(SeenEvent{Narrow(window->GetName()), code, wparam, lparam});
    }
    // Runs after logging, so events raised while routing follow their cause, and it runs even when
    // m_answer replaces the result; -1 means no replacement.
    const int32_t routed = oxa::cWindowFunction::OnEvent(window, code, wparam, lparam);
    return m_answer == -1 ? routed : m_answer;
}

void PrintTo(const SeenEvent& e, std::ostream* os) {
    *os << "{" << e.window << ", " << e.code << ", " << e.wparam << ", " << e.lparam << "}";
}

std::vector<SeenEvent> Without(const std::vector<SeenEvent>& log, int32_t code) {
    std::vector<SeenEvent> out;
    for (const auto& e : log) {
        if (e.code != code) {
            out.push_back(e);
        }
    }
    return out;
}

std::vector<int32_t> CodesOf(const std::vector<SeenEvent>& log, const std::string& window) {
    std::vector<int32_t> out;
    for (const auto& e : log) {
        if (e.window == window) {
            out.push_back(e.code);
        }
    }
    return out;
}
