// The program with a driver for the level editor: the game as the real program builds it, with
// "{StaticPath}/conf/autoexec.lua" turning the editor mode on in the level, the map and the
// garden (the test writes it), plus the invisible window "dump" whose function plays the session
// through injected input.
//
// QM_DRIVER_PHASE 1: name the profile; in the garden behind the main menu, in the map and in
// the first level, take an entry of the editor's palette with the pointer, press on free ground
// to place it, save with Ctrl+S, answer yes to the question and shoot the scene. In the level
// first rest the pointer on a command (its tip), then, with the tool dropped, press on the first
// fallen tree (its layer locked: nothing picked) and on the first house (layer 5: picked), open
// the pick locks with F, unlock layer 4, close them, drag the tree and save it. Then quit from
// the pause window.
// 2: restart and walk the same road, writing what each scene holds of the placed kinds and
// where the dragged tree stands.
// report.txt: per scene "<scene> <count> <x>,<y>": how many objects of the placed kind it holds
// and where the newest stands (design units), "before" lines with the counts before placing;
// "tip", "locked", "open", "picked", "tree" and "asked" lines for the level's tip, picks and
// question.

#include "game/GameControls.h"
#include "scenes/BaseWidget.h"
#include "scenes/GameScenes.h"
#include "scenes/editor/EditorWindows.h"

#include "tests/e2e/DriverSupport.h"

#include "world/Object.h"

#include <cmath>
#include <fstream>
#include <string>

