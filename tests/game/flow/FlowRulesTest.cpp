// The level flow's arithmetic: stars and the scale pointer, popup layout and lines, the background
// and music turns, the walk through the level table, the countdown sounds and bonus outcomes.
#include "game/flow/BackgroundRotation.h"
#include "game/flow/BonusPanel.h"
#include "game/flow/Countdown.h"
#include "game/flow/LevelResults.h"
#include "game/flow/LevelSequence.h"
#include "game/flow/MusicRotation.h"
#include "game/flow/ResultsScale.h"
#include "game/flow/ScorePopup.h"
#include "game/flow/TimeVisualizer.h"
#include "game/progress/LevelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

// A star lights at a, at the midpoint of a and b rounded down, and at b. So 30/60 has its middle
// at 45, 25/50 at 37 (from 37.5), 135/160 at 147 and 1/3 at 2. Scores past b stay at three.
TEST(ResultsScaleTest, StarsLightAtTheThresholds)
{
    struct SCase
    {
        int a, b, score, stars;
    };
    // 30/60 scored 45 lights two stars: the middle threshold is 45 exactly.
    const SCase cases[] = {{30, 60, 0, 0},   {30, 60, 29, 0},  {30, 60, 30, 1}, {30, 60, 44, 1}, {30, 60, 45, 2},
                           {30, 60, 59, 2},  {30, 60, 60, 3},  {30, 60, 500, 3}, {25, 50, 37, 2}, {25, 50, 36, 1},
                           {135, 160, 147, 2}, {1, 3, 2, 2}};
    for (const SCase& c : cases)
        EXPECT_EQ(CResultsScale(c.a, c.b).StarsFor(c.score), c.stars) << c.a << "/" << c.b << " scored " << c.score;
    EXPECT_EQ(CResultsScale(25, 50).GetThreshold(2), 37); // rounded down
}

TEST(ResultsScaleTest, PointerMarksTheThresholdsAndStopsAtTheEnd)
{
    const CResultsScale scale(30, 60);
    struct SCase
    {
        int score;
        float angle;
    };
    // Checks the pointer at fixed angles: 0 gives −1.5, a gives −0.95, the midpoint 0.05 and b
    // 1.07. Score 15, halfway to a, lies halfway at −1.225, and by 70 the pointer has reached the
    // stop at 1.65, where 1000 stays too.
    const SCase cases[] = {{0, -1.5f}, {15, -1.225f}, {30, -0.95f}, {45, 0.05f}, {60, 1.07f}, {70, 1.65f}, {1000, 1.65f}};
    for (const SCase& c : cases)
        EXPECT_NEAR(scale.PointerAngle(c.score), c.angle, 1e-4f) << "score " << c.score;
    // Thresholds that leave an arc empty must not divide by zero.
    for (const CResultsScale& odd : {CResultsScale(0, 0), CResultsScale(10, 10), CResultsScale(0, 1)})
        for (int score : {0, 1, 10, 20})
            EXPECT_TRUE(std::isfinite(odd.PointerAngle(score)));
}

// The summary picture took the fed animal's sprite scale (0.0065) as its own and vanished.
TEST(ResultsAnimalTest, PictureScaleFollowsTheFedAnimalsSize)
{
    struct Case
    {
        float fed, expected;
    };
    // The ratio of the fed scale to UsualFedScale multiplies the usual picture scale, capped at
    // 1.5 times. Zero, negative and NaN inputs fall back to the usual scale.
    const float usual = CGOLevelResults::AnimalPictureScale;
    const Case cases[] = {
        {CGOLevelResults::UsualFedScale, usual},          // the animals as the templates place them
        {CGOLevelResults::UsualFedScale * 1.2f, usual * 1.2f}, // a bigger animal, a bigger picture
        {CGOLevelResults::UsualFedScale * 10.0f, usual * 1.5f}, // within reason
        {1.0f, usual * 1.5f},                              // the default before anything was fed
        {0.0f, usual},
        {-0.0065f, usual},
        {std::nanf(""), usual},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CGOLevelResults::AnimalScale(c.fed), c.expected, 1e-5f) << c.fed;
}

TEST(ScorePopupTest, GlyphsSpellThePointsCentred)
{
    // Expects a "bon_p" glyph followed by one glyph per digit of 125, so four in all. The first is
    // 0.17 high and the digits 0.24, both times the 1.25 scale.
    const auto glyphs = CScorePopup::Layout(125, 1.25f);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].m_Texture, "bon_p");
    EXPECT_EQ(glyphs[3].m_Texture, "bon_5");
    EXPECT_NEAR(glyphs[0].m_Height, 0.17f * 1.25f, 1e-6f);
    EXPECT_NEAR(glyphs[1].m_Height, 0.24f * 1.25f, 1e-6f);
    // The row must be centred on 0, with the left edge mirroring the right, and every pair of
    // neighbours exactly GlyphGap apart.
    const float left = glyphs.front().m_X - glyphs.front().m_Width / 2.0f;
    const float right = glyphs.back().m_X + glyphs.back().m_Width / 2.0f;
    EXPECT_NEAR(left, -right, 1e-5f);
    for (size_t i = 1; i < glyphs.size(); ++i)
        EXPECT_NEAR(glyphs[i].m_X - glyphs[i].m_Width / 2.0f - (glyphs[i - 1].m_X + glyphs[i - 1].m_Width / 2.0f),
                    CScorePopup::GlyphGap, 1e-5f);
}

