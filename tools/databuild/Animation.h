#pragma once
// Animations drawn from one SVG template: every frame is the template with its "{name}" fields
// filled from a small parameter table, so a walk cycle is a handful of numbers to review rather
// than a folder of near-identical pictures.
//
// A recipe (.anim, under texture/) makes one texture: "<stem>.png" with every frame packed (each
// cut to its visible pixels) and "<stem>.lua", which makes one extended atlas entry per animation
// (createTextureInfoEx, addTextureInfoExNodes) with each frame's texel rectangle, its size and the
// offset of the object's position inside it.
//
// Recipe keys:
//   template FILE          the SVG (relative to the recipe); required before the first animation
//                          (template, frame and anchor hold for the animations after them, so one
//                          recipe may draw several pictures)
//   frame W H              every frame is rendered at W x H pixels
//   anchor X Y             the object's position in the frame, pixels from its top-left corner
//   padding PIXELS         empty pixels between frames (default 2)
//   animation NAME FRAMES FPS [directions | heading DEGREES]
//                          starts an animation (facing east unless a heading is given);
//                          "directions" makes eight of them, NAME0, NAME45 ... NAME315, one per
//                          heading
//   set P VALUE            P is VALUE on every frame
//   wave P MEAN AMPLITUDE PERIOD [PHASE]
//                          P = MEAN + AMPLITUDE * sin(2 pi (frame - PHASE) / PERIOD), PERIOD and
//                          PHASE in frames
//   keys P F0 V0 F1 V1 ... P runs linearly between key frames (F ascending), held outside them
// Parameter lines before the first animation are defaults for all; inside one they replace a
// default of the same name. Fields the builder fills itself: frame (0 up), heading (degrees,
// 0 east, 90 north: away from the viewer), flip (-1 when facing west, else 1), away (1 when
// facing north of east-west, else 0), seen (1 - away: the face shows), toward (1 when facing
// south), side (|cos heading|: 1 in profile) and facing (1 - side). "{-P}" is P negated, "{P*Q*...}"
// the product of fields (a swing that only shows in profile: "{swing*side}").
// A field the table does not name is an error, so a misspelt name cannot draw a stray default.

#include "tools/databuild/Output.h"

#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

struct AnimationFrame {
    int x = 0, y = 0, w = 0, h = 0; // pixels from the top-left corner of the texture
    float dx = 0, dy = 0;           // the anchor, pixels right of the left edge, up from the bottom
};

struct AnimationEntry {
    std::string name;
    float fps = 0;
    std::vector<AnimationFrame> frames;
};

struct AnimationBuildResult {
    int width = 0, height = 0;
    std::vector<AnimationEntry> entries; // in the recipe's order
};

// Fills every "{name}" / "{-name}" of the template from the values; false with the first field
// that has no value.
bool FillTemplate(const std::string& svg, const std::vector<std::pair<std::string, double>>& values,
                  std::string& filled, std::string& error);

// Builds "<outStem>.png" and "<outStem>.lua"; the texture is named after the last part of outStem.
bool BuildAnimations(const std::filesystem::path& recipe, const std::string& outStem, cOutputTree& out,
                     std::string& error, AnimationBuildResult* result = nullptr);

} // namespace databuild
