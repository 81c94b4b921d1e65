/*
 * Keeps the console's scroll-back, input line, command history and slide animation, and turns them
 * into draw operations. Print fills the lines, OnChar and OnKeyDown edit the input and move the
 * view, and Return hands the typed text to the script interpreter. Draw refreshes the font view,
 * slides, then replays the list from BuildDrawList into the sprite batch. The scroll position
 * counts lines from the oldest: index m_scroll - 1 is the lowest line shown. The cursor stays
 * between 0 and the input's length, which the insert and erase calls rely on.
 */
#include "engine/core/Console.h"

#include "engine/base/Path.h"
#include "engine/core/LogSystem.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileSystem.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"
#include "engine/script/Script.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBackground = 0xDC000000u;

cConsole* CreateConsole(float width, float height, float maxHeight) {
    return new cConsole(width, height, maxHeight);
}
void DestroyConsole(cConsole* console) {
    delete console;
}
void PrintConsole(cConsole* console, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    console->Print(format, a1, a2);
}

// compare cuts its range at the end of a shorter text, so such a text is simply unequal. An empty
// prefix matches every text.
bool StartsWith(const cString& text, const cString& prefix) {
    return text.Text().compare(0, prefix.Text().size(), prefix.Text()) == 0;
}

bool LeftCtrlDown() {
    return (GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0;
}

} // namespace

void cConsole::Register() {
    ConsoleFactory factory;
    factory.create = CreateConsole;
    factory.destroy = DestroyConsole;
    factory.print = PrintConsole;
    cLog::SetConsoleFactory(factory);
}

cConsole::cConsole(float width, float height, float maxHeight)
    : m_width(width), m_spaceHeight(height), m_maxHeight(maxHeight) {
    cPath path(u"{StaticPath}/conf/concom.txt");
    cString text;
    if (cFileSystem().Exists(path) && cDataManager::ReadTextFile(path, &text) == 0) {
        // Split at line feeds only: the carriage return of a CRLF file stays with its entry.
        m_history = SplitString(text, cString(u"\n"));
    }
    // One past the newest entry means that none is selected: with 3 entries the index starts at 3
    // and the first Up moves it to 2, the newest.
    m_historyIndex = static_cast<int>(m_history.size());
}

cConsole::~cConsole() {
    ReleaseFont();
}

void cConsole::Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    Format(m_buffer, format, a1, a2);
    AppendLines(m_lines, m_partial, m_buffer);
    m_lineCount = static_cast<int>(m_lines.size());
    m_scroll = m_lineCount;
}

bool cConsole::Execute(const cString& text) {
    return RunScriptBuffer(text, u"cConsole::Execute") == 0;
}

bool cConsole::OnChar(int unit) {
    // Tested before the open check below, because the same key must also open a closed console.
    // The speed covers the full height in half a second: a maximum of 400 gives 800 units per
    // second. A press in mid-slide turns the movement round.
    if (unit == kToggle) {
        if (m_height <= 0) {
            m_speed = 2 * m_maxHeight;
        } else if (m_height >= m_maxHeight) {
            m_speed = -2 * m_maxHeight;
        } else {
            m_speed = m_speed != 0 ? -m_speed : -2 * m_maxHeight;
        }
        return true;
    }
    // The range check comes before the narrowing cast, which would otherwise turn 0x10041 into the
    // letter A.
    if (m_height <= 0 || unit < 0 || unit > 0xFFFF) {
        return false;
    }
    char16_t c = static_cast<char16_t>(unit);
    if (!HasGlyph(c)) {
        return false;
    }
    m_input.Text().insert(static_cast<size_t>(m_cursor), 1, c);
    ++m_cursor;
    return true;
}

