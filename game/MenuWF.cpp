/*
 * Turns the clicks, keys and other events of the menu windows into scene switches, profile changes
 * and the opening of the next window. A click carries the index of its control in lparam, and the
 * handlers tell controls apart by name; several keys are turned into clicks so that both run the
 * same branch. Events that a handler does not end with its own return go on to the base class, as
 * do all events while the window function is disabled. Profiles, scenes and the message box are
 * reached through cGarden, whose pointer may be null and is tested before use.
 * InstallMenuWindowFunctions ties the classes to their window names.
 */
#include "game/MenuWF.h"

#include "game/Garden.h"
#include "game/LevelPanel.h"
#include "game/Player.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

#include <windows.h>

#include <algorithm>

namespace {

const cString& Text(const char16_t* key) {
    return GetLocaleText(cString(key));
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Moves a to the first character that is not blank and b to just past the last one, then copies
// what lies between. For "  Ann " a stops at 2 and b at 5, which leaves the three characters
// "Ann"; blanks inside the text stay. In a text of blanks alone a runs up to b and the result is
// empty.
cString Trimmed(const cString& text) {
    size_t a = 0, b = text.Length();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return cString(std::u16string(text.c_str() + a, b - a).c_str());
}

// A null control or one of another type fails both casts and yields an empty text, so the caller
// needs no null check of its own.
cString CtrlText(oxa::cCtrl* ctrl) {
    if (auto* edit = dynamic_cast<oxa::cEditCtrl*>(ctrl))
        return edit->GetText();
    if (auto* label = dynamic_cast<oxa::cLabelCtrl*>(ctrl))
        return label->GetText();
    return cString();
}

// Characters a profile name may not hold (they are consumed before the edit box sees them).
constexpr char16_t kRefused[] = u"_!$\u02C6%'()[],.?+-*/:\u2026";

} // namespace

// --- main menu ----------------------------------------------------------------------------

int32_t cMainGDWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (!IsEnabled())
        return cMainWF::OnEvent(window, code, wparam, lparam);
    cGarden* garden = cGarden::Get();
    if (code == evClick) {
        if (IsCtrl(window, lparam, u"btStart")) {
            if (garden) {
                cPlayer* player = garden->GetCurrentPlayer();
                // A new player sees the intro comic first.
                const bool intro = player && player->introPending;
                garden->SwitchScene(cString(intro ? u"comics" : u"map"), cString(u"menu"));
            }
        } else if (IsCtrl(window, lparam, u"btExit")) {
            // Only a question: Yes quits through the message box's answer.
            if (garden)
                garden->ShowMessageBox(eMessageIcon::Question, eMessageButtons::YesNo,
                                       Text(u"ConfirmExitGame"), cString(u"exit_game"));
            // Leaves through cBaseWF, because cMainWF would put its own question for the same
            // click.
            return cBaseWF::OnEvent(window, code, wparam, lparam);
        } else if (IsCtrl(window, lparam, u"btComics")) {
            ShowMenuWindow(u"credits", eWindowMode::Menu);
        }
    } else if (code == evKeyDown) {
        // Enter and space send a click with the index of btStart back through the window's own
        // handler, so the choice between the comic and the map is made in one place. The key event
        // itself still goes on to cMainWF afterwards.
        if (wparam == 13 || wparam == 32) {
            if (window && window->GetWindowFunction())
                window->GetWindowFunction()->OnEvent(window, evClick, 0,
                                                     oxa::IndexOfCtrl(window, cString(u"btStart")));
        } else if (wparam == VK_ESCAPE) {
            ClickCtrl(window, cString(u"btExit"));
            return cBaseWF::OnEvent(window, code, wparam, lparam); // cMainWF would ask twice
        }
    }
    return cMainWF::OnEvent(window, code, wparam, lparam);
}

// --- pause window -------------------------------------------------------------------------

int32_t cEscapeGDWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        cGame* game = cGame::Get();
        cGarden* garden = cGarden::Get();
        if (code == evShown) {
            // Raises the counter from 0 alone: when it already stands at 1, a second hold would
            // outlast the single -1 that each button below gives back. From 0 it goes to 1, and
            // btResume returns it to 0.
            if (game && game->modalCounter == 0)
                game->modalCounter = 1; // the level freezes
        } else if (code == evClick && IsCtrl(window, lparam, u"btResume")) {
            ChangeModalCounter(-1);
            RequestClose(window);
            ShowMenuWindow(u"level", eWindowMode::Over);
        } else if (code == evClick && IsCtrl(window, lparam, u"btRestart")) {
            // The hold is given back before the reload, so the level does not start again with the
            // pause still counted.
            ChangeModalCounter(-1);
            if (garden)
                garden->ReloadLevel();
            ShowMenuWindow(u"level", eWindowMode::Over);
            RequestClose(window);
            // After the reload, whose clear resets it: the restarted level does not wait for the
            // briefing again.
            if (cLevelPanelSource* level = GetLevelPanelSource())
                level->SetStartWindowClosed(true);
        } else if (code == evClick && IsCtrl(window, lparam, u"btEnd")) {
            // Unlike the two buttons above, this one neither closes the window nor opens "level";
            // the switch to the menu scene takes their place.
            ChangeModalCounter(-1);
            if (garden)
                garden->SwitchScene(cString(u"menu"), cString(u"level"));
        }
    }
    return cEscapeWF::OnEvent(window, code, wparam, lparam);
}

