#include "app/WindowRules.h"

#include <gtest/gtest.h>

namespace
{
struct SizeCase
{
    const char* what;
    unsigned screenWidth, screenHeight;
    HostRect work;
    HostFrame frame;
    unsigned clientWidth, clientHeight;
    HostRect window;
};

const SizeCase kSizeCases[] = {
    // Height rule: a wide screen with a task bar gives the default size.
    {"16:9 with task bar", 1920, 1080, {0, 0, 1920, 1040}, {}, 1024, 768, {448, 136, 1024, 768}},
    // Aspect 1.25 takes the width rule: a narrow work area shows it (the height rule would give 1024 x 768).
    {"5:4 uses the width rule", 1280, 1024, {280, 0, 1000, 1024}, {}, 940, 705, {310, 159, 940, 705}},
    {"5:4 full work area", 1280, 1024, {0, 0, 1280, 1024}, {}, 1024, 768, {128, 128, 1024, 768}},
    // 4:3 is at or above 1.32: height rule, work height - 60, width truncated.
    {"4:3 height rule", 1024, 768, {0, 0, 1024, 728}, {}, 890, 668, {67, 30, 890, 668}},
    // 1.32 exactly takes the height rule, just below it the width rule (the work area tells them apart).
    {"aspect 1.32 height rule", 1320, 1000, {0, 0, 1320, 800}, {}, 986, 740, {167, 30, 986, 740}},
    {"aspect below 1.32 width rule", 1319, 1000, {0, 0, 1319, 800}, {}, 1024, 768, {147, 16, 1024, 768}},
    // Small screens: the 0.7 share of the work area is the floor.
    {"small wide screen hits 0.7", 320, 180, {0, 0, 320, 180}, {}, 168, 126, {76, 27, 168, 126}},
    {"small square screen hits 0.7", 160, 160, {0, 0, 160, 160}, {}, 112, 84, {24, 38, 112, 84}},
    // Huge screens: 1533 high (not 1536), 2048 wide.
    {"8K height cap 1533", 7680, 4320, {0, 0, 7680, 4320}, {}, 2044, 1533, {2818, 1393, 2044, 1533}},
    {"huge 5:4 width cap 2048", 3840, 3072, {0, 0, 3840, 3072}, {}, 2048, 1536, {896, 768, 2048, 1536}},
    // Unsigned arithmetic: a work area lower than the margin wraps around to the default height.
    {"work area below the margin", 1920, 1080, {0, 0, 1920, 50}, {}, 1024, 768, {448, -359, 1024, 768}},
    // The outer rectangle includes the frame and is centred in the work area, offset by its origin.
    {"frame and offset work area", 1920, 1080, {0, 40, 1920, 1040}, {3, 28, 3, 3}, 1024, 768, {445, 160, 1030, 799}},
    // Bad input falls back to a 1024 x 768 desktop instead of dividing by zero.
    {"zero screen", 0, 0, {0, 0, 0, 0}, {}, 944, 708, {40, 30, 944, 708}},
};
}

TEST(WindowRules, WindowSizeTable)
{
    for (const SizeCase& c : kSizeCases)
    {
        SCOPED_TRACE(c.what);
        WindowSize size = ComputeWindowSize(c.screenWidth, c.screenHeight, c.work, c.frame);
        EXPECT_EQ(size.clientWidth, c.clientWidth);
        EXPECT_EQ(size.clientHeight, c.clientHeight);
        EXPECT_EQ(size.windowRect.x, c.window.x);
        EXPECT_EQ(size.windowRect.y, c.window.y);
        EXPECT_EQ(size.windowRect.width, c.window.width);
        EXPECT_EQ(size.windowRect.height, c.window.height);
    }
}

