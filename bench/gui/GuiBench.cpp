// A window of 200 controls (buttons, labels, a 100-row list, text boxes, images): one fixed
// update plus one draw of the GUI, against the same quads, frames and texts sent straight
// through a cSpriteBatch. Both fill vertices only (no device), so the ratio is the toolkit's
// own cost per frame: routing, layout state and per-control dispatch. Alternating rounds of the
// same run; QM_BENCH_ONLY=gui or batch runs one side alone (to profile it).
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"

#include "bench/support/Rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives every printable ASCII character, space to '~' (126), the same glyph numbers, so the width
// of a text depends on its character count and not on its letters. The controls and DirectFrame
// find this font by the name "bench", so it has to exist before either asks for it.
void MakeFont() {
    FontHandle font = GetOrCreateFont(u"bench");
    font->Init(cString(), cString(), 0, 16);
    for (char16_t c = u' '; c < 127; ++c) {
        const char16_t one[2] = {c, 0};
        font->AddGlyph(cString(one), 0, 0, 8, 16, 8, 0, 9);
    }
}

struct Scene {
    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
    std::vector<oxa::cButtonSysCtrl*> buttons;
    std::vector<oxa::cLabelCtrl*> labels;
    oxa::cListSysCtrl* list = nullptr;
    std::vector<oxa::cTextBoxSysCtrl*> boxes;
    std::vector<oxa::cImageCtrl*> images;

    Scene() {
        MakeFont();
        // Collect records no pointer, so a drawn one would be work for the GUI side alone.
        gui.pointerShown = false;
        window = gui.AddWindow(cString(u"bench"));
        window->active = true;
        for (int i = 0; i < 80; ++i) {
            auto* b = new oxa::cButtonSysCtrl(window, cString(u"b"));
            // Ten columns 100 apart, rows 40 apart: button 37 stands at x 700, y 120. The border
            // of 8 here and the 0.1 in SetUVFrame are repeated as literals in Collect, so change
            // them in both places.
            b->SetFrame(static_cast<float>(i % 10) * 100, static_cast<float>(i / 10) * 40, 96, 36, 8, 8, 0);
            b->SetUVFrame(0, 0.66f, 1, 0.33f, 0.1f, 0.1f, 0);
            b->SetFont(cString(u"bench"), 0);
            b->SetText(cString(u"Button"), 0);
            buttons.push_back(b);
        }
        for (int i = 0; i < 80; ++i) {
            auto* l = new oxa::cLabelCtrl(window, cString(u"l"));
            l->SetRect(static_cast<float>(i % 10) * 100, 400 + static_cast<float>(i / 10) * 20, 100, 20, 0);
            l->SetFont(cString(u"bench"), 0);
            // The colour code makes the text drawing parse as it goes; DirectFrame calls
            // DrawColoredText for the same reason.
            l->SetText(cString(u"Label ^FF8000FFtext"), 0);
            labels.push_back(l);
        }
        list = new oxa::cListSysCtrl(window, cString(u"list"));
        list->SetFont(cString(u"bench"), 0);
        list->SetRect(0, 0, 300, 400, 0);
        list->SetFrame(0, 0, 300, 16, 4, 4, 0);
        for (int i = 0; i < 100; ++i) {
            list->AddItem(1000, cString(u"List row ") + IntToString(i), static_cast<uint32_t>(i));
        }
        // A selected row adds a frame to the draw pass; Collect mirrors it as long as row 3 is in
        // view.
        list->SelectItem(3, true, false);
        for (int i = 0; i < 20; ++i) {
            auto* t = new oxa::cTextBoxSysCtrl(window, cString(u"t"));
            t->SetFont(cString(u"bench"), 0);
            t->SetRect(static_cast<float>(i % 5) * 200, 560 + static_cast<float>(i / 5) * 50, 190, 48, 0);
            t->SetText(cString(u"A text box with ^00FF00FFcolour^^ and a few words to wrap"), 0);
            boxes.push_back(t);
        }
        // These 19 bring the total to 200: 80 buttons, 80 labels, 1 list, 20 text boxes and 19
        // images.
        for (int i = 0; i < 19; ++i) {
            auto* img = new oxa::cImageCtrl(window, cString(u"i"));
            img->SetRect(static_cast<float>(i) * 50, 740, 48, 24, 0);
            images.push_back(img);
        }
        gui.ShowWindow(cString(u"bench"));
        // Comes last because it copies the rectangles, wrapped lines and visible rows that the
        // calls above settle. A control changed after this would no longer match the peer's
        // primitives.
        Collect();
    }

    void GuiFrame() {
        // A constant step keeps the work of a frame independent of how fast the machine runs.
        gui.Update(1.0f / 30);
        gui.Draw();
    }

    // The primitives of the GUI's draw pass, collected once, so that the peer pays for the
    // drawing calls only.
    struct Primitive {
        enum Kind { Frame, Text, Quad } kind;
        // A Text uses only x and y of rect, a Quad uses rect and uv, and a Frame also needs the
        // four border values below.
        QuadRect rect, uv;
        float bx = 0, by = 0, bu = 0, bv = 0;
        cString text;
        uint32_t colour = 0xFFFFFFFF;
    };
    // Kept in the order DirectFrame draws them. Collect appends without clearing, so a second call
    // would double the peer's work.
    std::vector<Primitive> primitives;

