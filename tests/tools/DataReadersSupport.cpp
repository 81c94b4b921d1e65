/*
 * Turns the builder's output files and scripts into plain values that a test can compare: pixels,
 * sound totals, glyphs, atlas areas, animation frames and GUI calls. Script text travels from
 * ReadScriptFile as UTF-16 units, becomes UTF-8 in Utf16ToUtf8 for Lua to load, and glyph
 * characters come back through FromUtf8. The Run functions each build their own Lua state and
 * register C stubs whose upvalue points at the object to fill, so the results are in place by the
 * time the state is closed. The image readers are split into an outer function that owns the
 * resources and an inner one that the C library may leave by longjmp. The public readers and
 * runners report failure by returning false with a reason in why, and an output object may by then
 * be partly filled.
 */
#include "tests/tools/DataReaders.h"

#include "tools/databuild/Utf.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <jpeglib.h>
#include <lua.hpp>
#include <png.h>
#include <vorbis/vorbisfile.h>

namespace datatest {

namespace {

// Reports only a failed open through ok, so an empty file gives an empty string with ok true and
// callers must test ok rather than the size.
std::string ReadAll(const std::filesystem::path& path, bool& ok) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    ok = f != nullptr;
    if (!f) {
        return bytes;
    }
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
    }
    std::fclose(f);
    return bytes;
}

} // namespace

// Checks run from the outside in: readable, byte order mark, even length, then the units
// themselves. The first three failures leave text as the caller passed it, while a bad unit leaves
// the whole decoded text there. A file holding only the mark passes and gives an empty text.
bool ReadScriptFile(const std::filesystem::path& path, std::u16string& text, std::string& why) {
    bool ok = false;
    const std::string bytes = ReadAll(path, ok);
    if (!ok) {
        why = "cannot read";
        return false;
    }
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE) {
        why = "does not start with FF FE";
        return false;
    }
    if (bytes.size() % 2 != 0) {
        why = "odd number of bytes";
        return false;
    }
    text.clear();
    for (size_t i = 2; i < bytes.size(); i += 2) {
        // The low byte comes first, so the bytes 41 04 give 0x0441. Going through unsigned char
        // matters: a plain char above 0x7F could be sign-extended and would set the high byte's
        // bits.
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                // The reported index counts units after the byte order mark, so unit 0 sits at
                // byte offset 2 of the file.
                why = "unpaired high surrogate at unit " + std::to_string(i);
                return false;
            }
            // Steps over the low half that was just checked; otherwise the next round would report
            // it as unpaired.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            why = "unpaired low surrogate at unit " + std::to_string(i);
            return false;
        } else if (u == 0) {
            why = "U+0000 at unit " + std::to_string(i) + " (the program stops reading there)";
            return false;
        }
    }
    return true;
}

// Relies on paired surrogates, as ReadScriptFile guarantees: the unit after a high surrogate is
// taken as the low half without a check.
std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            // Each half carries 10 bits above the 0x10000 base. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The increment inside the index consumes the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        databuild::AppendUtf8(out, cp);
    }
    return out;
}

namespace {

// libpng reports errors by longjmp: no C++ objects with destructors live in this frame.
bool DecodePng(png_structp png, png_infop info, FILE* f, PngImage* image, std::vector<png_bytep>* rows) {
    // Control comes back here with a nonzero value when a libpng call below fails. The structs,
    // the file and the row vector belong to ReadPng, so returning false is enough and the cleanup
    // happens there.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->colorType = png_get_color_type(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    // Another pixel format is not an error: the size, colour type and depth are already filled for
    // the test to judge, and rgba is left as it was passed in.
    if (image->colorType != PNG_COLOR_TYPE_RGBA || image->bitDepth != 8) {
        return true;
    }
    // The pixel buffer must get its final size before the row pointers are taken, because they
    // point into it and a later resize would leave them dangling. With a width of 10, row 2 starts
    // at byte 2 * 10 * 4 = 80.
    image->rgba.assign(static_cast<size_t>(image->width) * image->height * 4, 0);
    rows->resize(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        (*rows)[static_cast<size_t>(y)] = image->rgba.data() + static_cast<size_t>(y) * image->width * 4;
    }
    // Reads the whole image in one call, which also lets libpng combine the passes of an
    // interlaced file.
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool ReadPng(const std::filesystem::path& path, PngImage& image, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open";
        return false;
    }
    unsigned char sig[8] = {};
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(f);
        why = "no PNG signature";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, since it is also null when png could not be created. The
    // destroy call accepts a null png.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(f);
        why = "libpng cannot start";
        return false;
    }
    // The signature check has already consumed 8 bytes of the file, and libpng must be told so or
    // it would look for the signature again at the wrong place.
    png_set_sig_bytes(png, 8);
    std::vector<png_bytep> rows;
    // Both outcomes go through the same cleanup below, so the inner function must not close the
    // file or destroy the structs itself.
    const bool ok = DecodePng(png, info, f, &image, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) {
        why = "libpng error";
    }
    return ok;
}