bool cConsole::OnKeyDown(int key) {
    if (m_height <= 0) {
        return false;
    }
    const int length = m_input.Length();
    const int historySize = static_cast<int>(m_history.size());
    switch (key) {
        case VK_BACK:
            if (m_cursor <= 0) {
                return false;
            }
            m_input.Text().erase(static_cast<size_t>(m_cursor - 1), 1);
            --m_cursor;
            return true;
        case VK_TAB:
            // Searches from the newest entry back. A second Tab changes nothing, since the
            // completed text finds the same text again; on an empty input the newest entry is
            // taken.
            for (int i = historySize - 1; i >= 0; --i) {
                if (StartsWith(m_history[static_cast<size_t>(i)], m_input)) {
                    m_input = m_history[static_cast<size_t>(i)];
                    m_cursor = m_input.Length();
                    break;
                }
            }
            return true;
        case VK_RETURN: {
            cString command = m_input; // the script may print, and printing must not see a half-reset line
            Execute(command);
            // A command is stored whether or not it succeeded. Only a direct repeat is dropped: a,
            // a is stored once, while a, b, a keeps all three.
            if (!command.IsEmpty() && (m_history.empty() || !(m_history.back() == command))) {
                m_history.push_back(command);
            }
            m_historyIndex = static_cast<int>(m_history.size());
            m_input.Clear();
            m_cursor = 0;
            return true;
        }
        case VK_END:
            m_cursor = length;
            return true;
        case VK_HOME:
            m_cursor = 0;
            return true;
        case VK_PRIOR:
            if (LeftCtrlDown()) {
                m_scroll = std::min(m_visibleRows - 1, m_lineCount);
            } else {
                // One visible row belongs to the input line, so a page holds m_visibleRows - 1
                // lines and the view stops once the oldest line is at the top. With 21 rows and
                // 100 lines the position stops at 20; with only 5 lines it is held at 5.
                int s = std::max(m_scroll - 1, m_visibleRows - 1);
                m_scroll = std::max(std::min(s, m_lineCount), 0);
            }
            return true;
        case VK_NEXT:
            m_scroll = LeftCtrlDown() ? m_lineCount : std::min(m_scroll + 1, m_lineCount);
            return true;
        case VK_LEFT:
            m_cursor = std::max(m_cursor - 1, 0);
            return true;
        case VK_RIGHT:
            m_cursor = std::min(m_cursor + 1, length);
            return true;
        case VK_UP:
            m_historyIndex = std::max(m_historyIndex - 1, 0);
            if (m_historyIndex < historySize) {
                m_input = m_history[static_cast<size_t>(m_historyIndex)];
            }
            m_cursor = m_input.Length();
            return true;
        case VK_DOWN:
            // Stepping past the newest entry lands on historySize, the unselected position, and
            // empties the input.
            m_historyIndex = std::min(m_historyIndex + 1, historySize);
            if (m_historyIndex < historySize) {
                m_input = m_history[static_cast<size_t>(m_historyIndex)];
            } else {
                m_input.Clear();
            }
            m_cursor = m_input.Length();
            return true;
        case VK_DELETE:
            if (m_cursor < length) {
                m_input.Text().erase(static_cast<size_t>(m_cursor), 1);
            }
            return true;
        default:
            return false;
    }
}

void cConsole::AttachFontView(FontView view) {
    m_view = std::move(view);
    // Slide divides by the row height, so 0 must not get through.
    if (m_view.rowHeight == 0) {
        m_view.rowHeight = 1;
    }
    m_hasFont = true;
}

bool cConsole::HasGlyph(char16_t unit) const {
    return m_hasFont && m_view.hasGlyph && m_view.hasGlyph(unit);
}

void cConsole::Slide(float dt) {
    if (m_speed == 0) {
        return;
    }
    m_height += m_speed * dt;
    if (m_height <= 0) {
        m_height = 0;
        m_speed = 0;
    } else if (m_height >= m_maxHeight) {
        m_height = m_maxHeight;
        m_speed = 0;
    }
    // Truncated to whole rows, the input line included: a height of 400 with rows of 16 gives 25,
    // and 399 gives 24.
    m_visibleRows = static_cast<int>(m_height / m_view.rowHeight);
}

