#pragma once
// cTrainWF: the function of the window "train", the lesson balloon. The lesson driver places
// the arrow at the point it explains and sets the balloon's text with ShowAt, then shows the
// window; the balloon fades in over 0.5 s, fades out on a close request and hides itself when
// the fade has ended. The frame and the text stay where the window's script put them.
// Without the controls "arrow", "text" and "frame" the balloon is disabled: ShowAt does
// nothing and nothing is drawn. Main thread only.

#include "engine/base/Animation.h"
#include "engine/base/String.h"
#include "engine/gui/WindowFunction.h"

#include <cstdint>

namespace oxa {
class cCtrl;
} // namespace oxa

class cTrainWF : public oxa::cWindowFunction {
public:
    enum : uint32_t {
        FlipX = 0x01, // the arrow sits left of the point, mirrored
        FlipY = 0x20, // the arrow sits below the point, mirrored
    };

    cTrainWF();
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

    // Point and offset in design units; a point of exactly (0, 0) hides the arrow. With
    // needsClick the locale text "NeedClick" follows the text on its own line.
    void ShowAt(const cString& text, float x, float y, float offset, bool needsClick, uint32_t flips);

    float GetOpacity() const { return m_fade.current; }
    // A close request is fading the balloon out.
    bool IsFadingOut() const { return m_fade.to == 0.0f; }
    bool IsDisabled() const { return m_disabled; }

private:
    cTween m_fade;
    bool m_disabled = true;
    oxa::cCtrl* m_frame = nullptr;
    oxa::cCtrl* m_arrow = nullptr;
    oxa::cCtrl* m_text = nullptr;
};
