/*
 * Carries a scene's objects from creation through loading, reordering and removal to deletion, and
 * draws them layer by layer. A new object joins the last layer first, and reading its record may
 * then move it to its own. Moves go through ListOf, which refuses an object that has left play,
 * while removal is split between SafeDelete, which unlists and announces, and Clear, which frees.
 * Progress records find their objects by id and type bit, so the level's objects and ids must be
 * in place before LoadProgress runs.
 */
#include "scenes/BaseWidget.h"

#include "scenes/ObjectFactory.h"
#include "scenes/editor/SceneEditor.h"

#include "game/Garden.h"

#include "app/BaseWF.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/render/Render.h"
#include "engine/render/Texture.h"
#include "game/Garden.h"
#include "game/HintWF.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// ProgressFault refuses a stream of another version, whereas LoadProgress compares nothing and
// hands the stream's own version on to the objects.
constexpr int32_t kProgressVersion = 1;

// From the back: an object that a file's reader moves to its layer was just made at the end of
// layer 9, so a file of n objects loads in n steps, not n * n.
bool Contains(const std::vector<cObject*>& list, const cObject* object) {
    return std::find(list.rbegin(), list.rend(), object) != list.rend();
}

} // namespace

cBaseWidget::cBaseWidget(const cString& name) : oxa::cWidget(name) {}

cBaseWidget::~cBaseWidget() {
    m_editorState.reset();
}

// The watchers are told first, while every object is still allocated, so that they can let go of
// their pointers before the deletes below.
void cBaseWidget::Clear() {
    NoteLayerEdit();
    // By index: a watcher may be told while another registers.
    for (size_t i = 0; i < m_watchers.size(); ++i)
        m_watchers[i]->OnObjectsFreed();
    // The layers are emptied before the first delete, so a destructor that looks through them
    // meets no freed object. Objects safe-deleted earlier stand at the front of the list and are
    // deleted first.
    for (std::vector<cObject*>& layer : m_layers) {
        m_safeDeleted.insert(m_safeDeleted.end(), layer.begin(), layer.end());
        layer.clear();
    }
    // An object that came back into a layer after its safe delete sits on both lists; it is
    // deleted once.
    std::unordered_set<cObject*> deleted;
    for (cObject* object : m_safeDeleted) {
        if (deleted.insert(object).second)
            delete object;
    }
    m_safeDeleted.clear();
    m_nextId = 0;
    if (cGarden* garden = cGarden::Get())
        garden->GetParticleSystem().Clear();
}

// The memory has to outlive this call: UpdateLayers walks copies of the layers, so an object
// removed in the middle of a step, even by its own Update, is still passed to visit afterwards.
void cBaseWidget::SafeDelete(cObject* object) {
    if (object == nullptr)
        return;
    object->SetState(cObject::kStateNone);
    NoteLayerEdit();
    // Searches all the layers instead of trusting the object's own layer number, and removes
    // repeated entries as well.
    for (std::vector<cObject*>& layer : m_layers)
        layer.erase(std::remove(layer.begin(), layer.end(), object), layer.end());
    // Tested after the erase, so an object that found its way back into a layer leaves it again
    // without being listed or announced a second time.
    if (Contains(m_safeDeleted, object))
        return;
    // Listed before the watchers hear of it: a watcher that calls SafeDelete on the same object
    // again then ends at the test above instead of recursing.
    m_safeDeleted.push_back(object);
    for (size_t i = 0; i < m_watchers.size(); ++i)
        m_watchers[i]->OnObjectRemoved(object);
}

void cBaseWidget::AddRemovalWatcher(cRemovalWatcher* watcher) {
    if (watcher != nullptr && !std::count(m_watchers.begin(), m_watchers.end(), watcher))
        m_watchers.push_back(watcher);
}

void cBaseWidget::RemoveRemovalWatcher(cRemovalWatcher* watcher) {
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), watcher), m_watchers.end());
}

cObject* cBaseWidget::CreateObject(uint32_t typeMask) {
    cObject* object = MakeObject(typeMask, this);
    if (object != nullptr)
        AdoptObject(object);
    return object;
}

// ListOf searches the layer an object reports, so a new object must report layer 9 to be movable
// from here.
void cBaseWidget::AdoptObject(cObject* object) {
    m_layers[kObjectLayers - 1].push_back(object);
    NoteLayerEdit();
}

// The layer number alone does not prove that an object is in play, since SafeDelete takes it off
// the lists without setting a new number; hence the search of the list too.
std::vector<cObject*>* cBaseWidget::ListOf(cObject* object) {
    const int layer = object->GetLayer();
    if (layer < 0 || layer >= kObjectLayers)
        return nullptr;
    std::vector<cObject*>& list = m_layers[static_cast<size_t>(layer)];
    return Contains(list, object) ? &list : nullptr;
}