cConsole::ScrollBar cConsole::GetScrollBar() const {
    ScrollBar bar;
    // An empty scroll-back has nothing to scroll: no bar (and no division by a count of 0).
    if (m_lineCount <= 0) {
        return bar;
    }
    const float base = m_spaceHeight - m_height;
    const float count = static_cast<float>(m_lineCount);
    // The clamp covers a visible row count of 0, which would give a negative share, and a
    // scroll-back shorter than the page, which would give more than the full height.
    float ratio = std::clamp(static_cast<float>(m_visibleRows - 1) / count, 0.0f, 1.0f);
    bar.shown = true;
    bar.x = m_width - 2;
    bar.width = 2;
    bar.height = m_height * ratio;
    // y grows upwards, so the newest position puts the bar at the bottom. With a space height of
    // 768, a height of 400, 21 rows and 100 lines the bar is 80 high: position 100 gives y = 368,
    // and position 20 gives 688, where its top meets 768.
    bar.y = base + m_height * static_cast<float>(m_lineCount - m_scroll) / count;
    return bar;
}

// Only the low three bits of the character count, so the digits 0 to 7 cover all eight colours: 4
// is 0x34 and gives 0xFFFC0000, red. Other characters work the same way: A, 0x41, gives blue.
uint32_t cConsole::CodeColour(char16_t c) {
    // The bit values 4, 2 and 1 are packed as if they were 0..1 channels, which leaves the low
    // byte of 4 x 255, 2 x 255 and 1 x 255: 0xFC, 0xFE and 0xFF.
    uint32_t r = (c & 4) ? 0xFCu : 0u;
    uint32_t g = (c & 2) ? 0xFEu : 0u;
    uint32_t b = (c & 1) ? 0xFFu : 0u;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The text ab^4cd gives ab in yellow and cd in red. The caret and the unit after it are left out
// of the runs, so a doubled caret is a colour code too, not a literal caret.
std::vector<cConsole::Run> cConsole::SplitRuns(const cString& line) {
    std::vector<Run> runs;
    Run current{cString(), kLineColour};
    const std::u16string& t = line.Text();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'^') {
            runs.push_back(current);
            current.text.Clear();
            if (i + 1 < t.size()) {
                current.colour = CodeColour(t[i + 1]);
                ++i;
            }
        } else {
            current.text += t[i];
        }
    }
    runs.push_back(current);
    return runs;
}

// Works in groups of blend mode, quads or text, then flush. The batch is drawn at the flush, so
// the mode must be set before it and not changed until then. base is the lower edge of the panel.
std::vector<cConsole::DrawOp> cConsole::BuildDrawList() const {
    std::vector<DrawOp> ops;
    if (m_height <= 0 || !m_hasFont) {
        return ops;
    }
    const float W = m_width;
    const float H = m_spaceHeight;
    const float base = H - m_height;
    auto quad = [&ops](float x, float y, float w, float h, uint32_t colour) {
        DrawOp op{DrawOp::Quad};
        op.x = x;
        op.y = y;
        op.width = w;
        op.height = h;
        op.colour = colour;
        ops.push_back(op);
    };
    auto text = [&ops](DrawOp::eKind kind, float x, float y, const cString& t, uint32_t colour) {
        DrawOp op{kind};
        op.x = x;
        op.y = y;
        op.text = t;
        op.colour = colour;
        ops.push_back(op);
    };
    auto blend = [&ops](int mode, float ref) {
        DrawOp op{DrawOp::Blend};
        op.blendMode = mode;
        op.alphaRef = ref;
        ops.push_back(op);
    };

    blend(1, 0);
    quad(0, base, W, H, kBackground);
    ops.push_back(DrawOp(DrawOp::Flush));
    blend(0, 0);
    quad(0, base - 1, W, 1, kLineColour);
    ScrollBar bar = GetScrollBar();
    if (bar.shown) {
        quad(bar.x, bar.y, bar.width, bar.height, kLineColour);
    }
    ops.push_back(DrawOp(DrawOp::Flush));

    if (m_height > m_view.rowHeight) {
        blend(1, 0.05f);
        text(DrawOp::Text, 0, base, cString(u">") + m_input, kWhite);
        // One cell further for the prompt: cursor 3 with cells 8 wide gives x = 32. Cursor and run
        // positions rely on glyphs being as wide as the space.
        text(DrawOp::Glyph, static_cast<float>(m_cursor + 1) * m_view.cellWidth, base, cString(u"_"), kWhite);
        const int rows = std::min(m_visibleRows, m_lineCount);
        for (int i = 0; i < rows; ++i) {
            // Row 0, directly above the input, shows line m_scroll - 1, and each higher row an
            // older line. Rows above the oldest line give a negative index and are skipped.
            const int index = m_scroll - 1 - i;
            if (index < 0 || index >= static_cast<int>(m_lines.size())) {
                continue;
            }
            const float y = base + static_cast<float>(i + 1) * m_view.rowHeight;
            float x = 0;
            for (const Run& run : SplitRuns(m_lines[static_cast<size_t>(index)])) {
                if (!run.text.IsEmpty()) {
                    text(DrawOp::Text, x, y, run.text, run.colour);
                }
                x += static_cast<float>(run.text.Length()) * m_view.cellWidth;
            }
        }
        ops.push_back(DrawOp(DrawOp::Flush));
        blend(0, 0);
    }
    return ops;
}

