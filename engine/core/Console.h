#pragma once
// cConsole: the developer console, a drop-down overlay that shows every log line and everything
// Lua prints, and runs a typed line of Lua in the one interpreter state. Owned by the log system
// (cLog), which makes it through the factory that cConsole::Register installs; drawn by cGame
// after the scene; keys reach it only while cGame's console switch is on. Main thread only.
//
// Units: heights, widths and speeds are design units (the 1024 x 768 space, y up) and design
// units per second. The command history is read once from "{StaticPath}/conf/concom.txt"
// (UTF-16LE) and never written.

#include "engine/base/Format.h"
#include "engine/base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace oxa {
class cFont;
}

class cSpriteBatch;

class cConsole {
public:
    // What the console asks of its font; Draw takes it from the font "a_fontsystem14".
    struct FontView {
        std::function<bool(char16_t)> hasGlyph; // false where the font only has its default glyph
        float cellWidth = 0;                    // advance of the space glyph + the font's spacing
        float rowHeight = 1;                    // the font's line height (1 when it is 0)
    };
    // One piece of a line between colour codes.
    struct Run {
        cString text;
        uint32_t colour; // ARGB
    };
    struct ScrollBar {
        bool shown = false;
        float x = 0, y = 0, width = 0, height = 0; // bottom-left corner, design units
    };
    // What one open frame draws, in order, before it goes to the 2-D drawing calls.
    struct DrawOp {
        enum eKind { Quad, Text, Glyph, Flush, Blend };
        explicit DrawOp(eKind k) : kind(k) {}
        eKind kind;
        int blendMode = 0;                         // Blend: 1 alpha, 0 off (SetBlendMode)
        float alphaRef = 0;                        // Blend: 0 = no alpha test
        float x = 0, y = 0, width = 0, height = 0; // Quad: the rectangle; Text, Glyph: the position
        uint32_t colour = 0;
        cString text; // Text: the run; Glyph: its one unit
    };

    static constexpr uint32_t kLineColour = 0xFFFFFF00u; // every line starts in yellow
    static constexpr char16_t kToggle = 0x60;            // the grave accent opens and closes

    // Installs the console in the log system; call before cGame (and so cLog) is created.
    static void Register();

    // Empty and closed; loads the history.
    cConsole(float width, float height, float maxHeight);
    ~cConsole();
    cConsole(const cConsole&) = delete;
    cConsole& operator=(const cConsole&) = delete;

    // Formats the text and appends it to the scroll-back: a line feed or carriage return ends a
    // line, a text without one stays pending as the last line and grows with the next print.
    // The view jumps to the end.
    void Print(const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
               const FormatArg& a2 = FormatArg::Empty());
    // Runs the text as Lua (RunScriptBuffer); true when it answered 0.
    bool Execute(const cString& text);
    // Virtual-key code; true when taken. Only while open.
    bool OnKeyDown(int key);
    // UTF-16 unit; the grave accent toggles, other units are typed while open. True when taken.
    bool OnChar(int unit);
    // Slides by dt seconds and draws into the batch (the application core's); true when
    // something was drawn. Without the font "a_fontsystem14" it neither slides nor draws; without
    // a batch it slides only.
    bool Draw(float dt, cSpriteBatch* batch);
    // Drops the font handle (before the font registry is emptied).
    void ReleaseFont();

    // The font-dependent part without a device: Draw attaches the view of its font itself.
    void AttachFontView(FontView view);
    bool HasFont() const { return m_hasFont; }
    // Step 3 of Draw: moves the height by the slide speed and recomputes the visible rows.
    void Slide(float dt);

    // The scroll bar for the current height and scroll position; none while the scroll-back is
    // empty.
    ScrollBar GetScrollBar() const;
    // The frame as Draw would send it (empty while closed); needs an attached font view.
    std::vector<DrawOp> BuildDrawList() const;
    // A line cut at its colour codes; the first run is in kLineColour.
    static std::vector<Run> SplitRuns(const cString& line);
    // "^" followed by c: red from bit 2, green from bit 1, blue from bit 0 of c.
    static uint32_t CodeColour(char16_t c);

    const std::vector<cString>& Lines() const { return m_lines; }
    const std::vector<cString>& History() const { return m_history; }
    int HistoryIndex() const { return m_historyIndex; }
    const cString& Input() const { return m_input; }
    int Cursor() const { return m_cursor; }
    int LineCount() const { return m_lineCount; }
    int VisibleRows() const { return m_visibleRows; }
    int ScrollPosition() const { return m_scroll; }
    float Height() const { return m_height; }
    float SlideSpeed() const { return m_speed; }
    float MaxHeight() const { return m_maxHeight; }

private:
    bool AcquireFont();
    bool HasGlyph(char16_t unit) const;

    std::vector<cString> m_lines;
    int m_lineCount = 0;
    int m_visibleRows = 0;
    int m_scroll = 0;
    std::vector<cString> m_history;
    int m_historyIndex = 0;
    cString m_input;
    int m_cursor = 0;
    float m_height = 0;
    float m_speed = 0;
    float m_width;
    float m_spaceHeight;
    float m_maxHeight;
    cString m_partial; // the line being printed that has no line feed yet
    cString m_buffer;  // reused by Print
    bool m_hasFont = false;
    FontView m_view;
    std::shared_ptr<oxa::cFont> m_font;
};
