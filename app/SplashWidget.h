#pragma once
// The splash scene "splash": a short slideshow of still images that fade in and out on the
// middle layer's clear colour, before the loading scene takes over. What is shown is data: the
// scene loads every image of "{StaticPath}/texture/splash/" as a texture, runs
// "{StaticPath}/conf/splash.lua" and calls its "FillSplash" with the scene, which builds the
// slides through the resource-script functions. A key or button press skips the current slide.
// Main thread only.

#include "engine/base/Animation.h"
#include "engine/core/Widget.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <deque>
#include <vector>

class cMiddle;

class cSplashWidget : public oxa::cWidget {
public:
    // One slide; slides stay at their place while later ones are added, so scripts may keep
    // adding images to a slide they made earlier.
    struct Slide {
        float remaining = 0; // seconds
        struct Image {
            TextureHandle texture;
            float x, y, w, h; // the 800 x 600 splash space, origin bottom left
        };
        std::vector<Image> images;
    };

    // Registers the scene, loads the splash folder's images, runs the script and starts the
    // fade towards the first slide.
    explicit cSplashWidget(cMiddle& owner);
    ~cSplashWidget() override;

    void Render() override;
    // The fixed step: fades, counts the slide down, moves on; ends the splash (the owner's
    // OnEndSplash) on the first step after the last slide.
    void Tick() override;
    // Key down and button down (any button) end the current slide; never consumed.
    int OnEvent(int kind, int value) override;
    // The owner's clear colour becomes (r, g, b, 1).
    virtual void SetBackColor(float r, float g, float b);
    virtual Slide* AddSlide(float seconds);

    uint32_t GetCurrent() const { return m_current; }
    size_t GetSlideCount() const { return m_slides.size(); }
    const Slide& GetSlide(size_t i) const { return m_slides.at(i); }
    float GetFade() const { return m_fade.current; }
    bool IsFadingOut() const { return m_fadingOut; }

    // Whether the pointers name a live splash scene / a slide of one (handles from scripts).
    static cSplashWidget* FromHandle(void* handle);
    static Slide* SlideFromHandle(void* handle);

private:
    cMiddle& m_owner;
    std::deque<Slide> m_slides; // a deque keeps the slides in place as it grows
    uint32_t m_current = 0;
    cTween m_fade;
    bool m_fadingOut = false;
};