// Does not write the object's own layer number, only returns the clamped one (12 gives 9, -3 gives
// 0). The object must still report its old layer during the call, or ListOf searches the wrong
// list.
int cBaseWidget::SetObjectLayer(cObject* object, int layer) {
    layer = std::clamp(layer, 0, kObjectLayers - 1);
    if (object == nullptr || layer == object->GetLayer())
        return layer;
    // An object taken out of play stays out: only one that is in its layer moves.
    if (std::vector<cObject*>* list = ListOf(object)) {
        // ListOf has just found the object, so the search cannot fail. A reverse iterator's base
        // lies one past its element, hence the - 1: for the last of five objects base() is end(),
        // and the erase hits index 4 without shifting anything.
        list->erase(std::find(list->rbegin(), list->rend(), object).base() - 1);
        m_layers[static_cast<size_t>(layer)].push_back(object);
        NoteLayerEdit();
    }
    return layer;
}

void cBaseWidget::MoveToTop(cObject* object) {
    if (std::vector<cObject*>* list = object ? ListOf(object) : nullptr) {
        list->erase(std::remove(list->begin(), list->end(), object), list->end());
        list->push_back(object);
        NoteLayerEdit();
    }
}

void cBaseWidget::MoveToBottom(cObject* object) {
    if (std::vector<cObject*>* list = object ? ListOf(object) : nullptr) {
        list->erase(std::remove(list->begin(), list->end(), object), list->end());
        list->insert(list->begin(), object);
        NoteLayerEdit();
    }
}

int cBaseWidget::FindObjects(std::vector<cObject*>& out, uint32_t typeMask, int layer) {
    out.clear();
    for (int l = 0; l < kObjectLayers; ++l) {
        if (layer >= 0 && l != layer)
            continue;
        for (cObject* object : m_layers[static_cast<size_t>(l)]) {
            if (object->IsKindOf(typeMask))
                out.push_back(object);
        }
    }
    return static_cast<int>(out.size());
}

bool cBaseWidget::IsEditorMode() const {
    return m_editor != 0;
}

// Each object must write exactly as many bytes as ProgressRecordBytes gives for its mask, because
// a reader that lacks the object skips the record by that size.
void cBaseWidget::SaveProgress(cBitStream& stream, uint32_t typeMask) {
    stream.Clear();
    stream.WriteInt(kProgressVersion);
    std::vector<cObject*> found;
    FindObjects(found, typeMask, -1);
    for (const cObject* object : found) {
        stream.WriteInt(static_cast<int32_t>(object->GetTypeMask()));
        stream.WriteInt(static_cast<int32_t>(object->GetId()));
        object->SaveProgress(stream);
    }
}

bool cBaseWidget::LoadProgress(cBitStream& stream) {
    // Read from the start, whatever was read of the stream before.
    cBitStream in;
    in.SetData(stream.Data(), stream.SizeBytes());
    const int32_t version = in.ReadInt();
    // A record's object is the first one, in FindObjects order, of its id and of a type bit of
    // its mask: looked up, not searched for, since the records and the objects are both counted
    // by files.
    struct First {
        size_t order;
        cObject* object;
    };
    std::unordered_map<uint64_t, First> first;
    auto key = [](uint32_t id, int bit) {
        // The low five bits hold the bit number 0 to 31 and the id sits above them, so id 3 with
        // bit 4 gives 3 * 32 + 4 = 100. In 64 bits no 32-bit id loses its top bits.
        return static_cast<uint64_t>(id) << 5 | static_cast<uint64_t>(bit);
    };
    std::vector<cObject*> all;
    FindObjects(all, 0xFFFFFFFFu, -1);
    for (size_t i = 0; i < all.size(); ++i) {
        for (int bit = 0; bit < 32; ++bit) {
            // try_emplace leaves an existing entry alone, so of two objects sharing an id and a
            // type bit the earlier one stays.
            if ((all[i]->GetTypeMask() >> bit & 1u) != 0)
                first.try_emplace(key(all[i]->GetId(), bit), First{i, all[i]});
        }
    }
    while (in.ReadPosition() < in.SizeBits()) {
        const uint32_t mask = static_cast<uint32_t>(in.ReadInt());
        const uint32_t id = static_cast<uint32_t>(in.ReadInt());
        const First* match = nullptr;
        // A mask of several bits can hit a different object with each bit, and the lowest order
        // wins: with mask 6, if bit 1 finds order 7 and bit 2 finds order 3, the record goes to
        // order 3.
        for (int bit = 0; bit < 32; ++bit) {
            if ((mask >> bit & 1u) == 0)
                continue;
            const auto found = first.find(key(id, bit));
            if (found != first.end() && (match == nullptr || found->second.order < match->order))
                match = &found->second;
        }
        if (match != nullptr) {
            // The object must consume its whole record and no more, since the next mask is read
            // from wherever it stops.
            match->object->LoadProgress(in, version);
            continue;
        }
        // No such object: its record is passed over, so the next record is read as one.
        uint8_t skipped[8];
        // The buffer takes eight bytes, so a class with a longer progress record needs a larger
        // one here and in ProgressFault.
        in.ReadBytes(skipped, static_cast<size_t>(ProgressRecordBytes(mask)));
    }
    return true;
}