// --- options ------------------------------------------------------------------------------

int32_t cOptionsGDWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        cGarden* garden = cGarden::Get();
        cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
        auto* hints = dynamic_cast<oxa::cCheckBoxSysCtrl*>(GetCtrl(window, cString(u"cbHints")));
        // The check box and the player's flag are kept in step in two directions: showing the
        // window copies the flag into the box, and evCheckChanged below copies the box into the
        // flag. Without a current player neither happens.
        if (code == evShown && hints && player) {
            hints->SetCheck(player->hints);
        } else if (code == evClick && IsCtrl(window, lparam, u"btLanguage")) {
            // Passes the current window mode on, so that the language window opens the same way as
            // the options did. Returning 1 keeps the click from cOptionsWF.
            ShowMenuWindow(u"locale", MenuWindowMode());
            return 1;
        } else if (code == evClick && IsCtrl(window, lparam, u"btService")) {
            return 1;
        } else if (code == evCheckChanged && hints && IsCtrl(window, lparam, u"cbHints") && player) {
            // Changes the player in memory; the flag reaches player.dat when the profile is next
            // written, through cPlayer::WriteRecord.
            player->hints = wparam == 1;
        }
    }
    return cOptionsWF::OnEvent(window, code, wparam, lparam);
}

// --- language -----------------------------------------------------------------------------

