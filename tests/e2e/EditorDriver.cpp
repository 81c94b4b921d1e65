// The program with a driver for the level editor: the game as the real program builds it, with
// "{StaticPath}/conf/autoexec.lua" turning the editor mode on in the level, the map and the
// garden (the test writes it), plus the invisible window "dump" whose function plays the session
// through injected input.
//
// QM_DRIVER_PHASE 1: name the profile; in the garden behind the main menu, in the map and in
// the first level, take an entry of the editor's palette with the pointer, press on free ground
// to place it, save with Ctrl+S and shoot the scene; then quit from the pause window.
// 2: restart and walk the same road, writing what each scene holds of the placed kinds.
// report.txt: per scene "<scene> <count> <x>,<y>": how many objects of the placed kind it holds
// and where the newest stands (design units), "before" lines with the counts before placing.

#include "game/GameControls.h"
#include "scenes/BaseWidget.h"
#include "scenes/GameScenes.h"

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

// A press on the entry of that name in the editor's list; false when the list lacks it.
bool ClickEntry(const char16_t* list, const char16_t* name) {
    auto* toolbar = dynamic_cast<cEditorToolbarCtrl*>(Ctrl(u"editor", list));
    for (uint32_t i = 0; toolbar != nullptr && i < toolbar->GetCount(); ++i) {
        const auto* entry = dynamic_cast<const cEditorToolbarItemCtrl*>(toolbar->GetItem(i));
        if (entry != nullptr && entry->itemName == name) {
            const oxa::Rect r = entry->GetRect();
            ClickAt(r.x + r.w / 2, r.y + r.h / 2);
            return true;
        }
    }
    Note("no entry " + Utf8(cString(name)) + " FAILED");
    return false;
}

// Control is let go a few updates later, as a hand would: the held state follows the keyboard
// as its events are read, before the S before it reaches the scene.
// Whether the command entry of that name wears the tick (its yellow frame) on the last
// presented frame: "1" or "0", "?" without the entry or the frame.
std::string Ticked(const char16_t* command) {
    auto* toolbar = dynamic_cast<cEditorToolbarCtrl*>(Ctrl(u"editor", u"first"));
    for (uint32_t i = 0; toolbar != nullptr && i < toolbar->GetCount(); ++i) {
        const auto* entry = dynamic_cast<const cEditorToolbarItemCtrl*>(toolbar->GetItem(i));
        if (entry == nullptr || !(entry->itemName == command))
            continue;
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
    return "?";
}

void SaveWithCtrlS() {
    Win32TestPushKey("Left Ctrl", true);
    Key("S");
    g_later.emplace_back(3, [] { Win32TestPushKey("Left Ctrl", false); });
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
            // The level: food from the category "item".
            Edit(u"level", kLevel, {u"item", u"food"});
        } else {
            m_steps.push_back({u"main", [] { Line(Holdings(kGarden)); }});
            m_steps.push_back({u"main", [] { Click(u"main", u"btStart"); }});
            m_steps.push_back({u"map", [] { Line(Holdings(kMap)); }});
            m_steps.push_back({u"map", [] { Click(u"map", u"play"); }});
            m_steps.push_back({u"start", [] { Click(u"start", u"close"); }});
            m_steps.push_back({u"level", [] {
                                   Line(Holdings(kLevel));
                                   Shot("level_restart")();
                               }});
        }
        m_steps.push_back({u"level", [] { Key("Escape"); }}); // the editor's Escape: the pause window
        m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
    }

private:
    // The steps over one scene: the entries pressed in turn, a press on free ground, Ctrl+S,
    // the report's lines and the screenshot of the scene in editor mode.
    void Edit(const char16_t* window, const Placed& p, std::vector<const char16_t*> entries) {
        m_steps.push_back({window, [p] { Line(std::string("before ") + Holdings(p)); }});
        for (const char16_t* entry : entries)
            m_steps.push_back({u"editor", [entry] { ClickEntry(u"second", entry); }});
        m_steps.push_back({u"editor", [] { ClickAt(kPlaceX, kPlaceY); }});
        m_steps.push_back({u"editor", [] { SaveWithCtrlS(); }});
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
