// Every window of our data folder in both of its locales, as the program builds them: the game
// object's start-up over build/data builds the windows from their scripts, each locale's script
// fills the table and its fonts lay the texts out. A text must fit the control that holds it and
// keep clear of the controls beside it; every text key that the code or a window asks for must
// be in each locale.

#include "game/Garden.h"
#include "game/LevelGoals.h"
#include "game/TrainWF.h"

#include "engine/base/Locale.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

#include "tests/game/DataWindows.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LessonKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Room a text keeps from the edges of a button, and from any control beside it.
constexpr float kButtonPadding = 8.0f;
constexpr float kClearance = 16.0f;

const char* const kLocales[] = {"en", "ru"};

std::string Utf8(const cString& text) {
    return text.ToUtf8();
}

cString Wide(const std::string& ascii) {
    return cString(std::u16string(ascii.begin(), ascii.end()).c_str());
}

class WindowTexts : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseBuiltData("conf/locale_ru.lua");
        if (HasFatalFailure())
            return;
    }

    // Only the chosen locale's texts: switching would otherwise keep the other's.
    void UseLocale(const char* locale) {
        ClearLocaleTable();
        game->SetLocale(Wide(locale));
        ASSERT_EQ(Narrow(game->localeName), locale);
    }
};

struct Placed {
    std::string what;
    oxa::Rect text; // where the text is drawn
};

bool Within(const oxa::Rect& inner, const oxa::Rect& outer, float inset) {
    // Text rectangles start on whole units: half a unit either way is the layout's rounding.
    const float slack = 0.5f;
    return inner.x >= outer.x + inset - slack && inner.x + inner.w <= outer.x + outer.w - inset + slack &&
           inner.y >= outer.y - slack && inner.y + inner.h <= outer.y + outer.h + slack;
}

// Horizontal room between two rectangles that share a row; negative when they overlap.
bool ShareRow(const oxa::Rect& a, const oxa::Rect& b) {
    return a.y < b.y + b.h && b.y < a.y + a.h;
}
float Gap(const oxa::Rect& a, const oxa::Rect& b) {
    return std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
}

std::string Describe(const oxa::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
           std::to_string(static_cast<int>(r.w)) + " x " + std::to_string(static_cast<int>(r.h)) + ")";
}

// The checks of one window in the current locale.
void CheckWindow(const oxa::cWindow& window, const std::string& locale) {
    const std::string where = locale + " " + Narrow(window.GetName()) + ".";
    std::vector<Placed> texts;
    std::vector<Placed> controls; // what a text keeps clear of
    for (const auto& owned : window.GetControls()) {
        const oxa::cCtrl* c = owned.get();
        const std::string name = where + Narrow(c->GetName());
        if (const auto* b = dynamic_cast<const oxa::cButtonSysCtrl*>(c)) {
            const oxa::cLabelCtrl& caption = b->GetCaption();
            if (!caption.GetText().IsEmpty()) {
                EXPECT_TRUE(Within(caption.GetTextRect(), b->GetRect(), kButtonPadding))
                    << name << ": \"" << Utf8(caption.GetText()) << "\" " << Describe(caption.GetTextRect())
                    << " overflows its button " << Describe(b->GetRect());
            }
            controls.push_back({name, b->GetRect()});
        } else if (const auto* box = dynamic_cast<const oxa::cCheckBoxSysCtrl*>(c)) {
            // The caption runs right of the box without a rectangle of its own to fill: it only
            // keeps clear of the other controls.
            const oxa::cLabelCtrl& caption = box->GetCaption();
            if (!caption.GetText().IsEmpty())
                texts.push_back({name, caption.GetTextRect()});
            controls.push_back({name, box->GetBox().GetRect()});
        } else if (const auto* slider = dynamic_cast<const oxa::cSliderCtrl*>(c)) {
            controls.push_back({name, slider->GetTrackRect()});
            controls.push_back({name + " knob", slider->GetThumbRect()});
        } else if (dynamic_cast<const oxa::cEditCtrl*>(c) || dynamic_cast<const oxa::cListSysCtrl*>(c)) {
            controls.push_back({name, c->GetRect()});
        } else if (typeid(*c) == typeid(oxa::cLabelCtrl) || typeid(*c) == typeid(oxa::cLinkSysCtrl)) {
            // Text boxes wrap inside their rectangle and are left out.
            const auto* label = static_cast<const oxa::cLabelCtrl*>(c);
            if (label->GetText().IsEmpty())
                continue;
            oxa::Rect room = label->GetRect();
            EXPECT_TRUE(Within(label->GetTextRect(), room, 0))
                << name << ": \"" << Utf8(label->GetText()) << "\" " << Describe(label->GetTextRect())
                << " overflows its rectangle " << Describe(room);
            texts.push_back({name, label->GetTextRect()});
        }
    }
    for (const Placed& t : texts) {
        for (const Placed& placed : controls) {
            // A check box's own caption sits beside its box by design.
            if (t.what.rfind(placed.what, 0) == 0 || !ShareRow(t.text, placed.text))
                continue;
            EXPECT_GE(Gap(t.text, placed.text), kClearance)
                << t.what << " " << Describe(t.text) << " comes too near " << placed.what << " "
                << Describe(placed.text);
        }
    }
}