int32_t cLocaleWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        if (code == evClick) {
            oxa::cCtrl* clicked = oxa::CtrlAt(window, lparam);
            // A click whose index gives no control, or one on btBack, changes no language but
            // still leads back to the options below.
            if (clicked && !(clicked->GetName() == u"btBack")) {
                if (cGame* game = cGame::Get())
                    game->SetLocale(clicked->GetName());
            }
            // In Over mode this window is asked to close before the options are shown again. The
            // mode is passed along unchanged, so going back does not turn an options window over a
            // level into a menu one.
            if (MenuWindowMode() == eWindowMode::Over)
                RequestClose(window);
            ShowMenuWindow(u"options", MenuWindowMode());
            return 1;
        }
        // Escape becomes a click on btBack and so takes the branch above, which returns to the
        // options without touching the locale.
        if (code == evKeyDown && wparam == VK_ESCAPE) {
            if (window && window->GetWindowFunction())
                window->GetWindowFunction()->OnEvent(window, evClick, 0,
                                                     oxa::IndexOfCtrl(window, cString(u"btBack")));
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// --- new profile --------------------------------------------------------------------------

int32_t cProfileAddWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        oxa::cCtrl* name = GetCtrl(window, cString(u"name"));
        const bool adds = GetCtrl(window, cString(u"cancel")) != nullptr; // "profile_add"
        cGarden* garden = cGarden::Get();
        switch (code) {
            case evShown:
                if (name && window) {
                    // The suggested name is put in when the window is shown. Activation below sets
                    // the focus and nothing else, so it does not overwrite what has been typed.
                    name->SetText(Text(u"Player"), 0);
                    window->SetFocus(name);
                }
                break;
            case evActivated:
                if (name && window)
                    window->SetFocus(name);
                break;
            case evKeyDown:
                if (wparam == VK_ESCAPE)
                    ClickCtrl(window, cString(u"cancel"));
                else if (wparam == 13)
                    ClickCtrl(window, cString(u"ok"));
                break;
            case evChar:
                // Returning 1 consumes the character. For '_' find gives 0, which differs from
                // npos, so it is refused; for 'a' it gives npos and the event goes on to cBaseWF.
                if (wparam != 0 && std::u16string_view(kRefused).find(static_cast<char16_t>(wparam)) !=
                                       std::u16string_view::npos)
                    return 1;
                break;
            case evClick:
                if (IsCtrl(window, lparam, u"ok")) {
                    // Trimmed before the checks, so a name made of spaces counts as empty and the
                    // duplicate search sees the same text that would be stored.
                    const cString text = Trimmed(CtrlText(name));
                    cString error;
                    // An empty error stands for an accepted name. The checks apply to both
                    // windows, before the code decides between adding and renaming.
                    if (text.IsEmpty())
                        error = Text(u"ErrorEmptyPlayerName");
                    else if (garden && garden->FindPlayer(text))
                        error = Text(u"ErrorPlayerExist");
                    if (!error.IsEmpty()) {
                        if (garden)
                            garden->ShowMessageBox(eMessageIcon::Error, eMessageButtons::Ok, error,
                                                   cString());
                    } else if (garden && adds) {
                        if (auto* player = dynamic_cast<cPlayer*>(garden->CreatePlayer(cString()))) {
                            // The name has to be set before ChangePlayer, which picks the player
                            // by that name. If no cPlayer could be created, nothing is added and
                            // the list is shown again all the same.
                            player->displayName = text;
                            garden->AddPlayer(player, true);
                            garden->ChangePlayer(text);
                        }
                        ShowMenuWindow(u"profile_select", eWindowMode::Menu);
                    } else if (garden) {
                        // Renames the current profile in place. Its folder is a separate field of
                        // cPlayer, so the files stay where they are.
                        if (cPlayer* player = garden->GetCurrentPlayer())
                            player->displayName = text;
                        ShowMenuWindow(u"main", eWindowMode::Menu);
                    }
                } else {
                    // A click on anything but ok leaves without storing the name: back to the list
                    // when adding, back to the main menu otherwise.
                    ShowMenuWindow(adds ? u"profile_select" : u"main", eWindowMode::Menu);
                }
                break;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// --- profile list -------------------------------------------------------------------------

int32_t cProfileSelectWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        auto* list = dynamic_cast<oxa::cListSysCtrl*>(GetCtrl(window, cString(u"lstProfile")));
        auto* slider = dynamic_cast<oxa::cSliderCtrl*>(GetCtrl(window, cString(u"slProfile")));
        cGarden* garden = cGarden::Get();
        // The row count doubles as the mark for "nothing selected". With 3 rows, 0 to 2 are real
        // selections and 3 or more is none; without a list both values are 0 and the test 0 < 0
        // fails. These values are read before the switch, so they do not follow changes made
        // inside a case.
        const uint32_t none = list ? list->GetCount() : 0;
        const uint32_t selected = list ? list->FindSelected(0) : 0;
        const bool hasSelection = list && selected < none;
        switch (code) {
            case evLoaded:
                if (!list || !slider)
                    return ReportError(window, cString(u"List or Slider not found"));
                break;
            case evActivated:
                // The list is rebuilt at each activation, which picks up profiles added or renamed
                // in the other windows. Rows follow the garden's order, and the clicks below rely
                // on row i being the player that PlayerAt(i) gives.
                if (list && slider && garden) {
                    list->Clear();
                    uint32_t i = 0;
                    // The garden keeps the position of this walk, as NextPlayer takes no argument;
                    // starting another walk inside the loop would disturb it.
                    for (cPlayerBase* p = garden->FirstPlayer(); p; p = garden->NextPlayer(), ++i) {
                        list->AddItem(i, p->GetDisplayName(), 0);
                        if (p == garden->GetCurrentPlayerBase()) {
                            list->SelectItem(i, true, false);
                            list->EnsureVisible(i);
                        }
                    }
                    // The slider runs opposite to the list: with 5 rows max is 4, first visible
                    // row 0 gives value 4 and row 3 gives 1. The test for an empty list avoids 0 -
                    // 1, which would wrap round to a huge unsigned number.
                    const float max = list->GetCount() > 0 ? static_cast<float>(list->GetCount() - 1) : 0.0f;
                    slider->SetRange(0, max);
                    slider->SetValue(max - static_cast<float>(list->GetFirstVisible()));
                    // With no profile to pick, the window goes straight on to adding one.
                    if (list->GetCount() == 0)
                        ClickCtrl(window, cString(u"btAdd"));
                }
                break;
            case evSliderChanged:
                if (list && slider && IsCtrl(window, lparam, u"slProfile")) {
                    // Undoes the reversal made when the list was filled: with max 4, position 4
                    // shows row 0 first and position 1 shows row 3. The clamp to 0 matters because
                    // a negative row would become a huge number in the cast.
                    const int32_t first = oxa::TruncToInt(slider->GetMax()) - wparam;
                    list->SetFirstVisible(static_cast<uint32_t>(std::max(first, 0)));
                }
                break;
            case evKeyDown:
                // Escape keeps the current player and works when a row is selected; Enter goes
                // through btOk, which makes the same test itself.
                if (wparam == VK_ESCAPE && hasSelection)
                    ShowMenuWindow(u"main", eWindowMode::Menu);
                else if (wparam == 13)
                    ClickCtrl(window, cString(u"btOk"));
                break;
            case evClick:
                if (IsCtrl(window, lparam, u"btAdd")) {
                    ShowMenuWindow(u"profile_add", eWindowMode::Menu);
                } else if (IsCtrl(window, lparam, u"btDelete") && list && garden && garden->messageBox) {
                    cMessageBoxLink& box = *garden->messageBox;
                    // The last profile cannot be deleted, so with fewer than two rows the box
                    // shows an error with one button and an empty tag, which carries no delete
                    // request.
                    if (list->GetCount() < 2) {
                        box.SetText(Text(u"ErrorOnePlayer"), Text(u"Error"));
                        box.SetButtons(Text(u"Ok"), cString());
                        box.SetImages(cString(u"icon_error"), cString(u"icon_head"));
                        box.SetTag(cString());
                        ShowMenuWindow(u"messagebox", eWindowMode::Menu);
                    } else if (hasSelection) {
                        cPlayerBase* p = garden->PlayerAt(selected);
                        const cString name = p ? p->GetDisplayName() : cString();
                        box.SetText(FormatString(Text(u"ConfirmDeletePlayer").c_str(), name),
                                    Text(u"Warning"));
                        box.SetButtons(Text(u"Yes"), Text(u"No"));
                        box.SetImages(cString(u"icon_warning"), cString(u"icon_head"));
                        // The tag carries the row through the question: row 2 gives "delete=2",
                        // and Yes comes back as kDeleteProfile with 2 in wparam. The row is
                        // therefore fixed when the question is asked.
                        box.SetTag(FormatString(u"delete=%i", static_cast<int32_t>(selected)));
                        ShowMenuWindow(u"messagebox", eWindowMode::Menu);
                    }
                } else if (IsCtrl(window, lparam, u"btOk") && hasSelection && garden) {
                    if (cPlayerBase* p = garden->PlayerAt(selected)) {
                        garden->ChangePlayer(p->GetDisplayName());
                        ShowMenuWindow(u"main", eWindowMode::Menu);
                    }
                }
                break;
            case kDeleteProfile: {
                // A row beyond the list, or the last profile, is never deleted.
                const uint32_t n = static_cast<uint32_t>(wparam);
                if (!list || !garden || wparam < 0 || n >= list->GetCount() || list->GetCount() < 2)
                    break;
                // Picks the neighbour that takes over: row 0 hands over to row 1, row 3 to row 2.
                // With at least two rows this is always a row of the list.
                const uint32_t s = n == 0 ? 1 : n - 1;
                cPlayerBase* keep = garden->PlayerAt(s);
                cPlayerBase* gone = garden->PlayerAt(n);
                if (!keep || !gone)
                    break;
                // The name is copied first, as gone must not be used once the player is deleted.
                // The neighbour becomes current before the deletion, so the current player is not
                // the one removed, and the row goes last, so that s and n stay valid until then.
                const cString goneName = gone->GetDisplayName();
                list->SelectItem(s, true, false);
                garden->ChangePlayer(keep->GetDisplayName());
                garden->DeletePlayer(goneName);
                list->RemoveItem(n);
                break;
            }
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// --- registration -------------------------------------------------------------------------

namespace {
// Gives each class a plain function with the same signature, which can be registered without
// creating a window function yet.
template <class T> std::unique_ptr<oxa::cWindowFunction> Make() {
    return std::make_unique<T>();
}
} // namespace

// The names have to match those given to ShowMenuWindow. "profile_add" and "profile_new" share a
// class, which tells them apart by the "cancel" control.
void InstallMenuWindowFunctions() {
    cGarden::SetWindowFunctionMaker(cString(u"messagebox"), Make<cMessageBoxWF>);
    cGarden::SetWindowFunctionMaker(cString(u"main"), Make<cMainGDWF>);
    cGarden::SetWindowFunctionMaker(cString(u"escape"), Make<cEscapeGDWF>);
    cGarden::SetWindowFunctionMaker(cString(u"options"), Make<cOptionsGDWF>);
    cGarden::SetWindowFunctionMaker(cString(u"locale"), Make<cLocaleWF>);
    cGarden::SetWindowFunctionMaker(cString(u"profile_add"), Make<cProfileAddWF>);
    cGarden::SetWindowFunctionMaker(cString(u"profile_new"), Make<cProfileAddWF>);
    cGarden::SetWindowFunctionMaker(cString(u"profile_select"), Make<cProfileSelectWF>);
}