namespace {

// Where the placed objects go: clear of the toolbar above and of every scene's own windows.
constexpr float kPlaceX = 150.0f, kPlaceY = 400.0f;

struct Placed {
    const char* scene;     // the report's name and the scene that must have the focus
    const char16_t* focus; // the application core's scene name
    uint32_t mask;
    const char16_t* kind; // the kind name, empty: any
};

const Placed kGarden{"garden", u"achieve", OBJ_ACHIEVE, u"000"};
const Placed kMap{"map", u"map", OBJ_POINT, u""};
const Placed kLevel{"level", u"level", OBJ_ITEM, u"food"};

void Line(const std::string& text) {
    std::ofstream(g_out + "/report.txt", std::ios::app) << text << "\n";
}

// "<scene> <count> <x>,<y>" of the focused scene, the newest object of the placed kind.
std::string Holdings(const Placed& p) {
    const cGame* game = cGame::Get();
    auto* scene = game ? dynamic_cast<cBaseWidget*>(game->GetFocused()) : nullptr;
    if (scene == nullptr || !(game->GetFocusName() == p.focus))
        return std::string(p.scene) + " not focused";
    std::vector<cObject*> found;
    scene->FindObjects(found, p.mask, -1);
    int count = 0;
    const cObject* newest = nullptr;
    for (const cObject* o : found) {
        if (*p.kind != u'\0' && !(o->GetKind() == p.kind))
            continue;
        ++count;
        if (newest == nullptr || o->GetId() > newest->GetId())
            newest = o;
    }
    std::string line = std::string(p.scene) + " " + std::to_string(count);
    if (newest != nullptr) {
        line += " " + std::to_string(static_cast<int>(std::lround(newest->GetPos().x))) + "," +
                std::to_string(static_cast<int>(std::lround(newest->GetPos().y)));
    }
    return line;
}

// The entry of that name in the editor's list "first" or "second"; null without one.
const cEditorToolbarItemCtrl* Entry(const char16_t* list, const char16_t* name) {
    auto* toolbar = dynamic_cast<cEditorToolbarCtrl*>(Ctrl(u"editor", list));
    for (uint32_t i = 0; toolbar != nullptr && i < toolbar->GetCount(); ++i) {
        const auto* entry = dynamic_cast<const cEditorToolbarItemCtrl*>(toolbar->GetItem(i));
        if (entry != nullptr && entry->itemName == name)
            return entry;
    }
    return nullptr;
}

// A press on the entry of that name in the editor's list; false when the list lacks it.
bool ClickEntry(const char16_t* list, const char16_t* name) {
    const cEditorToolbarItemCtrl* entry = Entry(list, name);
    if (entry == nullptr) {
        Note("no entry " + Utf8(cString(name)) + " FAILED");
        return false;
    }
    const oxa::Rect r = entry->GetRect();
    ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

// Whether the command entry of that name wears the tick (its yellow frame) on the last
// presented frame: "1" or "0", "?" without the entry or the frame.
std::string Ticked(const char16_t* command) {
    const cEditorToolbarItemCtrl* entry = Entry(u"first", command);
    if (entry == nullptr)
        return "?";
    const oxa::Rect r = entry->GetRect();
    std::vector<std::pair<int, int>> points;
    for (float d = 0.5f; d < 3.0f; d += 0.5f) {
        int x = 0, y = 0;
        ToScreen(r.x + d, r.y + r.h / 2, x, y);
        points.emplace_back(x, y);
    }
    std::vector<uint32_t> rgb;
    if (!PresentedPixels(points, rgb))
        return "?";
    for (const uint32_t c : rgb) {
        if ((c >> 16) > 200 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) < 120)
            return "1";
    }
    return "0";
}

// Control is let go a few updates later, as a hand would: the held state follows the keyboard
// as its events are read, before the S before it reaches the scene.
void SaveWithCtrlS() {
    Win32TestPushKey("Left Ctrl", true);
    Key("S");
    g_later.emplace_back(3, [] { Win32TestPushKey("Left Ctrl", false); });
}

cBaseWidget* FocusedScene() {
    const cGame* game = cGame::Get();
    return game ? dynamic_cast<cBaseWidget*>(game->GetFocused()) : nullptr;
}

// The editor's selection in the focused scene: "<count>" and the first one's kind.
std::string SelectionText() {
    EditorSelection selection;
    if (cBaseWidget* scene = FocusedScene())
        scene->GetEditorSelection(selection);
    std::string text = std::to_string(selection.objects.size());
    if (!selection.objects.empty())
        text += " " + Utf8(selection.objects.front()->GetKind());
    return text;
}

// The focused scene's first object of the class and kind: the level's first fallen tree is the
// one the run drags, its first house the one it picks while the lower layers are locked.
const cObject* FirstOf(uint32_t mask, const char16_t* kind) {
    std::vector<cObject*> found;
    if (cBaseWidget* scene = FocusedScene())
        scene->FindObjects(found, mask, -1);
    for (const cObject* o : found) {
        if (o->GetKind() == kind)
            return o;
    }
    return nullptr;
}

const cObject* FirstTree() {
    return FirstOf(OBJ_BARRIER, u"tree00");
}

std::string TreeLine() {
    const cObject* tree = FirstTree();
    if (tree == nullptr)
        return "tree none";
    return "tree " + std::to_string(tree->GetId()) + " " +
           std::to_string(static_cast<int>(std::lround(tree->GetPos().x))) + "," +
           std::to_string(static_cast<int>(std::lround(tree->GetPos().y)));
}

// A press at the middle of the object's bounds, where it picks it.
void ClickOn(const cObject* o) {
    if (o == nullptr) {
        Note("nothing to press on FAILED");
        return;
    }
    const QuadRect b = o->GetBounds();
    ClickAt(b.x + b.w / 2, b.y + b.h / 2);
}

vec2 MiddleOf(const cObject* o) {
    if (o == nullptr)
        return vec2{};
    const QuadRect b = o->GetBounds();
    return vec2{b.x + b.w / 2, b.y + b.h / 2};
}

// A press at one point, the pointer moved with the button held, the release at the other, each
// a few updates after the last as a hand would.
void DragFromTo(const vec2& from, const vec2& to) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ToScreen(from.x, from.y, x0, y0);
    ToScreen(to.x, to.y, x1, y1);
    Win32TestPushMotion(x0, y0);
    g_later.emplace_back(3, [x0, y0] { Win32TestPushButton(1, true, x0, y0); });
    g_later.emplace_back(3, [x0, y0, x1, y1] { Win32TestPushMotion((x0 + x1) / 2, (y0 + y1) / 2); });
    g_later.emplace_back(3, [x1, y1] { Win32TestPushMotion(x1, y1); });
    g_later.emplace_back(3, [x1, y1] { Win32TestPushButton(1, false, x1, y1); });
}

// The pointer rested on the command entry for a second, then the tip shown.
void RestOn(const char16_t* command) {
    const cEditorToolbarItemCtrl* entry = Entry(u"first", command);
    if (entry == nullptr) {
        Note("no command " + Utf8(cString(command)) + " FAILED");
        return;
    }
    const oxa::Rect r = entry->GetRect();
    int x = 0, y = 0;
    ToScreen(r.x + r.w / 2, r.y + r.h / 2, x, y);
    Win32TestPushMotion(x, y);
    g_later.emplace_back(30, [] {});
}

std::string ShownTip() {
    oxa::cWindow* window = Find(u"editor");
    const auto* fn = window ? dynamic_cast<const cEditorToolbarWF*>(window->GetWindowFunction()) : nullptr;
    return fn ? Utf8(fn->GetShownTip(window)) : "";
}

// The question after Ctrl+S, answered yes; "asked 0" when none came.
void AnswerSave(const std::string& scene) {
    const bool asked = Find(u"messagebox") != nullptr && Gui().IsShown(Find(u"messagebox"));
    Line("asked " + scene + " " + (asked ? "1" : "0"));
    if (asked)
        Click(u"messagebox", u"ok");
}

