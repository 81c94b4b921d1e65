#pragma once
// cBack (type mask 0x4000): the full-screen background of a scene, drawn from two textures, a
// top picture and a bottom strip, loaded by kind from "{StaticPath}/texture/back/" into the
// registered textures "back_t" and "back_b". Every background shares those two textures (the
// map's and the level's), so one whose pictures another has replaced loads its own again when
// it draws. It always stands at (512, 384), so its bounds are the design space. Keeps the common
// level record; no progress record.

#include "world/Object.h"

#include "engine/render/Texture.h"

class cBack : public cObject {
public:
    explicit cBack(cObjectHost* owner);
    ~cBack() override;

    void Update() override {}
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BACK; }
    // Loads the kind's two pictures. The kind names files (and the scripts beside them run), so
    // only lower-case letters, digits and "_" are accepted; any other kind is refused with a
    // warning and the textures are kept. The same kind again loads nothing while the shared
    // textures still hold its pictures.
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;
    // Both keep the background at (512, 384).
    void MoveBy(const vec2& offset) override;
    void SetPos(const vec2& position) override;

    const TextureHandle& GetTop() const { return m_top; }
    const TextureHandle& GetBottom() const { return m_bottom; }

private:
    void LoadPictures();

    TextureHandle m_top;
    TextureHandle m_bottom;
};
