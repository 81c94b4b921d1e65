#pragma once
// cHintGDWF: the function of the window "hint", the small fading text box beside a world
// object (hover help in the level, map and garden scenes). Show starts a fade-in, or, while a
// hint is still up, a fade-out followed by a fade-in at the new place; a short hint stays 5/3 s,
// a long one (the object's own hint text, re-read by Refresh) 5 s. A short hint about the object
// whose own hint is up (a refused order) takes the box for its time and then gives it back to
// the object's own hint; the object's own hint asked for meanwhile waits until then. Without
// the controls "frame" and "text" the hint is disabled for good. Main thread only.
//
// The hint reads the world object's position, bounds and hint text (world/Object.h).

#include "app/Vec2.h"
#include "engine/base/String.h"
#include "engine/gui/WindowFunction.h"
#include "engine/render/SpriteBatch.h"

#include <cstdint>

class cObject;

namespace oxa {
class cCtrl;
} // namespace oxa

class cHintGDWF : public oxa::cWindowFunction {
public:
    static constexpr float kShortTime = 5.0f / 3.0f; // seconds
    static constexpr float kLongTime = 5.0f;

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

    // The object is not owned; it must stay valid while the hint shows it (scenes hide the hint
    // before they delete objects). An empty text or no object forgets the previous hint.
    virtual void Show(const cString& text, cObject* object, bool isLong);
    virtual void ShowKey(const cString& key, cObject* object);
    virtual void Refresh();
    // Starts the fade-out and forgets the text and object, so that nothing stale survives into
    // the next show (a level restart deletes the objects).
    virtual void Hide();
    // Sizes the box to the text and puts the window beside the object, flipped at the edges. A
    // "text" that is a text box shows the hint's lines; a label shows one line.
    virtual void Place();

    float GetAlpha() const { return m_alpha; }
    float GetTimer() const { return m_timer; }
    bool IsShowing() const { return m_showing; }
    const cString& GetText() const { return m_text; }
    const cObject* GetObject() const { return m_object; }

private:
    bool m_disabled = false;
    oxa::cWindow* m_window = nullptr;
    oxa::cCtrl* m_frame = nullptr;
    oxa::cCtrl* m_textCtrl = nullptr;
    float m_timer = 0.0f;
    float m_alpha = 0.0f;
    float m_fade = 1.0f;
    bool m_showing = false;
    cString m_text;
    cObject* m_object = nullptr;
    bool m_long = false;
    cObject* m_resume = nullptr; // its own hint follows the short hint shown about it
    vec2 m_boxMargin;            // frame size minus text size, as the script laid them out
};