namespace {

// Extends libjpeg's error manager with a jump target. base has to stay the first member, because
// JpegFail turns the pointer to it back into a pointer to the whole struct.
struct JpegTrap {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, hence the jump back into DecodeJpegRows,
// whose frame is still active whenever a decoding call fails.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegTrap*>(info->err)->jump, 1);
}

// Kept free of C++ objects with destructors: libjpeg reports errors by longjmp.
bool DecodeJpegRows(jpeg_decompress_struct* cinfo, JpegTrap* trap, const std::string* bytes,
                    PngImage* image) {
    // Set before the first libjpeg call in this function, because even creating the decompressor
    // can end in JpegFail.
    if (setjmp(trap->jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    // libjpeg reads straight from this memory, so the string in ReadJpeg has to outlive the
    // decoding.
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    jpeg_read_header(cinfo, TRUE);
    // Must stand between these two calls: reading the header chooses a default output colour
    // space, and starting the decompression fixes it. With RGB forced, a greyscale file also gives
    // three bytes per pixel.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    image->width = static_cast<int>(cinfo->output_width);
    image->height = static_cast<int>(cinfo->output_height);
    // Filling with 255 sets the alpha of all pixels at once; the row copies below overwrite only
    // the three colour bytes.
    image->rgba.assign(static_cast<size_t>(image->width) * image->height * 4, 255);
    // One row of up to 8192 RGB pixels, 24576 bytes. The width test in the loop condition keeps a
    // wider image from being written past its end.
    unsigned char row[3 * 8192];
    while (cinfo->output_scanline < cinfo->output_height && image->width <= 8192) {
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(cinfo, rows, 1);
        for (int x = 0; x < image->width; ++x) {
            std::memcpy(&image->rgba[(static_cast<size_t>(y) * image->width + x) * 4], row + x * 3, 3);
        }
    }
    jpeg_finish_decompress(cinfo);
    // A wider image never yields true: its rows were not read, so rgba holds only the fill value.
    return image->width <= 8192;
}

} // namespace

bool ReadJpeg(const std::filesystem::path& path, PngImage& image, std::string& why) {
    bool ok = false;
    const std::string bytes = ReadAll(path, ok);
    if (!ok) {
        why = "cannot read";
        return false;
    }
    jpeg_decompress_struct cinfo{};
    // Zeroed so that destroying cinfo is harmless even if creation failed early, when no memory
    // manager has been attached yet.
    JpegTrap trap{};
    cinfo.err = jpeg_std_error(&trap.base);
    // Has to follow jpeg_std_error, which fills in the default handlers, including one for
    // error_exit that would end the process.
    trap.base.error_exit = JpegFail;
    ok = DecodeJpegRows(&cinfo, &trap, &bytes, &image);
    jpeg_destroy_decompress(&cinfo);
    image.colorType = 2;
    image.bitDepth = 8;
    if (!ok) {
        why = "libjpeg error";
    }
    return ok;
}

// Decodes the whole stream rather than trusting its header, so damage in the middle is noticed and
// the frame count is what really came out.
bool DecodeOgg(const std::filesystem::path& path, DecodedSound& sound, std::string& why) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        why = "not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    sound.channels = vi->channels;
    sound.rate = static_cast<int>(vi->rate);
    sound.frames = 0;
    sound.peak = 0;
    int section = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        // The result counts samples per channel: 1024 returned for a stereo file adds 1024 frames,
        // not 2048. The sample buffers belong to the library and are valid only until the next
        // read, so the peak is taken at once.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) {
            break;
        }
        // A negative result includes a gap in the data, which a player could skip; here it fails
        // the file. The frames and peak gathered so far stay in sound.
        if (n < 0) {
            why = "decoding error " + std::to_string(n);
            ok = false;
            break;
        }
        for (int c = 0; c < sound.channels; ++c) {
            for (long i = 0; i < n; ++i) {
                // Float output is not clipped, so a loud file can give a peak above 1.0.
                sound.peak = std::max(sound.peak, std::fabs(pcm[c][i]));
            }
        }
        sound.frames += n;
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return ok;
}

