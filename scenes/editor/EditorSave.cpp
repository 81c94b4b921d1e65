// The editor's saves: the question before one, the level set or the scene file written whole
// or not at all, and a failure told in the log and a message box.

#include "scenes/AchieveWidget.h"
#include "scenes/LevelWidget.h"
#include "scenes/MapWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "app/MessageBoxLink.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/io/FileReplace.h"
#include "game/Garden.h"

namespace {

// The tag of the question, so that another box's answer is never taken for it.
constexpr const char16_t* kAskTag = u"editor_save_ask";

bool IsBoxShown() {
    const cGame* game = cGame::Get();
    return game != nullptr && game->gui && game->gui->IsWindowShown(cString(u"messagebox"));
}

} // namespace

void cSceneEditor::AskToSave() {
    cGarden* garden = cGarden::Get();
    if (garden == nullptr || garden->messageBox == nullptr) {
        Save();
        return;
    }
    if (m_saveAsked && IsBoxShown())
        return;
    const cString levelFolder = cPath(u"{StaticPath}\\level").GetFull();
    cString question;
    if (m_kind == eEditorScene::Level) {
        question = FormatString(GetLocaleText(cString(u"EditorSaveLevels")).c_str(),
                                static_cast<int32_t>(garden->GetLevelCount()), levelFolder);
    } else {
        const cPath file =
            cPath::Join(cPath(levelFolder), m_kind == eEditorScene::Map ? u"map.lvx" : u"achieve.lvx");
        question = FormatString(GetLocaleText(cString(u"EditorSaveScene")).c_str(), file.GetFull());
    }
    garden->ShowMessageBox(eMessageIcon::Question, eMessageButtons::YesNo, question, cString(kAskTag));
    m_saveAsked = true;
}

// The game object hears the box close, the editor does not: the scene steps again only once
// the box is gone (it holds the modal counter), so the first step after it reads the answer.
void cSceneEditor::TakeSaveAnswer() {
    if (!m_saveAsked || IsBoxShown())
        return;
    m_saveAsked = false;
    const cGarden* garden = cGarden::Get();
    const cMessageBoxLink* box = garden ? garden->messageBox : nullptr;
    if (box != nullptr && box->GetTag() == kAskTag && box->GetResult() == 0)
        Save();
}

bool cSceneEditor::Save() {
    if (m_kind == eEditorScene::Map)
        return static_cast<cMapWidget&>(m_scene).SaveLevel();
    if (m_kind == eEditorScene::Garden)
        return static_cast<cAchieveWidget&>(m_scene).SaveLevel();
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return false;
    // Without a buffer the level would not be stored, and an empty set "saved".
    if (garden->GetLevelCount() == 0) {
        ReportSaveFailure(u"cSceneEditor::Save", cString(u"the level has no level buffer"));
        return false;
    }
    garden->StoreLevel();
    if (garden->SaveLevels())
        return true;
    ReportSaveFailure(u"cSceneEditor::Save", cString(u"the level files"));
    return false;
}

void ReportSaveFailure(const char16_t* sender, const cString& what) {
    const cString text = FormatString(u"Not saved: %s. The old files are kept.", what);
    Log(eLogColor::Warning, sender, u"%s", text);
    if (cGarden* garden = cGarden::Get())
        garden->ShowMessageBox(eMessageIcon::Error, eMessageButtons::Ok, text, cString(u"editor_save"));
}

bool WriteSceneFile(const cBaseWidget& scene, int32_t version, const cPath& file, const char16_t* sender) {
    cBitStream stream;
    stream.WriteInt(version);
    stream.WriteInt(scene.GetNextObjectId());
    for (int l = 0; l < kObjectLayers; ++l) {
        for (const cObject* o : scene.GetLayer(l)) {
            stream.WriteInt(static_cast<int32_t>(o->GetTypeMask()));
            o->Save(stream);
        }
    }
    if (ReplaceFile(file, stream.Data(), stream.SizeBytes()) == 0)
        return true;
    ReportSaveFailure(sender, file.GetFull());
    return false;
}
