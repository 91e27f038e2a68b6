// The game's developer options on the command line: what each sets, and what is refused.
#include "app/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One parse result: the success flag, the options filled in and the reason for a refusal.
struct Parsed
{
    bool ok = false;
    ApplicationOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args)
{
    // A program name is prepended as argv[0], so each case lists only its options.
    args.insert(args.begin(), "skeinly");
    Parsed parsed;
    // args.data() points into the local vector, which stays alive for the whole call.
    parsed.ok = ParseApplicationArguments(int(args.size()), args.data(), parsed.options, parsed.error);
    return parsed;
}
} // namespace

TEST(ApplicationOptions, DeveloperOptionsSetTheirFields)
{
    struct Case
    {
        std::vector<const char*> args;
        std::function<void(const ApplicationOptions&)> check;
    };
    const Case cases[] = {
        {{}, [](const ApplicationOptions& o) {
             EXPECT_TRUE(o.firstScene.empty());
             EXPECT_FALSE(o.forceHeadless);
             EXPECT_FALSE(o.forceWindowed);
             EXPECT_EQ(o.quitAfterFrames, 0u);
             EXPECT_FALSE(o.looseData) << "the packs are the default";
         }},
        {{"--scene", "viewer_test"}, [](const ApplicationOptions& o) { EXPECT_EQ(o.firstScene, "viewer_test"); }},
        {{"--scene=level_a1-f4"}, [](const ApplicationOptions& o) { EXPECT_EQ(o.firstScene, "level_a1-f4"); }},
        {{"--headless"}, [](const ApplicationOptions& o) {
             EXPECT_TRUE(o.forceHeadless);
             EXPECT_FALSE(o.headlessPixels);
         }},
        {{"--headless=offscreen"}, [](const ApplicationOptions& o) {
             EXPECT_TRUE(o.forceHeadless);
             EXPECT_TRUE(o.headlessPixels);
         }},
        {{"--headless=0"}, [](const ApplicationOptions& o) { EXPECT_FALSE(o.forceHeadless); }},
        {{"--windowed", "--data", "/tmp/data"}, [](const ApplicationOptions& o) {
             EXPECT_TRUE(o.forceWindowed);
             EXPECT_EQ(o.dataDirectory, "/tmp/data");
         }},
        {{"--frames", "12"}, [](const ApplicationOptions& o) { EXPECT_EQ(o.quitAfterFrames, 12u); }},
        {{"--loose", "--fixed-step"}, [](const ApplicationOptions& o) {
             EXPECT_TRUE(o.looseData);
             EXPECT_TRUE(o.fixedStep);
         }},
        {{"--screenshot", "shot.png"}, [](const ApplicationOptions& o) {
             EXPECT_EQ(o.screenshotPath, "shot.png");
             EXPECT_EQ(o.quitAfterFrames, 30u) << "a screenshot without --frames is taken after 30";
         }},
    };
    for (const Case& c : cases)
    {
        Parsed parsed = Parse(c.args);
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(arg) + " ";
        // An assert inside the loop stops at the first failing case and prints its arguments and
        // the parser's reason.
        ASSERT_TRUE(parsed.ok) << shown << ": " << parsed.error;
        SCOPED_TRACE(shown);
        c.check(parsed.options);
    }
}

TEST(ApplicationOptions, BadArgumentsAreRefusedWithAReason)
{
    // Refused cases: missing or empty values, scene names containing path separators, frame counts
    // of zero, non-numbers or above 100000, an unknown option, a bare word and values given to
    // options that take none.
    const std::vector<std::vector<const char*>> cases = {
        {"--scene"},                       // no value
        {"--scene", "../../etc/passwd"},   // a scene name is a file name below the data folder
        {"--scene", "levels/level_b10"},
        {"--scene="},
        {"--frames", "0"},
        {"--frames", "many"},
        {"--frames", "100001"},
        {"--data"},
        {"--screenshot"},
        {"--fullscreen"},
        {"level_b10"},
        {"--windowed=yes"},
        {"--loose=yes"},
    };
    for (const auto& args : cases)
    {
        Parsed parsed = Parse(args);
        std::string shown;
        for (const char* arg : args)
            shown += std::string(arg) + " ";
        EXPECT_FALSE(parsed.ok) << shown;
        // Every refusal must come with a non-empty reason.
        EXPECT_FALSE(parsed.error.empty()) << shown;
    }
}