cString cBaseWidget::ProgressFault(const cBitStream& stream) {
    cBitStream in;
    in.SetData(stream.Data(), stream.SizeBytes());
    const auto size = static_cast<int32_t>(in.SizeBytes());
    if (size < 4)
        return FormatString(u"%i bytes, fewer than its version", size);
    if (const int32_t version = in.ReadInt(); version != kProgressVersion)
        return FormatString(u"version %i, not %i", version, kProgressVersion);
    while (in.ReadPosition() < in.SizeBits()) {
        const int32_t at = in.ReadPosition() / 8;
        // Exactly one type bit is accepted: 0x10 & 0x0F is 0 and passes, while 0x18 & 0x17 leaves
        // 0x10 and fails. LoadProgress is looser and takes masks of several bits.
        const auto mask = static_cast<uint32_t>(in.ReadInt());
        in.ReadInt();
        // One bit per class, from the road to the medic item.
        const bool known = mask != 0 && (mask & (mask - 1)) == 0 && mask <= OBJ_MEDIC_ITEM;
        // Length is judged before type, so a mask torn by the end of the data is reported as a cut
        // and not as an unknown type. With a record at byte 4 of a 10-byte stream, 6 bytes remain
        // of the 8 that mask and id need.
        if (size - at < 8 || (known && size - at - 8 < ProgressRecordBytes(mask)))
            return FormatString(u"cut short in the record at byte %i", at);
        if (!known)
            return FormatString(u"the type %i of no object at byte %i", static_cast<int32_t>(mask), at);
        uint8_t skipped[8];
        in.ReadBytes(skipped, static_cast<size_t>(ProgressRecordBytes(mask)));
    }
    return cString();
}

vec2 cBaseWidget::GamePointerPos() {
    const cGarden* garden = cGarden::Get();
    return garden ? garden->GetMousePos() : vec2{};
}

cString cBaseWidget::LoadObjectRecords(cBitStream& stream, int32_t version, const char16_t* sender,
                                       const RecordHook& created, const RecordHook& loaded) {
    while (stream.ReadPosition() < stream.SizeBits()) {
        const int32_t at = static_cast<int32_t>(stream.ReadPosition() / 8);
        const uint32_t mask = static_cast<uint32_t>(stream.ReadInt());
        cObject* object = CreateObject(mask);
        // Records carry no length, so after an unknown type the start of the next one cannot be
        // found and reading has to end.
        if (object == nullptr) {
            Log(eLogColor::Warning, sender, u"Invalid object type: %i", static_cast<int32_t>(mask));
            return FormatString(u"the type %i of no object at byte %i", static_cast<int32_t>(mask), at);
        }
        if (created)
            created(object);
        if (!object->Load(stream, version)) {
            Log(eLogColor::Warning, sender, u"Can't load object. Object type: %i, version: %i",
                static_cast<int32_t>(mask), version);
            return FormatString(u"the record of type %i at byte %i cannot be read with version %i",
                                static_cast<int32_t>(mask), at, version);
        }
        if (loaded)
            loaded(object);
    }
    return cString();
}

cHintGDWF* cBaseWidget::HintWindow() {
    if (m_hint == nullptr) {
        cGame* game = cGame::Get();
        if (game == nullptr || game->gui == nullptr)
            return nullptr;
        // A failed lookup is not remembered, so each call tries again until the window exists.
        // Once set, the pointer is kept without another lookup, and whoever destroys that window
        // function must replace it through SetHintWindowFunction.
        if (oxa::cWindow* window = game->gui->FindWindow(cString(u"hint")))
            m_hint = window->GetWindowFunction();
    }
    return dynamic_cast<cHintGDWF*>(m_hint);
}

void cBaseWidget::ClampTextures(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        const auto found = GetTextureRegistry().find(cString(name));
        if (found != GetTextureRegistry().end())
            SetTextureClamp(found->second);
    }
}

bool cBaseWidget::DrawLayers(cSpriteBatch* batch, const std::function<void(cRender&, int)>& blend) {
    if (batch == nullptr)
        return false;
    cRender* render = GetRender();
    for (int layer = 0; layer < kObjectLayers; ++layer) {
        if (render != nullptr)
            blend(*render, layer);
        batch->SetRunCount(0);
        // Walks the live list, not a copy as UpdateLayers does, so a Draw must not add, move or
        // safe-delete objects.
        for (cObject* object : m_layers[static_cast<size_t>(layer)])
            object->Draw();
        // Sent before the next layer's blend is set, otherwise sprites still waiting in the batch
        // would be drawn with the wrong blend.
        batch->Flush();
    }
    return true;
}

void cBaseWidget::RenderDesignScreen(const std::function<void()>& drawGame) {
    cGarden* garden = cGarden::Get();
    if (garden != nullptr && garden->GetSpriteBatch() != nullptr)
        garden->DrawWidescreenBars(*garden->GetSpriteBatch());
    // The bars come before this call and the windows after End2D, so neither is drawn under the
    // design area's 2D setup; the windows come last to cover the scene.
    Begin2D(1024, 768, true);
    if (IsEditorMode())
        DrawEditor();
    else
        drawGame();
    End2D();
    if (cGame* game = cGame::Get(); game && game->gui)
        game->gui->Draw();
}