bool cConsole::AcquireFont() {
    if (m_font == nullptr) {
        // Looked up without FindFont, which would register an empty entry on every frame.
        const FontRegistry& fonts = GetFontRegistry();
        static const cString name(u"a_fontsystem14"); // looked for on every frame until it comes
        auto it = fonts.find(name);
        if (it == fonts.end() || it->second == nullptr) {
            return m_hasFont;
        }
        m_font = it->second;
    }
    // The metrics are read every frame: a font script may redefine the font at any time.
    const oxa::cFont* font = m_font.get();
    FontView view;
    // The callback holds a bare pointer, which stays good only while m_font keeps the font alive;
    // ReleaseFont drops both together.
    view.hasGlyph = [font](char16_t unit) { return font->HasGlyph(unit); };
    view.cellWidth = font->GetGlyph(u' ').advance + font->GetSpacing();
    view.rowHeight = font->GetLineHeight() != 0 ? font->GetLineHeight() : 1;
    AttachFontView(std::move(view));
    return true;
}

bool cConsole::Draw(float dt, cSpriteBatch* target) {
    if (!AcquireFont()) {
        return false;
    }
    // Sliding comes before the batch test, so the console keeps moving when there is nothing to
    // draw into. The height is tested afterwards, as this step may have just closed the console.
    Slide(dt);
    if (m_height <= 0 || m_font == nullptr) {
        return false;
    }
    if (target == nullptr) {
        return false;
    }
    cSpriteBatch& batch = *target;
    const TextureHandle untextured;
    const QuadRect wholeTexture{0, 0, 1, 1};
    Begin2D(m_width, m_spaceHeight, false);
    batch.SetRunCount(0);
    for (const DrawOp& op : BuildDrawList()) {
        switch (op.kind) {
            case DrawOp::Quad:
                DrawQuad(batch, untextured, QuadRect{op.x, op.y, op.width, op.height}, wholeTexture,
                         op.colour);
                break;
            case DrawOp::Text:
                DrawPlainText(batch, m_font.get(), op.text, op.x, op.y, op.colour);
                break;
            case DrawOp::Glyph:
                DrawGlyph(batch, m_font.get(), op.text[0], op.x, op.y, op.colour);
                break;
            case DrawOp::Flush:
                batch.Flush();
                // Flush keeps its runs; without emptying the batch the next flush would draw the
                // translucent background again, opaque, under the blending of the later groups.
                batch.SetRunCount(0);
                break;
            case DrawOp::Blend:
                SetBlendMode(op.blendMode, op.alphaRef);
                break;
        }
    }
    End2D();
    return true;
}

void cConsole::ReleaseFont() {
    m_font.reset();
    m_view = FontView{};
    m_hasFont = false;
}
