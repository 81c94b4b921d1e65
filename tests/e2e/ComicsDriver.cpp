// The program with a driver for the comics: the game as the real program builds it, plus the
// invisible window "dump" whose function plays the session through injected input and saves
// screenshots.
//
// QM_DRIVER_PHASE 1: name the profile, main menu "Play" -> the intro: shots of its first picture
// and of the storm, "next", a shot of its last, "next" -> the map (report "intro"); then the
// finale as the last level's first win enters it: a shot of its first picture, a press on the
// picture, a shot of its last, "next" -> the map (report "finale"); quit. 2: restart: "Play"
// goes straight to the map (report "restart").
// QM_DRIVER_OUT: the folder for the screenshots (PNG), the log and the report.

#include "scenes/ComicsWidget.h"
#include "scenes/GameScenes.h"

#include "game/Garden.h"
#include "game/Player.h"

#include "tests/e2e/DriverSupport.h"

#include <fstream>
#include <string>

namespace {

cComicsWidget* Comics() {
    cGarden* g = cGarden::Get();
    return g ? dynamic_cast<cComicsWidget*>(g->GetScenes().comics) : nullptr;
}

std::string g_report;

void Record(const std::string& what) {
    cGarden* g = cGarden::Get();
    const cComicsWidget* c = Comics();
    const cComicsWidget::Comic* comic = c ? c->GetCurrentComic() : nullptr;
    g_report += what + "=" + (comic ? Utf8(comic->name) : std::string("none")) + " step " +
                (comic ? (comic->step < 100 ? std::string("opening") : std::to_string(comic->step)) + "/" +
                             std::to_string(comic->stepCount)
                       : "-") +
                " texts " + (comic ? std::to_string(comic->texts.size()) : "-") + " focus " +
                Utf8(cGame::Get()->GetFocusName()) + " pending " +
                std::to_string(g && g->GetCurrentPlayer() ? g->GetCurrentPlayer()->introPending : -1) + "\n";
    std::ofstream(g_out + "/report.txt") << g_report;
}

bool AtStep(int32_t step) {
    const cComicsWidget* c = Comics();
    return c && c->GetCurrentComic() && c->GetCurrentComic()->step >= step;
}

bool AtLastStep() {
    const cComicsWidget* c = Comics();
    return c && c->GetCurrentComic() && c->GetCurrentComic()->step + 1 == c->GetCurrentComic()->stepCount;
}

// The comic on screen: its first picture once the first caption shows, a picture from its middle
// when one is asked for, "next", its last picture.
// With onPicture the first press lands on the picture, not on "next".
std::vector<Step> Play(const std::string& name, int32_t middle = 0, bool onPicture = false) {
    std::vector<Step> steps = {{u"comics", [] {}, [] { return AtStep(45); }}, {u"comics", [name] {
                                                                                   Shot(name + "_first")();
                                                                                   Record(name + "_first");
                                                                               }}};
    if (middle > 0) {
        steps.push_back({u"comics", [] {}, [middle] { return AtStep(middle); }});
        steps.push_back({u"comics", Shot(name + "_middle")});
    }
    steps.push_back({u"comics",
                     [onPicture] {
                         if (onPicture)
                             ClickAt(512, 400);
                         else
                             Click(u"comics", u"next");
                     },
                     AtLastStep});
    steps.push_back({u"comics", [] {}, [] { return true; }});
    steps.push_back({u"comics", [name] {
                         Shot(name + "_last")();
                         Record(name + "_last");
                         Click(u"comics", u"next");
                     }});
    return steps;
}

class ComicsDriverWF : public StepDriverWF {
public:
    ComicsDriverWF() {
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new", [] { TypeProfileName("Ann"); }},
                {u"main", [] { Click(u"main", u"btStart"); }},
            };
            for (const Step& s : Play("intro0", 330))
                m_steps.push_back(s);
            m_steps.push_back({u"map", [] {
                                   Record("intro");
                                   // As the finish window does after the last level's first win.
                                   cGarden::Get()->SwitchScene(cString(u"comics"), cString(u"level"));
                               }});
            for (const Step& s : Play("finish0", 0, true))
                m_steps.push_back(s);
            m_steps.push_back({u"map", [] {
                                   Record("finale");
                                   ShowEscape();
                               }});
            m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
        } else {
            m_steps = {
                {u"main", [] { Click(u"main", u"btStart"); }},
                {u"map",
                 [] {
                     Record("restart");
                     ShowEscape();
                 }},
                {u"escape", [] { Click(u"escape", u"btExit"); }},
            };
        }
    }
};

} // namespace

int main() {
    return RunDriver(
        []() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<ComicsDriverWF>(); },
        InstallGameScenes);
}