class EditorDriverWF : public StepDriverWF {
public:
    EditorDriverWF() {
        if (g_phase == 1) {
            m_steps.push_back({u"profile_new", [] { TypeProfileName("Ann"); }});
            // The garden behind the main menu: a garden item from the category "achieve00".
            Edit(u"main", kGarden, {u"achieve00", u"000"});
            m_steps.push_back({u"main", [] { Click(u"main", u"btStart"); }});
            m_steps.push_back({u"comics", [] { Click(u"comics", u"skip"); }}); // a new profile's intro
            // The map: a map point, the list's first entry.
            Edit(u"map", kMap, {u"def"});
            m_steps.push_back({u"map", [] { Click(u"map", u"play"); }});
            m_steps.push_back({u"start", [] { Click(u"start", u"close"); }});
            // The level: a command's tip, then food from the category "item", then the tree.
            m_steps.push_back({u"level", [] { RestOn(u"_save"); }});
            m_steps.push_back({u"editor", [] {
                                   Line("tip level " + ShownTip());
                                   Shot("editor_tooltip")();
                               }});
            Edit(u"level", kLevel, {u"item", u"food"});
            MoveTheTree();
        } else {
            m_steps.push_back({u"main", [] { Line(Holdings(kGarden)); }});
            m_steps.push_back({u"main", [] { Click(u"main", u"btStart"); }});
            m_steps.push_back({u"map", [] { Line(Holdings(kMap)); }});
            m_steps.push_back({u"map", [] { Click(u"map", u"play"); }});
            m_steps.push_back({u"start", [] { Click(u"start", u"close"); }});
            m_steps.push_back({u"level", [] {
                                   Line(Holdings(kLevel));
                                   Line(TreeLine());
                                   Shot("level_restart")();
                               }});
        }
        m_steps.push_back({u"level", [] { Key("Escape"); }}); // the editor's Escape: the pause window
        m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
    }

private:
    // The level's tree: the tool dropped, a press on the tree while its layer is locked, the
    // pick locks opened with F and layer 4 unlocked, the tree dragged and saved.
    void MoveTheTree() {
        m_steps.push_back({u"editor", [] {
                               ClickAt(kPlaceX, kPlaceY, 3); // the right button: the tool dropped
                               Line("before " + TreeLine());
                           }});
        m_steps.push_back({u"editor", [] { ClickOn(FirstTree()); }});
        m_steps.push_back({u"editor", [] {
                               Line("locked level " + SelectionText());
                               ClickOn(FirstOf(OBJ_BUILD, u"house00"));
                           }});
        m_steps.push_back({u"editor", [] {
                               Line("open level " + SelectionText());
                               Key("F");
                           }});
        m_steps.push_back({u"freeze", [] {
                               Line("tick level freeze " + Ticked(u"_freeze"));
                               Shot("editor_locks")();
                               Click(u"freeze", u"layer4");
                           }});
        m_steps.push_back({u"freeze", [] {
                               Shot("editor_locks_unlocked")();
                               Key("F");
                           }});
        m_steps.push_back({u"editor", [] {
                               const vec2 from = MiddleOf(FirstTree());
                               DragFromTo(from, from + vec2{40.0f, -30.0f});
                           }});
        m_steps.push_back({u"editor", [] {
                               Line("picked level " + SelectionText());
                               Line("moved " + TreeLine());
                               Shot("editor_moved")();
                               SaveWithCtrlS();
                           }});
        m_steps.push_back({u"editor", [] { AnswerSave("tree"); }});
    }

    // The steps over one scene: the entries pressed in turn, a press on free ground, Ctrl+S,
    // the report's lines and the screenshot of the scene in editor mode.
    void Edit(const char16_t* window, const Placed& p, std::vector<const char16_t*> entries) {
        m_steps.push_back({window, [p] { Line(std::string("before ") + Holdings(p)); }});
        for (const char16_t* entry : entries)
            m_steps.push_back({u"editor", [entry] { ClickEntry(u"second", entry); }});
        m_steps.push_back({u"editor", [] { ClickAt(kPlaceX, kPlaceY); }});
        m_steps.push_back({u"editor", [] { SaveWithCtrlS(); }});
        m_steps.push_back({u"editor", [p] {
                               Shot(std::string(p.scene) + "_save_question")();
                               AnswerSave(p.scene);
                           }});
        // The info display on with D: its command ticked, the selection's overlay drawn.
        m_steps.push_back({u"editor", [p] {
                               Line(std::string("tick ") + p.scene + " off " + Ticked(u"_info"));
                               Key("D");
                           }});
        m_steps.push_back({u"editor", [p] {
                               Line(Holdings(p));
                               Line(std::string("tick ") + p.scene + " on " + Ticked(u"_info"));
                               Shot(std::string(p.scene) + "_editor")();
                           }});
    }
};

} // namespace

int main() {
    return RunDriver(
        []() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<EditorDriverWF>(); },
        InstallGameScenes);
}