TEST(WindowRules, ScreenFactsAndClientRect)
{
    WindowSize size = ComputeWindowSize(1920, 1080, {0, 40, 1920, 1040}, {3, 28, 3, 3});
    EXPECT_EQ(size.screenWidth, 1920u);
    EXPECT_EQ(size.screenHeight, 1080u);
    EXPECT_FLOAT_EQ(size.screenAspect, 1920.0f / 1080.0f);
    EXPECT_EQ(size.workArea.y, 40);

    HostRect client = ClientRectOf(size.windowRect, {3, 28, 3, 3});
    EXPECT_EQ(client.x, 448);
    EXPECT_EQ(client.y, 188);
    EXPECT_EQ(client.width, 1024);
    EXPECT_EQ(client.height, 768);

    // An empty work area means the whole screen.
    WindowSize whole = ComputeWindowSize(1920, 1080, {0, 0, 0, 0}, {});
    EXPECT_EQ(whole.workArea.width, 1920);
    EXPECT_EQ(whole.workArea.height, 1080);
    EXPECT_EQ(whole.clientHeight, 768u);
}

TEST(WindowRules, FullScreenViewTable)
{
    struct Case
    {
        const char* what;
        unsigned width, height;
        unsigned viewWidth, viewHeight;
        int offsetX, offsetY;
    };
    const Case cases[] = {
        {"16:9 bars left and right", 1920, 1080, 1440, 1080, 240, 0},
        {"21:9 bars left and right", 2560, 1080, 1440, 1080, 560, 0},
        {"5:4 bars top and bottom", 1280, 1024, 1280, 960, 0, 32},
        {"4:3 no bars", 1024, 768, 1024, 768, 0, 0},
        // Regression: between 1.32 and 4:3 the picture overhangs; the offset must not wrap to ~2^31.
        {"aspect 1.32 overhangs slightly", 1320, 1000, 1333, 1000, -6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float aspect = float(c.width) / float(c.height);
        FullScreenView view = ComputeFullScreenView(c.width, c.height, aspect, c.width, c.height);
        EXPECT_EQ(view.width, c.viewWidth);
        EXPECT_EQ(view.height, c.viewHeight);
        EXPECT_EQ(view.offsetX, c.offsetX);
        EXPECT_EQ(view.offsetY, c.offsetY);
    }
}

TEST(WindowRules, SideBarsOnlyInWideFullScreenWhenEnabled)
{
    struct Case
    {
        const char* what;
        bool fullScreen, enabled;
        unsigned width, height;
        bool drawn;
    };
    const Case cases[] = {
        {"16:9 full screen, enabled", true, true, 1920, 1080, true},
        {"windowed", false, true, 1920, 1080, false},
        {"not enabled", true, false, 1920, 1080, false},
        {"5:4 screen", true, true, 1280, 1024, false},
        {"aspect exactly 1.34 is not wider", true, true, 1340, 1000, false},
        {"aspect just above 1.34", true, true, 1341, 1000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float aspect = float(c.width) / float(c.height);
        FullScreenView view = ComputeFullScreenView(c.width, c.height, aspect, c.width, c.height);
        SideBars bars;
        EXPECT_EQ(ComputeSideBars(c.fullScreen, c.enabled, aspect, c.width, c.height, view.width, bars), c.drawn);
    }

    // On 1920 x 1080 the picture spans x 240..1680; each bar is 250 reference pixels scaled by 1080 / 768.
    SideBars bars;
    ASSERT_TRUE(ComputeSideBars(true, true, 1920.0f / 1080.0f, 1920, 1080, 1440, bars));
    EXPECT_FLOAT_EQ(bars.rightX, 1680.0f);
    EXPECT_FLOAT_EQ(bars.rightY, 0.0f);
    EXPECT_FLOAT_EQ(bars.rightWidth, 351.5625f);
    EXPECT_FLOAT_EQ(bars.rightHeight, 1080.0f);
    EXPECT_FLOAT_EQ(bars.leftX, 240.0f);
    EXPECT_FLOAT_EQ(bars.leftY, 0.0f);
    EXPECT_FLOAT_EQ(bars.leftWidth, -351.5625f);
    EXPECT_FLOAT_EQ(bars.leftHeight, 1080.0f);
}
