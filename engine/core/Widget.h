#pragma once
// oxa::cWidget: the base of every scene. A scene registers itself with the application core
// when it is constructed and is owned by it from then on: it is deleted (through the virtual
// destructor) only when cGame is destroyed, never earlier, and its own destructor does not touch
// the scene list. Construct scenes with new while cGame exists; a scene made without cGame is not
// registered and stays its creator's to delete.

#include "engine/base/String.h"

#include <cstdint>

namespace oxa {

// Scene event kinds of cWidget::OnEvent.
enum eSceneEvent : int32_t {
    seKeyDown = 1,       // value: Windows virtual-key code
    seChar = 3,          // value: UTF-16 unit
    seButtonDown = 4,    // value: 0 left, 1 middle, 2 right
    seButtonUp = 5,      // value: as for seButtonDown
    seMouseMove = 6,     // value: (y << 16) | x, each the low 16 bits of the client position in pixels
    seLocaleChanged = 8, // value: 0
};

class cWidget {
public:
    explicit cWidget(const cString& name);
    virtual ~cWidget();
    cWidget(const cWidget&) = delete;
    cWidget& operator=(const cWidget&) = delete;

    // Draws the scene; the base draws the GUI. Scenes draw their content, then call this.
    virtual void Render();
    // The fixed 1/30 s step.
    virtual void Tick();
    // Once per frame with the frame's dt in seconds.
    virtual void Update(float dt);
    virtual const cString& GetName() const;
    virtual void OnFocus();
    virtual void OnUnfocus();
    // Nonzero when the scene consumed the event.
    virtual int OnEvent(int kind, int value);

protected:
    cString m_name;
};

} // namespace oxa
