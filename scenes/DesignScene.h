#pragma once
// cDesignScene: a linked scene drawn whole in the 1024 x 768 design screen and stepped either as
// the game or, in editor mode, by its editor: the map of levels and the garden.

#include "scenes/LinkedScene.h"

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"

template <typename Link> class cDesignScene : public cLinkedScene<Link> {
public:
    // className: the sender of the scene's log lines.
    cDesignScene(const cString& name, const char16_t* className)
        : cLinkedScene<Link>(name), m_className(className) {}
    // Subclasses clear before they go; a scene that did not is named in the log.
    ~cDesignScene() override {
        if (!this->m_safeDeleted.empty())
            Log(eLogColor::Warning, m_className,
                u"List of Safe Delete Objects is not empty. Clear method not called!");
    }

    // The widescreen bars, the scene (the editor's view in editor mode) and the windows.
    void Render() override {
        this->RenderDesignScreen([this] { DrawGame(); });
    }
    // One fixed step of the game, or of the editor in editor mode.
    void Tick() override { this->IsEditorMode() ? this->TickEditor() : TickGame(); }
    // Every event goes to the editor in editor mode, else to the game's handling; none is
    // consumed.
    int OnEvent(int kind, int value) override {
        this->IsEditorMode() ? this->OnEventEditor(kind, value) : OnEventGame(kind, value);
        return 0;
    }

protected:
    virtual void DrawGame() = 0;
    virtual void TickGame() = 0;
    virtual void OnEventGame(int kind, int value) = 0;
    // Empties the scene, then reads the scene file (version u32, next object id u32, the
    // records, cBaseWidget::LoadObjectRecords logging from sender); false, the scene empty, when
    // the file cannot be read or is larger than the data files' bound (refused by name).
    bool ReadSceneFile(const cPath& file, const char16_t* sender) {
        static_cast<cBaseWidget&>(*this).Clear(); // the scene's own, through either base
        cBitStream stream;
        if (cDataManager::ReadBinaryFile(file, &stream, cDataManager::kMaxSceneFileBytes) != 0)
            return false;
        const int32_t version = stream.ReadInt();
        this->m_nextId = stream.ReadInt();
        this->LoadObjectRecords(stream, version, sender);
        return true;
    }

private:
    const char16_t* m_className;
};