    void Collect() {
        // Takes the position from the label's finished text rectangle, so the peer does no
        // alignment of its own.
        auto text = [&](const oxa::cLabelCtrl& l, const cString& t) {
            const oxa::Rect r = l.GetTextRect();
            primitives.push_back({Primitive::Text, {r.x, r.y, 0, 0}, {}, 0, 0, 0, 0, t, l.GetColor()});
        };
        for (const auto* b : buttons) {
            const oxa::Rect r = b->GetRect();
            const oxa::Rect uv = b->FaceUV();
            primitives.push_back({Primitive::Frame,
                                  {r.x, r.y, r.w, r.h},
                                  {uv.x, uv.y, uv.w, uv.h},
                                  8,
                                  8,
                                  0.1f,
                                  0.1f,
                                  {},
                                  0xFFFFFFFF});
            text(b->GetCaption(), b->GetCaption().GetText());
        }
        for (const auto* l : labels) {
            text(*l, l->GetText());
        }
        // Stops at the first row out of view, which relies on the visible rows being consecutive.
        for (uint32_t i = list->GetFirstVisible(); i < list->GetCount() && list->IsItemVisible(i); ++i) {
            // The cast is unchecked: it holds only while the list's rows are labels.
            const auto* row = static_cast<const oxa::cLabelCtrl*>(list->GetItem(i));
            // Pushed before the row's text, so that the text is drawn over the frame.
            if (list->IsItemSelected(i)) {
                const oxa::Rect r = row->GetRect();
                primitives.push_back(
                    {Primitive::Frame, {r.x, r.y, r.w, r.h}, {0, 0, 1, 1}, 4, 4, 0, 0, {}, 0xFFFFFFFF});
            }
            text(*row, row->GetText());
        }
        for (const auto* t : boxes) {
            // One primitive for each wrapped line, so the peer pays for no wrapping. Lines and
            // rectangles are paired by index and must be equal in number.
            for (size_t k = 0; k < t->GetLines().size(); ++k) {
                const oxa::Rect& r = t->GetLineRects()[k];
                primitives.push_back(
                    {Primitive::Text, {r.x, r.y, 0, 0}, {}, 0, 0, 0, 0, t->GetLines()[k], t->GetColor()});
            }
        }
        for (const auto* img : images) {
            const oxa::Rect r = img->GetRect();
            primitives.push_back(
                {Primitive::Quad, {r.x, r.y, r.w, r.h}, {0, 0, 1, 1}, 0, 0, 0, 0, {}, 0xFFFFFFFF});
        }
    }

    void DirectFrame(cSpriteBatch& batch) const {
        const oxa::cFont* font = FindFont(u"bench").get();
        // Starts each frame from an empty batch, so vertices do not pile up from frame to frame.
        batch.SetRunCount(0);
        for (const Primitive& p : primitives) {
            switch (p.kind) {
                case Primitive::Frame:
                    DrawFrame(batch, nullptr, p.rect, p.uv, p.bx, p.by, p.bu, p.bv, true, p.colour);
                    break;
                case Primitive::Text: {
                    // DrawColoredText takes the colour by pointer; the copy keeps the collected
                    // primitive unchanged for the next frame.
                    uint32_t c = p.colour;
                    DrawColoredText(batch, font, p.text, p.rect.x, p.rect.y, &c);
                    break;
                }
                case Primitive::Quad:
                    DrawQuad(batch, nullptr, p.rect, p.uv, p.colour);
                    break;
            }
        }
        batch.Flush();
    }
};

// Built on the first call and then shared by both benchmarks and main, so both sides measure the
// same controls. Callers fetch it before their timed loops, which keeps the building out of the
// figures.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_GuiUpdateAndDraw(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.GuiFrame();
    }
}
BENCHMARK(BM_GuiUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_DirectBatch(benchmark::State& state) {
    Scene& s = TheScene();
    cSpriteBatch batch;
    for (auto _ : state) {
        s.DirectFrame(batch);
        // Keeps the compiler from treating the vertices as unused and dropping the work.
        benchmark::DoNotOptimize(batch.GetVertices());
    }
}
BENCHMARK(BM_DirectBatch)->Unit(benchmark::kMicrosecond);

// One pass of a side: batches of 50 frames for a fixed time after a few warm-up frames; the
// seconds per frame of the fastest batch, the one least disturbed by other work on the machine
// (which only ever makes a batch slower). A round takes the median of its passes, the sides
// taking turns (RunRounds).
template <class F> double SecondsPerCall(F&& f) {
    for (int i = 0; i < 20; ++i) {
        f();
    }
    constexpr int kBatch = 50;
    const double seconds = BenchSeconds(0.02);
    // Zero means that no batch has been timed yet; the first one replaces it.
    double fastest = 0;
    const auto start = std::chrono::steady_clock::now();
    // The time is checked after a batch, so at least one always runs. With a limit of 0.02 s,
    // frames of 1 ms give one batch of 50 ms, and frames of 0.1 ms give about four of 5 ms.
    do {
        const auto batch = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            f();
        }
        const double each = SecondsSince(batch) / kBatch;
        fastest = fastest == 0 ? each : std::min(fastest, each);
    } while (SecondsSince(start) < seconds);
    return fastest;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintLoad("at start");
    Scene& s = TheScene();
    cSpriteBatch batch;
    // The order matters: t[0] below holds the GUI's seconds for each round and t[1] the batch's.
    const std::vector<Side> sides = {
        {"gui", [&] { return SecondsPerCall([&] { s.GuiFrame(); }); }},
        {"batch", [&] { return SecondsPerCall([&] { s.DirectFrame(batch); }); }}};
    const int rounds = BenchRounds(11);
    std::vector<std::vector<double>> t;
    if (!RunRounds(rounds, sides, t, 10))
        return 1;
    Ratios ratios;
    for (int r = 0; r < rounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf("round %d: GUI %.1f us, direct batch %.1f us\n", r + 1, t[0][i] * 1e6, t[1][i] * 1e6);
        ratios.Add(t[0][i], t[1][i]);
    }
    PrintRatios("200 controls, update + draw: time GUI / direct batch", ratios, "<= 1.15");
    return 0;
}
