#pragma once
// What the middle layer and the game object need of the message box's window function: the
// window function of "messagebox" implements it, and the game object finds it there when it
// builds the windows. Main thread only.

#include "engine/base/String.h"

#include <cstdint>

class cMessageBoxLink {
public:
    virtual ~cMessageBoxLink() = default;
    // The image name for the controls "image" and "icon".
    virtual void SetImages(const cString& image, const cString& icon) = 0;
    virtual void SetText(const cString& message, const cString& title) = 0;
    // Texts of the buttons "ok" and "cancel"; an empty text hides the button.
    virtual void SetButtons(const cString& first, const cString& second) = 0;
    virtual void SetTag(const cString& tag) = 0;
    virtual const cString& GetTag() const = 0;
    // 0 for the first button, 1 for the second.
    virtual int32_t GetResult() const = 0;
};