TEST(ScorePopupTest, PlainMergesAddAtOnceOthersFlyToThePanel)
{
    // With the second argument 0 the points are added in the popup's own lines, and the last line
    // destroys node 7.
    const auto plain = CScorePopup::PopupLines(10, 0, 0.0f, 7, 0, 0);
    EXPECT_NE(std::find(plain.begin(), plain.end(), "AddBonusPoints:10"), plain.end());
    EXPECT_EQ(plain.back(), "Destroy:7");

    // With a non-zero second argument the lines open with the 1.1 s wait, show node 9 and then
    // play a bonus sound. Adding the points is left to the dust lines.
    const auto bounce = CScorePopup::PopupLines(20, 3, 1.1f, 7, 9, 0);
    EXPECT_EQ(bounce[0], "Wait:1.100000");
    EXPECT_EQ(bounce[1], "Show:9"); // the effect comes with the number
    EXPECT_EQ(std::find(bounce.begin(), bounce.end(), "AddBonusPoints:20"), bounce.end());
    EXPECT_EQ(bounce[2].rfind("Sound:bonus", 0), 0u);

    // The MagicDust line carries the start x and y and then the bonus counter target's
    // coordinates, and the points are added only in the last line.
    const auto dust = CScorePopup::DustLines(20, 1.1f, Vector3(1, 2, 0), CScorePopup::BonusCounterTarget(true), 3);
    EXPECT_EQ(dust[1], "MagicDust:1.000000,2.000000,-3.850000,2.600000,3,1");
    EXPECT_EQ(dust.back(), "AddBonusPoints:20");
    EXPECT_EQ(CScorePopup::BeamLines(4, Vector3(0, 0, 0), CScorePopup::BeamsCounterTarget(), 4).back(), "AddAims:4");
}

TEST(ScorePopupTest, EffectsBelongToTheirTypes)
{
    // Only types inside the table have a template; 0, 8, 10 and −1 give null.
    EXPECT_EQ(CScorePopup::EffectTemplate(0), nullptr);
    EXPECT_STREQ(CScorePopup::EffectTemplate(2), "FXSerialConnector");
    EXPECT_STREQ(CScorePopup::EffectTemplate(7), "FXFullMealDeal");
    EXPECT_EQ(CScorePopup::EffectTemplate(8), nullptr);
    EXPECT_EQ(CScorePopup::EffectTemplate(10), nullptr);
    EXPECT_EQ(CScorePopup::EffectTemplate(-1), nullptr);
    EXPECT_FLOAT_EQ(CScorePopup::EffectDrop(6), 0.3f);
    EXPECT_FLOAT_EQ(CScorePopup::EffectDrop(7), 0.43f);
}

TEST(ScorePopupTest, BonusSoundsGoRoundAllFour)
{
    // Eight draws must never repeat the previous one and must include all four sounds.
    std::set<std::string> heard;
    std::string previous;
    for (int i = 0; i < 8; ++i)
    {
        const std::string sound = CScorePopup::NextBonusSound();
        EXPECT_NE(sound, previous);
        heard.insert(sound);
        previous = sound;
    }
    EXPECT_EQ(heard, (std::set<std::string>{"bonus1", "bonus2", "bonus3", "bonus4"}));
}

TEST(BackgroundRotationTest, RegularLevelsTakeTheFourteenInTurn)
{
    // The rotation is static state, so it is reset before and after the test to keep other tests
    // independent.
    CBackgroundRotation::Reset();
    EXPECT_EQ(CBackgroundRotation::Next("level_a1_f3", false), "bg_01");
    // Thirteen more regular picks use up the fourteen backgrounds, so the next regular pick wraps
    // to bg_01.
    for (int i = 2; i <= 14; ++i)
        CBackgroundRotation::Next("level_a1_f3", false);
    // Bonus levels have their own and leave the turn where it is.
    EXPECT_EQ(CBackgroundRotation::Next("level_b01", true), "bg_bonus");
    // Bonus picks depend on the level name and do not advance the regular turn, so the next
    // regular pick is still bg_01.
    EXPECT_EQ(CBackgroundRotation::Next("level_b10", true), "bg_spider");
    EXPECT_EQ(CBackgroundRotation::Next("level_a2_f6", false), "bg_01");
    EXPECT_EQ(CBackgroundRotation::Next("level_a2_f6", false), "bg_02");
    CBackgroundRotation::Reset();
}