TEST_F(WindowTexts, EveryTextFitsItsControlAndKeepsClearOfItsNeighboursInBothLocales) {
    cGarden garden;
    BuildDataWindows(garden);
    size_t windows = 0;
    for (const char* locale : kLocales) {
        UseLocale(locale);
        for (oxa::cWindow* w = game->gui->FirstWindow(); w != nullptr; w = game->gui->NextWindow(w)) {
            CheckWindow(*w, locale);
            ++windows;
        }
    }
    EXPECT_GT(windows, 2 * 10u) << "the game's windows were not built";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's own C++ files, wherever its folders move: everything but the tests, the tools
// and the build folders.
std::vector<fs::path> ProgramSources(const fs::path& source) {
    static const std::set<std::string> skipped = {"tests",   "tools", "bench",  "fuzz",
                                                  "content", "cmake", "scripts"};
    std::vector<fs::path> files;
    for (const auto& top : fs::directory_iterator(source)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0 || skipped.count(name))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path()))
            if (e.path().extension() == ".cpp" || e.path().extension() == ".h")
                files.push_back(e.path());
    }
    return files;
}

// The keys that the program's sources ask the locale table for: the lookup calls with a literal
// key, the files' one-line wrappers of them, the hint's key calls, and the keys a statement picks
// into a variable named key.
std::set<std::string> KeysOfTheCode(const fs::path& source) {
    static const std::regex calls(
        R"re((?:GetLocaleText\(cString\(|\bText\(|ShowHintKey\([^,;]*,\s*|ShowKey\(cString\()u"([^"]+)")re");
    static const std::regex picked(R"re(char16_t\*\s+key\s*=([^;]+);)re");
    static const std::regex literal(R"re(u"([^"]+)")re");
    std::set<std::string> keys;
    for (const fs::path& file : ProgramSources(source)) {
        const std::string text = ReadText(file);
        for (std::sregex_iterator it(text.begin(), text.end(), calls), end; it != end; ++it)
            keys.insert((*it)[1].str());
        for (std::sregex_iterator it(text.begin(), text.end(), picked), end; it != end; ++it) {
            const std::string statement = (*it)[1].str();
            for (std::sregex_iterator k(statement.begin(), statement.end(), literal); k != end; ++k)
                keys.insert((*k)[1].str());
        }
    }
    return keys;
}

struct GoalRow {
    std::string key;
    int32_t required = 0;
};

// The goals of the level rule table: key, kind name, type mask, required count, goal kind.
std::vector<GoalRow> GoalsOfTheRules(const fs::path& source) {
    static const std::regex goal(
        R"re(\{u"([A-Za-z0-9]+_[0-9]+)", u"[^"]*", 0x[0-9A-Fa-f]+, ([0-9]+), [0-9]+\})re");
    std::vector<GoalRow> rows;
    for (const fs::path& file : ProgramSources(source)) {
        if (file.filename() != "LevelRules.cpp")
            continue;
        const std::string text = ReadText(file);
        for (std::sregex_iterator it(text.begin(), text.end(), goal), end; it != end; ++it)
            rows.push_back({(*it)[1].str(), std::stoi((*it)[2].str())});
    }
    return rows;
}

// The level panel sizes itself to one line per goal: every goal of the rules, open with its
// whole count still to do and met, must stay on one line of the panel's text box.
TEST_F(WindowTexts, EveryGoalFitsOnOneLineOfTheLevelPanelInBothLocales) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<GoalRow> goals = GoalsOfTheRules(source);
    ASSERT_GT(goals.size(), 20u) << "the rule table's goals were not found";
    cGarden garden;
    BuildDataWindows(garden);
    oxa::cWindow* level = game->gui->FindWindow(cString(u"level"));
    ASSERT_NE(level, nullptr);
    oxa::cTextBoxSysCtrl* task = nullptr;
    for (const auto& c : level->GetControls())
        if (c->GetName() == u"task")
            task = dynamic_cast<oxa::cTextBoxSysCtrl*>(c.get());
    ASSERT_NE(task, nullptr);
    for (const char* locale : kLocales) {
        UseLocale(locale);
        for (const GoalRow& row : goals) {
            for (const bool met : {false, true}) {
                LevelGoalList list;
                AddGoal(0x2, list, Wide(row.key), cString(u"kind"), row.required, eGoalKind::Any);
                list[0].done = met ? row.required : 0;
                cString line;
                FormatGoal(list, line, 0, true);
                task->SetText(line + u"\n", 0);
                EXPECT_EQ(task->GetLines().size(), 2u) // the line and the empty one after its break
                    << locale << " " << row.key << ": \"" << Utf8(line) << "\" wraps in the level panel";
            }
        }
    }
}

TEST_F(WindowTexts, EveryKeyTheCodeAndTheWindowsAskForIsInBothLocales) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::set<std::string> code = KeysOfTheCode(source);
    for (const GoalRow& row : GoalsOfTheRules(source))
        code.insert(row.key);
    // Keys the code is known to ask for, so that a pattern that stopped matching shows here.
    for (const char* known : {"FreeWorker", "NeedDynamite", "ClearPathToBarrier", "TaskDone", "finishScore",
                              "ConfirmExitGame", "AlertMeteors"})
        EXPECT_TRUE(code.count(known)) << "the source scan missed " << known;

    cGarden garden;
    BuildDataWindows(garden);
    for (const char* locale : kLocales) {
        UseLocale(locale);
        for (const std::string& key : code)
            EXPECT_TRUE(HasLocaleText(Wide(key)))
                << "locale_" << locale << ".lua lacks \"" << key << "\", which the code asks for";
        size_t windowKeys = 0;
        for (oxa::cWindow* w = game->gui->FirstWindow(); w != nullptr; w = game->gui->NextWindow(w)) {
            for (const auto& c : w->GetControls()) {
                const cString key = c->GetTextKey();
                if (key.IsEmpty() || key[0] != u'[')
                    continue;
                ++windowKeys;
                EXPECT_TRUE(HasLocaleText(key))
                    << "locale_" << locale << ".lua lacks \"" << Narrow(key) << "\", the text of "
                    << Narrow(w->GetName()) << "." << Narrow(c->GetName());
            }
        }
        EXPECT_GT(windowKeys, 20u) << "the windows' controls carry no text keys";
    }
}

} // namespace

// The lesson balloon as its script lays it out: every lesson's text, with the line that asks for
// a click, fits its frame in both locales; the frame keeps clear of the panel's controls and of
// the arrow a lesson draws at the wood, the time bar and the goals (the goals' panel at its
// largest, three goals).
TEST_F(WindowTexts, TheLessonBalloonHoldsEveryLessonAndKeepsClearOfThePanel) {
    cGarden garden;
    BuildDataWindows(garden);
    oxa::cWindow* train = game->gui->FindWindow(cString(u"train"));
    oxa::cWindow* level = game->gui->FindWindow(cString(u"level"));
    ASSERT_TRUE(train && level);
    auto* balloon = dynamic_cast<cTrainWF*>(train->GetWindowFunction());
    ASSERT_NE(balloon, nullptr);
    const auto find = [](oxa::cWindow* w, const char16_t* name) -> oxa::cCtrl* {
        for (const auto& c : w->GetControls())
            if (c->GetName() == name)
                return c.get();
        return nullptr;
    };
    oxa::cCtrl* frame = find(train, u"frame");
    auto* text = dynamic_cast<oxa::cTextBoxSysCtrl*>(find(train, u"text"));
    oxa::cCtrl* arrow = find(train, u"arrow");
    ASSERT_TRUE(frame && text && arrow);
    const oxa::Rect f = frame->GetRect();
    const auto overlaps = [&f](const oxa::Rect& r) {
        return f.x < r.x + r.w && r.x < f.x + f.w && f.y < r.y + r.h && r.y < f.y + f.h;
    };
    // The goals' panel as it hangs with three goals (its height set by the panel's rebuild).
    oxa::cCtrl* goals = find(level, u"task_frame00");
    ASSERT_NE(goals, nullptr);
    const oxa::Rect g = goals->GetRect();
    goals->SetRect(g.x, 768.0f - 120.0f + 3.0f, g.w, 120.0f, 0);
    for (const char16_t* name :
         {u"food", u"wood", u"gold", u"gas", u"minute", u"time", u"task_frame00", u"menu"}) {
        oxa::cCtrl* c = find(level, name);
        ASSERT_NE(c, nullptr) << Narrow(cString(name));
        EXPECT_FALSE(overlaps(c->GetRect())) << "the balloon " << Describe(f) << " covers "
                                             << Narrow(cString(name)) << " " << Describe(c->GetRect());
    }
    // The arrow as a lesson points it at the control (its centre, half its height away).
    for (const char16_t* name : {u"wood", u"time", u"task_frame00"}) {
        const oxa::Rect r = find(level, name)->GetRect();
        balloon->ShowAt(cString(u"x"), r.x + r.w / 2, r.y + r.h / 2, r.h / 2, false, 0x21);
        // A mirrored arrow has a negative size: it spans back from its corner.
        const oxa::Rect m = arrow->GetRect();
        const oxa::Rect a{std::min(m.x, m.x + m.w), std::min(m.y, m.y + m.h), std::fabs(m.w), std::fabs(m.h)};
        EXPECT_FALSE(overlaps(a)) << "the balloon covers the arrow at " << Narrow(cString(name)) << " "
                                  << Describe(a);
    }
    const oxa::Rect room = text->GetRect();
    for (const char* locale : kLocales) {
        UseLocale(locale);
        for (const char16_t* key : kLessonKeys) {
            balloon->ShowAt(GetLocaleText(cString(key)), 500, 400, 10, true, 0x21);
            ASSERT_FALSE(text->GetLines().empty()) << locale << " " << Narrow(cString(key));
            for (const oxa::Rect& line : text->GetLineRects())
                EXPECT_TRUE(Within(line, room, 0))
                    << locale << " " << Narrow(cString(key)) << ": a line " << Describe(line)
                    << " outside the balloon's text " << Describe(room);
            EXPECT_TRUE(Within(room, f, 0));
        }
    }
}
