/*
 * Checks CConfiguration's default field values, its two resolution helpers and its scene-name
 * remap table, by setting public fields directly and reading them back through the accessors.
 */
#include "app/Configuration.h"

#include <gtest/gtest.h>

TEST(Configuration, Defaults)
{
    CConfiguration config;
    EXPECT_EQ(config.m_GameName, "No Name");
    EXPECT_EQ(config.m_GameVersion, "1.0");
    EXPECT_EQ(config.m_Platform, "PC");
    EXPECT_EQ(config.m_DeviceResolution, Vector2(1024.0f, 768.0f));
    EXPECT_EQ(config.m_Orientation, 0);
    EXPECT_FLOAT_EQ(config.m_PixelsPerInch, 132.0f);
    EXPECT_TRUE(config.m_FullScreen);
    // Every one of these flags starts false, unlike m_FullScreen just above.
    for (bool flag : {config.m_NoFrameBuffer, config.m_ToggleRenderTargets, config.m_IsWideScreen, config.m_IsDesktop,
                      config.m_IsTablet, config.m_ShowSideBars, config.m_GameFlag, config.m_SoftwareCursor,
                      config.m_ThreadSafeInput})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(config.m_SceneRemap.empty());
}

TEST(Configuration, ResolutionHelpersOrderTheEdges)
{
    CConfiguration config;
    // A portrait 768 x 1024 gives a longer edge of 1024 and a landscape resolution with the edges
    // swapped, 1024 x 768; an already landscape 1920 x 1080 comes back unchanged.
    config.m_DeviceResolution = Vector2(768.0f, 1024.0f);
    EXPECT_FLOAT_EQ(config.GetScreenLongerEdgeSize(), 1024.0f);
    EXPECT_EQ(config.GetDeviceResolutionLandscape(), Vector2(1024.0f, 768.0f));
    config.m_DeviceResolution = Vector2(1920.0f, 1080.0f);
    EXPECT_FLOAT_EQ(config.GetScreenLongerEdgeSize(), 1920.0f);
    EXPECT_EQ(config.GetDeviceResolutionLandscape(), Vector2(1920.0f, 1080.0f));
}

TEST(Configuration, SceneRemap)
{
    CConfiguration config;
    // A name with no entry comes back as it was given.
    EXPECT_EQ(config.GetSceneName("menu"), "menu");
    config.RemapSceneName("menu", "menu_pc");
    EXPECT_EQ(config.GetSceneName("menu"), "menu_pc");
    // Only exact names match: "menu_main" starts with "menu" yet is not remapped.
    EXPECT_EQ(config.GetSceneName("menu_main"), "menu_main");
    config.RemapSceneName("menu", "menu_other");
    // Remapping a name again replaces its target rather than adding a second entry.
    EXPECT_EQ(config.GetSceneName("menu"), "menu_other");

    // The empty name is the table's empty key: refused, never a crash.
    config.RemapSceneName("", "anything");
    EXPECT_EQ(config.GetSceneName(""), "");
    // One entry is left: "menu", so the empty-key call added nothing.
    EXPECT_EQ(config.m_SceneRemap.size(), 1u);
}