namespace {

// A Lua chunk that RunWindowScript runs before the window script, so that the script finds the
// global table. The values are separate bits and can be combined by adding, for example Left + Top
// = 0x09.
const char kAlign[] = "align = { None = 0x00, Left = 0x01, Center = 0x02, Right = 0x04, Top = 0x08, "
                      "Middle = 0x10, Bottom = 0x20 }";

// Turns Lua's bytes back into UTF-16 units. The lead byte alone decides the length, and
// continuation bytes are not validated. E2 82 AC becomes (2 << 12) | (2 << 6) | 0x2C = 0x20AC, a
// single unit.
std::u16string FromUtf8(const char* s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t cp = b;
        size_t len = 1;
        // The tests go from the highest lead byte down, since each is only a lower bound; testing
        // 0xC0 first would take in the longer forms too.
        if (b >= 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else if (b >= 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if (b >= 0xC0) {
            cp = b & 0x1F;
            len = 2;
        }
        // A sequence cut off at the end of the buffer uses the bytes there are, and adding len
        // then moves i past n and ends the outer loop.
        for (size_t k = 1; k < len && i + k < n; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (cp >= 0x10000) {
            // The reverse of the joining in Utf16ToUtf8: 0x1F600 - 0x10000 = 0xF600, whose upper
            // bits 0x3D and lower bits 0x200 give D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// A missing or non-numeric field reads as 0, the same as a field written as 0, so a test cannot
// tell the two apart. Numeric strings count as numbers, as usual in Lua. The stack is left as it
// was found.
double FieldNumber(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return v;
}

// The upvalue is the ScriptFont of the RunFontScript call in progress, so the stubs need no global
// state.
ScriptFont* FontUpvalue(lua_State* L) {
    return static_cast<ScriptFont*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Every C function below catches everything: no C++ exception may cross into Lua.
int StubCreateFont(lua_State* L) {
    try {
        ScriptFont* font = FontUpvalue(L);
        font->createdName = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
        // The handle given to the script is the address of the record itself. The other font stubs
        // compare their first argument with it, which shows whether the script passed on what
        // createFont returned.
        lua_pushlightuserdata(L, font);
    } catch (...) {
        lua_pushnil(L);
    }
    return 1;
}

int StubInitFont(lua_State* L) {
    ScriptFont* font = FontUpvalue(L);
    // A call with another handle is ignored without an error; the sign of it is a lineHeight that
    // keeps its earlier value.
    if (lua_touserdata(L, 1) == font) {
        font->lineHeight = lua_isnumber(L, 5) ? lua_tonumber(L, 5) : 0;
    }
    return 0;
}

int StubSetFontTexture(lua_State* L) {
    try {
        ScriptFont* font = FontUpvalue(L);
        if (lua_touserdata(L, 1) == font) {
            font->textureName = lua_isstring(L, 2) ? lua_tostring(L, 2) : "";
            // Texel sizes are cut towards zero, so 255.9 gives 255.
            font->textureW = static_cast<int>(std::trunc(lua_isnumber(L, 3) ? lua_tonumber(L, 3) : 0));
            font->textureH = static_cast<int>(std::trunc(lua_isnumber(L, 4) ? lua_tonumber(L, 4) : 0));
        }
    } catch (...) {
    }
    return 0;
}

int StubSetFontTransform(lua_State* L) {
    ScriptFont* font = FontUpvalue(L);
    if (lua_touserdata(L, 1) == font) {
        font->spacing = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0;
    }
    return 0;
}

// Answers 0 when the table was taken and 1 when the handle or the table is wrong. Glyphs are
// appended, so a second call, or a ScriptFont used for a second run, adds to those already there.
int StubFillFont(lua_State* L) {
    try {
        ScriptFont* font = FontUpvalue(L);
        if (lua_touserdata(L, 1) != font || !lua_istable(L, 2)) {
            lua_pushnumber(L, 1);
            return 1;
        }
        const int n = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, i);
            // The absolute index is kept because the field reads below push and pop above the
            // entry.
            const int t = lua_gettop(L);
            if (lua_istable(L, t)) {
                ScriptGlyph g;
                lua_getfield(L, t, "ch");
                if (lua_isstring(L, -1)) {
                    size_t len = 0;
                    const char* s = lua_tolstring(L, -1, &len);
                    // Converted before the pop, since Lua guarantees the string's memory only
                    // while the value is still reachable.
                    g.ch = FromUtf8(s, len);
                }
                lua_pop(L, 1);
                g.fWidth = FieldNumber(L, t, "fWidth");
                g.fBearingX = FieldNumber(L, t, "fBearingX");
                g.dx = FieldNumber(L, t, "dx");
                g.u = static_cast<int>(std::trunc(FieldNumber(L, t, "u")));
                g.v = static_cast<int>(std::trunc(FieldNumber(L, t, "v")));
                g.cu = static_cast<int>(std::trunc(FieldNumber(L, t, "cu")));
                g.cv = static_cast<int>(std::trunc(FieldNumber(L, t, "cv")));
                font->glyphs.push_back(std::move(g));
            }
            lua_settop(L, t - 1);
        }
        lua_pushnumber(L, 0);
    } catch (...) {
        lua_pushnumber(L, 1);
    }
    return 1;
}

int StubCreateTextureInfo(lua_State* L) {
    try {
        auto* atlas = static_cast<ScriptAtlas*>(lua_touserdata(L, lua_upvalueindex(1)));
        atlas->createdName = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
        // A second create call starts the atlas over, so only the areas added after the last one
        // are left.
        atlas->areas.clear();
        lua_pushlightuserdata(L, atlas);
    } catch (...) {
        lua_pushnil(L);
    }
    return 1;
}

int StubAddTextureInfoNode5i(lua_State* L) {
    try {
        auto* atlas = static_cast<ScriptAtlas*>(lua_touserdata(L, lua_upvalueindex(1)));
        // A wrong handle, name or rectangle is refused before anything is recorded.
        if (lua_touserdata(L, 1) != atlas || !lua_isstring(L, 2) || !lua_istable(L, 3)) {
            lua_pushstring(L, "addTextureInfoNode5i: expected the atlas, a name and a rectangle");
            return lua_error(L);
        }
        ScriptArea a;
        a.name = lua_tostring(L, 2);
        a.x = static_cast<int>(std::trunc(FieldNumber(L, 3, "x")));
        a.y = static_cast<int>(std::trunc(FieldNumber(L, 3, "y")));
        a.w = static_cast<int>(std::trunc(FieldNumber(L, 3, "w")));
        a.h = static_cast<int>(std::trunc(FieldNumber(L, 3, "h")));
        a.columns = static_cast<int>(std::trunc(lua_isnumber(L, 4) ? lua_tonumber(L, 4) : 0));
        a.rows = static_cast<int>(std::trunc(lua_isnumber(L, 5) ? lua_tonumber(L, 5) : 0));
        a.fps = lua_isnumber(L, 6) ? lua_tonumber(L, 6) : 0;
        atlas->areas.push_back(std::move(a));
        // Answers the zero-based position of the new area: 0 for the first, 1 for the second.
        lua_pushnumber(L, static_cast<lua_Number>(atlas->areas.size() - 1));
    } catch (...) {
        lua_pushnil(L);
    }
    return 1;
}

// Loads and runs the script as one chunk in a state prepared by the caller. The short circuit
// means a script with a syntax error is never started. Either failure leaves its message on top of
// the stack, and it is copied into why before the caller closes the state and frees it.
bool RunIn(lua_State* L, const std::u16string& script, std::string& why) {
    const std::string utf8 = Utf16ToUtf8(script);
    if (luaL_loadbuffer(L, utf8.data(), utf8.size(), "script") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        why = lua_isstring(L, -1) ? lua_tostring(L, -1) : "Lua error";
        return false;
    }
    return true;
}

// The two ints serve only through their addresses, which are the handles the script sees; their
// values are not used. The struct must stay in place while the script runs.
struct WindowStubState {
    WindowScriptLog* log;
    int window;  // the address handed to FillWindow
    int control; // the address answered for every control
};

// One function stands behind all the GUI names, and the second upvalue tells it which was called.
// Misuse is not raised as an error but counted in calls under a key starting with "!", so one run
// can show several problems and a test can look for such keys.
int StubGui(lua_State* L) {
    try {
        auto* st = static_cast<WindowStubState*>(lua_touserdata(L, lua_upvalueindex(1)));
        const std::string name = lua_tostring(L, lua_upvalueindex(2));
        st->log->calls[name] += 1;
        // The prefix picks out the functions that make a control inside a window. createFont
        // shares the prefix but takes no window, so it is left out here and handled below.
        const bool creates = name.rfind("create", 0) == 0 && name != "createFont";
        if (creates) {
            if (lua_touserdata(L, 1) != &st->window) {
                st->log->calls["!create outside the window"] += 1;
            }
            st->log->createdNames.push_back(lua_isstring(L, 2) ? lua_tostring(L, 2) : "");
            // All controls share one handle, so the checks can tell a control from a window or
            // nil, but not one control from another.
            lua_pushlightuserdata(L, &st->control);
            return 1;
        }
        if (name == "setWndActive" || name == "setWndModal") {
            if (lua_touserdata(L, 1) != &st->window || !lua_isboolean(L, 2)) {
                st->log->calls["!bad window argument"] += 1;
            }
            return 0;
        }
        // These take no control handle, so they must return before the handle check below.
        if (name == "createFont" || name == "setLocale" || name == "changeLocale" ||
            name == "setWindowTitle") {
            return 0;
        }
        if (lua_touserdata(L, 1) != &st->control) {
            st->log->calls["!control handle missing in " + name] += 1;
        }
        // Functions named for a rectangle or frame must get a table as second argument; the two
        // excepted here are not held to that. createFrameCtrl has already returned above.
        if (name.find("Rect") != std::string::npos || name.find("Frame") != std::string::npos) {
            if (name != "drawFrameCtrlInnerRect" && name != "setButtonSingleFrame" && !lua_istable(L, 2)) {
                st->log->calls["!rectangle missing in " + name] += 1;
            }
        }
        // A call whose second argument is not a string is still counted in calls but adds nothing
        // to these lists.
        if (name == "setCtrlTexture" && lua_isstring(L, 2)) {
            st->log->textures.push_back(lua_tostring(L, 2));
        } else if (name == "setCtrlFont" && lua_isstring(L, 2)) {
            st->log->fonts.push_back(lua_tostring(L, 2));
        } else if (name == "setCtrlText" && lua_isstring(L, 2)) {
            st->log->texts.push_back(lua_tostring(L, 2));
        }
    } catch (...) {
    }
    return 0;
}

} // namespace

// The libraries are not opened, because the chunk is only parsed: a call to an unknown function
// passes here and shows up only in a run.
bool CompileScript(const std::u16string& script, std::string& why) {
    lua_State* L = luaL_newstate();
    const std::string utf8 = Utf16ToUtf8(script);
    const bool ok = luaL_loadbuffer(L, utf8.data(), utf8.size(), "script") == 0;
    if (!ok) {
        why = lua_isstring(L, -1) ? lua_tostring(L, -1) : "Lua error";
    }
    lua_close(L);
    return ok;
}

namespace {

struct Stub {
    const char* name;
    lua_CFunction fn;
};

// Runs the script in a fresh state whose only extra globals are the stubs, each holding `state`
// as its upvalue.
bool RunWithStubs(const std::u16string& script, void* state, std::initializer_list<Stub> stubs,
                  std::string& why) {
    lua_State* L = luaL_newstate();
    // Opened before the stubs are set, so a stub would win over a library global of the same name.
    luaL_openlibs(L);
    for (const Stub& f : stubs) {
        lua_pushlightuserdata(L, state);
        lua_pushcclosure(L, f.fn, 1);
        lua_setglobal(L, f.name);
    }
    // A function that is neither in the libraries nor among the stubs is a nil global, and calling
    // it ends the run with a Lua error.
    const bool ok = RunIn(L, script, why);
    lua_close(L);
    return ok;
}

} // namespace

// The record is not reset first, so pass a fresh ScriptFont for each script.
bool RunFontScript(const std::u16string& script, ScriptFont& font, std::string& why) {
    return RunWithStubs(script, &font,
                        {{"createFont", StubCreateFont},
                         {"initFont", StubInitFont},
                         {"setFontTexture", StubSetFontTexture},
                         {"setFontTransform", StubSetFontTransform},
                         {"fillFont", StubFillFont}},
                        why);
}

bool RunTextureScript(const std::u16string& script, ScriptAtlas& atlas, std::string& why) {
    return RunWithStubs(
        script, &atlas,
        {{"createTextureInfo", StubCreateTextureInfo}, {"addTextureInfoNode5i", StubAddTextureInfoNode5i}},
        why);
}

namespace {

// Entry handles are light userdata holding the entry's index + 1.
int StubCreateTextureInfoEx(lua_State* L) {
    try {
        auto* entries = static_cast<std::vector<ScriptAnimation>*>(lua_touserdata(L, lua_upvalueindex(1)));
        ScriptAnimation e;
        e.name = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
        entries->push_back(std::move(e));
        // Taken after the push, so the size is the new entry's index + 1: the first entry gets 1,
        // which keeps its handle from being null. A number also stays valid when the vector grows
        // and moves its entries, which an address would not.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(entries->size())));
    } catch (...) {
        lua_pushnil(L);
    }
    return 1;
}

int StubAddTextureInfoExNodes(lua_State* L) {
    try {
        auto* entries = static_cast<std::vector<ScriptAnimation>*>(lua_touserdata(L, lua_upvalueindex(1)));
        const auto index = reinterpret_cast<uintptr_t>(lua_touserdata(L, 1));
        // Anything that is not userdata reads as 0 and is refused, as is a number beyond the
        // entries created so far; this protects the index - 1 below.
        if (!lua_islightuserdata(L, 1) || index < 1 || index > entries->size() || !lua_isstring(L, 2) ||
            !lua_istable(L, 3) || !lua_isnumber(L, 4)) {
            lua_pushstring(L, "addTextureInfoExNodes: expected an entry, a texture, frames and fps");
            return lua_error(L);
        }
        ScriptAnimation& e = (*entries)[index - 1];
        e.texture = lua_tostring(L, 2);
        e.fps = lua_tonumber(L, 4);
        // A second call for the same entry replaces its texture, fps and frames instead of adding
        // to them.
        e.frames.clear();
        const int n = static_cast<int>(lua_objlen(L, 3));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 3, i);
            const int t = lua_gettop(L);
            e.frames.push_back({FieldNumber(L, t, "dx"), FieldNumber(L, t, "dy"), FieldNumber(L, t, "u"),
                                FieldNumber(L, t, "v"), FieldNumber(L, t, "cu"), FieldNumber(L, t, "cv"),
                                FieldNumber(L, t, "w"), FieldNumber(L, t, "h")});
            lua_pop(L, 1);
        }
        lua_pushnumber(L, 0);
    } catch (...) {
        lua_pushnil(L);
    }
    return 1;
}

} // namespace

bool RunAnimationScript(const std::u16string& script, std::vector<ScriptAnimation>& entries,
                        std::string& why) {
    // Needed because createTextureInfoEx only appends: entries left from an earlier run would
    // shift the positions a test looks at.
    entries.clear();
    return RunWithStubs(script, &entries,
                        {{"createTextureInfoEx", StubCreateTextureInfoEx},
                         {"addTextureInfoExNodes", StubAddTextureInfoExNodes}},
                        why);
}

// Two stages: the script's top level runs first and has to define FillWindow, which is then called
// with the window handle. The log is not cleared, so counts from several runs add up, and after a
// failure it holds the calls made until then.
bool RunWindowScript(const std::u16string& script, WindowScriptLog& log, std::string& why) {
    static const char* const kNames[] = {"setWindowTitle",
                                         "setLocale",
                                         "changeLocale",
                                         "createFont",
                                         "initFont",
                                         "setFontTexture",
                                         "setFontTransform",
                                         "fillFont",
                                         "setWndActive",
                                         "setWndModal",
                                         "createCtrl",
                                         "setCtrlRect",
                                         "setCtrlUVRect",
                                         "setCtrlFrame",
                                         "setCtrlUVFrame",
                                         "showCtrl",
                                         "enableCtrl",
                                         "ignoreCtrl",
                                         "setCtrlTexture",
                                         "setCtrlColor",
                                         "setCtrlText",
                                         "setCtrlFont",
                                         "setCtrlAlign",
                                         "createImageCtrl",
                                         "createLabelCtrl",
                                         "createFrameCtrl",
                                         "drawFrameCtrlInnerRect",
                                         "createProgressBarSysCtrl",
                                         "createTextBoxSysCtrl",
                                         "createSliderSysCtrl",
                                         "setSliderCtrlMinMax",
                                         "setSliderCtrlVertical",
                                         "createButtonSysCtrl",
                                         "setButtonSingleFrame",
                                         "createLinkSysCtrl",
                                         "createEditSysCtrl",
                                         "setEditCtrlMaxLength",
                                         "createCheckBoxSysCtrl",
                                         "createListSysCtrl",
                                         "setListSysCtrlMultiselect",
                                         "createToolbarSysCtrl"};
    // The closures keep only its address, so it must outlive the Lua state, which is closed before
    // this function returns.
    WindowStubState st{&log, 0, 0};
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (const char* name : kNames) {
        lua_pushlightuserdata(L, &st);
        lua_pushstring(L, name);
        // Two upvalues here, the state and the name, in the order StubGui reads them.
        lua_pushcclosure(L, StubGui, 2);
        lua_setglobal(L, name);
    }
    bool ok = RunIn(L, FromUtf8(kAlign, std::strlen(kAlign)), why) && RunIn(L, script, why);
    if (ok) {
        lua_getglobal(L, "FillWindow");
        // Checked separately so that a missing function gives a clear reason instead of Lua's
        // message about calling nil.
        if (!lua_isfunction(L, -1)) {
            why = "no function FillWindow";
            ok = false;
        } else {
            // The create functions must pass this same handle back as their first argument, or
            // StubGui counts them as outside the window.
            lua_pushlightuserdata(L, &st.window);
            if (lua_pcall(L, 1, 0, 0) != 0) {
                why = lua_isstring(L, -1) ? lua_tostring(L, -1) : "FillWindow failed";
                ok = false;
            }
        }
    }
    lua_close(L);
    return ok;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qm_databuild_XXXXXX").string();
    // mkdtemp replaces the six X characters in the string's own buffer and creates the folder in
    // the same step, so parallel test runs do not get the same one. On failure Path() stays empty.
    if (mkdtemp(tmpl.data())) {
        m_path = tmpl;
    }
}

TempDir::~TempDir() {
    // An empty path means no folder was created, so there is nothing to remove.
    if (!m_path.empty()) {
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program; a folder that cannot be removed is left behind silently.
        std::filesystem::remove_all(m_path, ec);
    }
}

} // namespace datatest