TEST(MusicRotationTest, LeastRecentlyPlayedComesNext)
{
    std::vector<float> stamps;
    // A fresh game goes through the tracks in order.
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 100.0f), 0);
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 200.0f), 1);
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 300.0f), 2);
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 400.0f), 0);
    // Ties go to the first.
    stamps = {5.0f, 5.0f, 5.0f};
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 10.0f), 0);
    EXPECT_EQ(CMusicRotation::Pick(stamps, 3, 11.0f), 1);
    // More tracks in the data later on: the new ones are the least recent.
    stamps = {50.0f, 60.0f};
    // Only two stamps exist for four tracks, so tracks 2 and 3 count as never played and the
    // first, 2, wins; a count of 0 gives −1.
    EXPECT_EQ(CMusicRotation::Pick(stamps, 4, 70.0f), 2);
    EXPECT_EQ(CMusicRotation::Pick(stamps, 0, 80.0f), -1);
    // Track names are one-based and two digits: index 0 is lev_01 and 13 is lev_14.
    EXPECT_EQ(CMusicRotation::TrackName(0), "lev_01");
    EXPECT_EQ(CMusicRotation::TrackName(13), "lev_14");
}

TEST(MusicRotationTest, TrackCountComesFromTheData)
{
    const std::set<std::string> present = {"lev_01", "lev_02", "lev_03", "lev_05"};
    // The first gap ends the run: lev_05 alone would never be reached in turn.
    EXPECT_EQ(CMusicRotation::DiscoverTracks([&](const std::string& name) { return present.count(name) > 0; }), 3);
    EXPECT_EQ(CMusicRotation::DiscoverTracks([](const std::string&) { return false; }), 0);
    // When every name exists, the count is capped at MaxTracks.
    EXPECT_EQ(CMusicRotation::DiscoverTracks([](const std::string&) { return true; }), CMusicRotation::MaxTracks);
}

TEST(LevelSequenceTest, PlayWalksTheTableIntoBonusLevelsAndPacks)
{
    const CLevelTable table;
    struct SCase
    {
        int from, to;
    };
    // Into a bonus level, across a pack, to the final level, off the end, and from nothing chosen.
    const SCase cases[] = {{0, 1}, {8, 9}, {9, 10}, {19, 20}, {39, 40}, {98, 99}, {99, -1}, {-1, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(CLevelSequence::NextIndex(table, c.from), c.to) << "from " << c.from;
    EXPECT_TRUE(CLevelSequence::IsLast(table, 99));
    EXPECT_FALSE(CLevelSequence::IsLast(table, 98));
    EXPECT_FALSE(CLevelSequence::IsLast(table, -1));
}

TEST(LevelSequenceTest, TitlesNameTheLevelKind)
{
    // Titles show index + 1, with the bonus flag adding "Bonus"; level_b10 at 99 gets its own
    // title.
    EXPECT_EQ(CLevelSequence::Title(0, "level_a1_f3", false), "Level: 1");
    EXPECT_EQ(CLevelSequence::Title(19, "level_b02", true), "Bonus Level: 20");
    EXPECT_EQ(CLevelSequence::Title(99, "level_b10", true), "Final Level!");
}

TEST(CountdownTest, LastSecondsTickThenRing)
{
    CCountdown countdown;
    std::vector<std::string> heard;
    // Update is fed a falling time in 0.05 s steps and returns a sound name or an empty string;
    // over this run it must give four ticks, then one bell.
    for (float t = 8.0f; t > -0.5f; t -= 0.05f)
        if (std::string sound = countdown.Update(t); !sound.empty())
            heard.push_back(sound);
    EXPECT_EQ(heard, (std::vector<std::string>{"tick", "tick", "tick", "tick", "bell"}));
    // Whole seconds round up, so 4.01 becomes 5, and negative times give 0; Format writes m:ss, so
    // 65 s is 1:05.
    EXPECT_EQ(CCountdown::WholeSeconds(4.01f), 5);
    EXPECT_EQ(CCountdown::WholeSeconds(-1.0f), 0);
    EXPECT_EQ(CGOTimeVisualizer::Format(65.0f), "1:05");
    EXPECT_EQ(CGOTimeVisualizer::Format(0.0f), "0:00");
}

TEST(BonusOutcomeTest, OnlyBeamsBeyondTheDaysRecordAreGained)
{
    struct SCase
    {
        const char* level;
        int collected, record, final, gained;
    };
    const SCase cases[] = {
        {"level_b01", 12, 0, 12, 12},   {"level_b01", 12, 8, 12, 4}, {"level_b01", 5, 8, 5, 0},
        {"level_b01", -3, 0, 0, 0},     {"level_b10", 0, 0, 10000, 10000},
        {"level_b10", 3, 10000, 10000, 1}, // the final level always gives one
    };
    for (const SCase& c : cases)
    {
        // Gained is the amount collected beyond the day's record, or 0 if below it, and negative
        // collections count as 0. level_b10 is special: collecting 0 with record 0 gives 10000,
        // and any run against a full record still gains one.
        const auto outcome = CGOBonusPanel::Evaluate(c.level, c.collected, c.record);
        EXPECT_EQ(outcome.m_Final, c.final) << c.level << " " << c.collected << "/" << c.record;
        EXPECT_EQ(outcome.m_Gained, c.gained) << c.level << " " << c.collected << "/" << c.record;
    }
}
