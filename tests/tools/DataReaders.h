#pragma once
// Readers the data-builder tests use to check its output. They stand where the engine's own
// readers (text files, PNG decoder, audio stand-in, script host with the font and GUI functions)
// will be used once those exist: each function answers what the program would see.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace datatest {

// A script file: FF FE, then UTF-16LE units with every surrogate paired. False with a reason.
bool ReadScriptFile(const std::filesystem::path& path, std::u16string& text, std::string& why);
std::string Utf16ToUtf8(const std::u16string& text);

struct PngImage {
    int width = 0, height = 0, colorType = -1, bitDepth = 0;
    std::vector<uint8_t> rgba; // filled for 8-bit RGBA images, top row first
    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
bool ReadPng(const std::filesystem::path& path, PngImage& image, std::string& why);
// A baseline JPEG through libjpeg, as the program's decoder reads it: rgba filled with alpha 255,
// colorType 2 (RGB), bitDepth 8.
bool ReadJpeg(const std::filesystem::path& path, PngImage& image, std::string& why);

struct DecodedSound {
    int channels = 0, rate = 0;
    int64_t frames = 0;
    float peak = 0; // largest absolute sample, 1.0 = full scale
};
bool DecodeOgg(const std::filesystem::path& path, DecodedSound& sound, std::string& why);

// What a font script asks of the font functions.
struct ScriptGlyph {
    std::u16string ch;
    double fWidth = 0, fBearingX = 0, dx = 0;
    int u = 0, v = 0, cu = 0, cv = 0;
};
struct ScriptFont {
    std::string createdName, textureName;
    double lineHeight = 0, spacing = 0;
    int textureW = 0, textureH = 0;
    std::vector<ScriptGlyph> glyphs;
};
// Loads (does not run) the script as a Lua 5.1 chunk: false with the syntax error.
bool CompileScript(const std::u16string& script, std::string& why);

// Runs the script in a fresh Lua 5.1 state whose font functions record their arguments.
bool RunFontScript(const std::u16string& script, ScriptFont& font, std::string& why);

// What a texture script asks of the atlas functions (only the texel form the builder writes).
struct ScriptArea {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0; // texels, y from the bottom of the texture
    int columns = 0, rows = 0;
    double fps = 0;
};
struct ScriptAtlas {
    std::string createdName;
    std::vector<ScriptArea> areas;
};
// Runs the script in a fresh Lua 5.1 state with recording createTextureInfo and
// addTextureInfoNode5i; any other call is an error.
bool RunTextureScript(const std::u16string& script, ScriptAtlas& atlas, std::string& why);

// What an animation texture script asks of the extended atlas functions.
struct ScriptFrameEx {
    double dx = 0, dy = 0, u = 0, v = 0, cu = 0, cv = 0, w = 0, h = 0;
};
struct ScriptAnimation {
    std::string name, texture;
    double fps = 0;
    std::vector<ScriptFrameEx> frames;
};
// Runs the script with recording createTextureInfoEx and addTextureInfoExNodes (each entry in
// the order it was created); any other call is an error.
bool RunAnimationScript(const std::u16string& script, std::vector<ScriptAnimation>& entries,
                        std::string& why);

// Runs a window script with recording GUI functions, then calls its FillWindow.
struct WindowScriptLog {
    std::map<std::string, int> calls;         // function name -> times called
    std::vector<std::string> createdNames;    // second argument of every create function
    std::vector<std::string> textures, fonts; // names given to setCtrlTexture / setCtrlFont
    std::vector<std::string> texts;           // texts given to setCtrlText
};
bool RunWindowScript(const std::u16string& script, WindowScriptLog& log, std::string& why);

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace datatest
