// The inert social-gaming provider and advertising controller of this platform.
#include "online/AdsController.h"
#include "online/SocialGamingProvider.h"
#include "scene/Game.h"
#include "scene/SceneRegistration.h"
#include "scene/World.h"
#include "scene/WorldServices.h"
#include "tests/support/CoreTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Starts the core services once for the whole test program, with the scene classes registered, and
// stops them after the last test.
class COnlineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreTestServices(CoreTestOptions(nullptr, &RegisterSceneClasses)); }
    void TearDown() override { StopCoreTestServices(); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new COnlineEnvironment);

// Records the order in which the system is resumed and the game hears of messages.
std::vector<std::string> g_Order;

class CRecordingSystem : public ISystemServices
{
public:
    // Installs itself as the system services for as long as it lives and removes itself on
    // destruction, so each test gets a fresh recorder.
    CRecordingSystem() { InstallSystemServices(this); }
    ~CRecordingSystem() override { InstallSystemServices(nullptr); }
    // Appends to the same list as the game, so the tests can check the order of system calls
    // against game messages.
    void SetPaused(bool paused) override { g_Order.push_back(paused ? "pause" : "resume"); }
};

class CRecordingGame : public CGame
{
public:
    // The value is ignored; only the message name is recorded.
    void OnGlobalMessage(const std::string& message, unsigned int value) override { g_Order.push_back(message); }
};

class OnlineTest : public ::testing::Test
{
protected:
    // g_Order is global and lives across tests, so it is emptied before each one.
    void SetUp() override { g_Order.clear(); }
    // Members are built in this order and destroyed in reverse, so the system recorder is
    // installed before the game and provider exist and removed after they are gone.
    CRecordingSystem m_System;
    CRecordingGame m_Game;
    CSocialGamingProvider m_Provider;
};
} // namespace

TEST_F(OnlineTest, LeaderboardRequestsAnswerWithFixedValuesOnTheNextTick)
{
    EXPECT_EQ(m_Provider.GetLeaderboard("skeinly_total_scores"), nullptr);
    // Posting a result does not make a leaderboard record; only RequestLeaderboardInfo does.
    m_Provider.PostLeaderboardResult(1234.0, "skeinly_total_scores", false);
    m_Provider.RequestLeaderboardInfo("skeinly_total_scores");
    SGPLeaderboard* record = m_Provider.GetLeaderboard("skeinly_total_scores");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_NumEntries, 5125);
    EXPECT_EQ(record->m_Score, 28678.0);
    EXPECT_EQ(record->m_OtherScore, 21045.0);
    EXPECT_EQ(record->m_Rank, 2501);
    // A second request reuses the record but still queues its own message, which is why two
    // messages arrive on the tick.
    m_Provider.RequestLeaderboardInfo("skeinly_total_scores");
    EXPECT_EQ(m_Provider.GetLeaderboard("skeinly_total_scores"), record) << "one record per name";
    EXPECT_EQ(m_Provider.GetLeaderboard("other"), nullptr);

    EXPECT_TRUE(g_Order.empty()) << "results arrive as messages on the next tick";
    m_Game.OnTick(1.0f / 60.0f);
    EXPECT_EQ(g_Order, (std::vector<std::string>{"SGP_LeaderboardInfo", "SGP_LeaderboardInfo"}));
}

TEST_F(OnlineTest, NoServiceIsAvailable)
{
    m_Provider.Initialize();
    EXPECT_FALSE(m_Provider.ShowUI("skeinly_total_scores"));
    EXPECT_FALSE(m_Provider.IsPlayerSignedIn());
    m_Provider.CompleteAchievement("a", "b");
    m_Provider.OpenURL("https://example.invalid/");

    CAdsController ads;
    ads.Initialize();
    ads.AddCommercialBanner();
    ads.AddOurBanner();
    ads.ShowMoreGames();
    EXPECT_FALSE(ads.ShowFullScreenAd());
    ads.OnGlobalMessage("anything", 0);
    m_Game.OnTick(1.0f / 60.0f);
    EXPECT_TRUE(g_Order.empty());
}

TEST_F(OnlineTest, ClosingTheOverlayResumesTheSystemBeforeTheGameHearsOfIt)
{
    // Activation records no pause. Deactivation resumes the system at once, while both overlay
    // messages wait for the next tick.
    m_Provider.OnUIActivated();
    m_Provider.OnUIDeactivated();
    m_Game.OnTick(1.0f / 60.0f);
    EXPECT_EQ(g_Order, (std::vector<std::string>{"resume", "SGP_OnUIActivated", "SGP_OnUIDeactivated"}));
}
