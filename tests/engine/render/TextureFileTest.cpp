// The texture file loader: file probing, alpha masks, the script beside a texture, in-place
// updates and folder loading, on files in a temporary folder (no device: images stay pending).

#include "engine/render/TextureFile.h"

#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include "engine/io/ImageDecode.h"

#include "tests/support/ImageFixtures.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class TextureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_texfile");
        ASSERT_FALSE(m_dir.empty());
        GetTextureRegistry().clear();
        ASSERT_TRUE(CreateScript());
    }
    void TearDown() override {
        GetTextureRegistry().clear();
        DestroyScript();
        RemoveTempFolder(m_dir);
    }

    void Put(const std::string& name, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(m_dir + "/" + name).parent_path());
        ASSERT_TRUE(WriteBytes((m_dir + "/" + name).c_str(), bytes));
    }
    void PutScript(const std::string& name, const std::string& ascii) {
        ASSERT_TRUE(WriteUtf16Script(m_dir + "/" + name, ascii));
    }
    cPath Path(const std::string& name) const { return cPath(WinForm(m_dir + "/" + name)); }
    static const cImage& Pending(const char16_t* name) {
        static const cImage none;
        const TextureHandle t = GetTextureRegistry()[cString(name)];
        return t && t->GetPendingImage() ? *t->GetPendingImage() : none;
    }

    std::string m_dir;
};

TEST_F(TextureFileTest, FolderLoadsImagesWithTheirMaskAndScriptOnly) {
    Put("tex/a.png", MakePng(2, 1, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}));
    Put("tex/a.alpha", MakeJpeg(2, 1, 1, {0, 255}));
    PutScript("tex/a.lua", "seen = (seen or '') .. 'a'\n");
    Put("tex/b.txt", {1, 2, 3});
    Put("tex/c.PNG", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3}));     // extensions compare exactly
    Put("tex/sub/d.png", MakePng(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3})); // not recursive

    EXPECT_EQ(UpdateTextureFolder(Path("tex")), 0);
    EXPECT_EQ(GetTextureRegistry().size(), 1u);
    const cImage& a = Pending(u"a");
    ASSERT_EQ(a.GetWidth(), 2);
    const uint8_t* px = a.GetLevel(0); // B, G, R, A with the mask as alpha
    EXPECT_EQ(px[2], 10);
    EXPECT_NEAR(px[3], 0, 2);
    EXPECT_NEAR(px[7], 255, 2);
    EXPECT_TRUE(RunScriptBuffer(cString(u"assert(seen == 'a')")) == 0);

    EXPECT_EQ(UpdateTextureFolder(Path("tex/a.png")), 1); // a file is no folder
    EXPECT_EQ(UpdateTextureFolder(Path("missing")), 1);
}

TEST_F(TextureFileTest, ProbingPrefersPngAndUpdatesReplaceInPlace) {
    Put("t.jpg", MakeJpeg(4, 4, 3, {}));
    Put("t.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, Bytes(12, 9)));
    EXPECT_EQ(LoadTextureFile(Path("t")), 0);
    const TextureHandle held = GetTextureRegistry()[cString(u"t")];
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetWidth(), 2);

    Put("u.png", MakePng(8, 4, PNG_COLOR_TYPE_RGB, Bytes(96, 1)));
    EXPECT_EQ(UpdateTextureFile(Path("u.png"), cString(u"t")), 0);
    EXPECT_EQ(GetTextureRegistry()[cString(u"t")].get(), held.get()); // the same texture, new picture
    EXPECT_EQ(held->GetWidth(), 8);

    EXPECT_EQ(LoadTextureFile(Path("nothing")), 2);
    Put("bad.png", {1, 2, 3, 4});
    EXPECT_NE(LoadTextureFile(Path("bad.png")), 0);
    EXPECT_FALSE(GetTextureRegistry().count(cString(u"bad")));
}

// Each missing file says so once with its path, also when asked for again (a background is
// loaded anew for every level); a file the device could never hold is refused with its path.
TEST_F(TextureFileTest, MissingAndOversizedFilesWarnWithTheirPath) {
    cRecordingLog log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(LoadTextureFile(Path("back/gone_t")), 2);
        EXPECT_EQ(UpdateTextureFile(Path("back/gone_t"), cString(u"back_t")), 2);
    }
    EXPECT_EQ(LoadTextureFile(Path("gone.png")), 2); // the file layer says this one
    Put("big.png", MakePng(64, 1, PNG_COLOR_TYPE_GRAY, Bytes(64, 3)));
    SetImageSizeLimit(32, 32);
    EXPECT_EQ(LoadTextureFile(Path("big.png")), 4);
    SetImageSizeLimit(0, 0);
    EXPECT_FALSE(GetTextureRegistry().count(cString(u"big")));

    std::vector<std::u16string> texts;
    for (const auto& e : log.entries)
        texts.push_back(e.text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"No png, jpg or pvr file for texture " + Path("back/gone_t").GetFull().Text());
    EXPECT_EQ(texts[1], u"File " + Path("gone.png").GetFull().Text() + u" not found on disk");
    EXPECT_NE(texts[2].find(u"Image too large in file " + Path("big.png").GetFull().Text()),
              std::u16string::npos);
}

} // namespace
