// The hand cursors read through the engine's files: from the texture pack when the loose pictures are
// gone, as they are when the game runs from its packs, and handed to the host.
#include "app/CursorPictures.h"

#include "files/FileManager.h"
#include "resources/Image.h"
#include "core/Log.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
const fs::path kBuiltData = SKEINLY_DATA_DIR;

class CursorPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(kBuiltData / "textures.pack") || !fs::exists(kBuiltData / "textures/cursor_open.png"))
            GTEST_SKIP() << "the textures and their pack are not built";
        m_Log = new CRecordingLog;
        GLog = m_Log;
        // An application folder with no loose data at all.
        GFileManager = new CFileManager("data", m_Folder.Root().string());
    }

    void TearDown() override
    {
        Image::CloseTexturePack();
        delete GFileManager;
        GFileManager = nullptr;
        if (GLog == m_Log)
            GLog = nullptr;
        delete m_Log;
    }

    CTempFolder m_Folder{"skeinly_cursors"};
    CRecordingLog* m_Log = nullptr;
};
} // namespace

TEST_F(CursorPicturesTest, HandsComeFromTheTexturePackAsTheLooseFilesDraw)
{
    ASSERT_TRUE(Image::OpenTexturePack((kBuiltData / "textures.pack").string()));
    auto host = CreateTestHost(640, 480, false);
    EXPECT_EQ(HandCursorPicturesToHost(*host), 3u) << "nothing loose: every hand came from the pack";

    for (EHostCursor cursor : {EHostCursor::OpenHand, EHostCursor::Grab, EHostCursor::Point})
    {
        const char* name = CursorTextureName(cursor);
        SCOPED_TRACE(name);
        const HostCursorPicture* picture = host->GetCursorPicture(cursor);
        ASSERT_NE(picture, nullptr);
        Image loose;
        ASSERT_TRUE(loose.Load((kBuiltData / "textures" / (std::string(name) + ".png")).string().c_str()));
        ASSERT_EQ(picture->width, loose.GetWidth());
        ASSERT_EQ(picture->height, loose.GetHeight());
        EXPECT_EQ(picture->hotX, 20);
        EXPECT_EQ(picture->hotY, 25);
        // Top row first and straight alpha, texel for texel what the PNG holds.
        unsigned differing = 0;
        for (unsigned y = 0; y < loose.GetHeight(); ++y)
            for (unsigned x = 0; x < loose.GetWidth(); ++x)
            {
                const ColorRGBA want = loose.GetPixel(x, y);
                const unsigned char* got = &picture->rgba[(size_t(y) * picture->width + x) * 4];
                if (got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != want.a)
                    ++differing;
            }
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_EQ(host->GetCursorPicture(EHostCursor::Arrow), nullptr) << "the arrow stays the system's";
}

TEST_F(CursorPicturesTest, AMissingPictureIsNamedAndLeavesTheSystemCursor)
{
    // Neither a pack nor loose files.
    auto host = CreateTestHost(640, 480, false);
    EXPECT_EQ(HandCursorPicturesToHost(*host), 0u);
    EXPECT_EQ(host->GetCursorPicture(EHostCursor::OpenHand), nullptr);
    EXPECT_TRUE(m_Log->Contains("Cursor cursor_open")) << "the log names the cursor";
    EXPECT_TRUE(m_Log->Contains("using the system cursor"));

    // A picture too small to hold the hot spot's place still gets one inside it.
    fs::create_directories(m_Folder.Root() / "data/textures");
    Image tiny;
    ASSERT_TRUE(tiny.Create(4, 4, 4));
    ASSERT_TRUE(tiny.Save((m_Folder.Root() / "data/textures/cursor_grab.png").string().c_str()));
    HostCursorPicture picture;
    ASSERT_TRUE(ReadCursorPicture("cursor_grab", picture));
    EXPECT_EQ(picture.width, 4u);
    EXPECT_LT(picture.hotX, 4);
    EXPECT_LT(picture.hotY, 4);
    EXPECT_EQ(picture.rgba.size(), 4u * 4u * 4u);
}
