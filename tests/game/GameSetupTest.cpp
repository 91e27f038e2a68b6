/*
 * Checks the game's set-up helpers and its application object: the physics filter tables, the
 * desktop menu remaps, device classification and class registration. A fixture then hands the
 * application a game state over the test's own folder and checks that it owns that state, reacts
 * to orientation and display-mode messages, and picks and reports the hovered node. Ticks put
 * global messages in the application's queue, and QueuedMessages reads back their names.
 */
#include "tests/game/GameTestSupport.h"

#include "drawables/SpriteNode.h"
#include "game/GameRegistration.h"
#include "game/app/GameApplication.h"
#include "game/app/GameSetup.h"
#include "physics/PhysicsShape2D.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>

namespace
{
// A sprite that is under the mouse exactly when the test says so.
class CHoverProbe : public CSpriteNode
{
    VESK_DECLARE_CLASS(CHoverProbe, CSpriteNode)
public:
    void InitClass(CPropertyBuilder& builder) {}
    // The position is ignored, so a test moves the mouse only by setting m_UnderMouse.
    bool OnInputHitTest(const Vector3& position) override { return m_UnderMouse; }
    bool m_UnderMouse = false;
};
VESK_IMPLEMENT_CLASS(CHoverProbe, 0)
}

TEST(GameSetup, InstallsTheGamesFourCategoriesAndEightMasks)
{
    // Fills the static category and mask tables of CPhysicsShape2D; the test frees them again at
    // its end.
    CGameSetup::InstallFilterTables();
    const unsigned short categories[] = {0x0001, 0x0002, 0x0004, 0x0008};
    const unsigned short masks[] = {0xFFFF, 0x0000, 0x0002, 0xFFFD, 0x0004, 0xFFFB, 0xFFF5, 0xFFF1};
    // These are assertions so the loops below never index past the tables' lengths.
    ASSERT_EQ(CPhysicsShape2D::s_NumFilterCategories, 4u);
    ASSERT_EQ(CPhysicsShape2D::s_NumFilterMasks, 8u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(CPhysicsShape2D::s_FilterCategories[i], categories[i]) << i;
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(CPhysicsShape2D::s_FilterMasks[i], masks[i]) << i;
    CPhysicsShape2D::FreeFilterTables();
}

TEST(GameSetup, DesktopLoadsThePcVariantsOfTheMenus)
{
    // Vector equality also compares order, so the pairs must come back in this order.
    const auto remaps = CGameSetup::DesktopSceneRemaps();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"menu", "menu_pc"}, {"menu_main", "menu_main_pc"}, {"menu_settings", "menu_settings_pc"}};
    EXPECT_EQ(remaps, expected);
}

TEST(GameSetup, DeviceClassComesFromTheLandscapeWidth)
{
    // The first four sizes come back with a fixed density whatever density is passed in, while the
    // last two keep the one passed. The 4:3 sizes are not wide and the others are. A 1366-wide
    // screen at 400 ppi counts as small, while a 1920-wide one at 96 ppi does not.
    struct
    {
        float width, height, ppi;
        float expectedPpi;
        bool small, wide;
    } cases[] = {
        {1024, 768, 100, 132, false, false}, {2048, 1536, 100, 264, false, false}, {480, 320, 100, 163, true, true},
        {960, 640, 100, 326, true, true},    {1920, 1080, 96, 96, false, true},    {1366, 768, 400, 400, true, true},
    };
    for (const auto& c : cases)
    {
        const CGameSetup::SDeviceClass device = CGameSetup::ClassifyDevice(c.width, c.height, c.ppi);
        EXPECT_EQ(device.pixelsPerInch, c.expectedPpi) << c.width;
        EXPECT_EQ(device.smallScreen, c.small) << c.width;
        EXPECT_EQ(device.wideScreen, c.wide) << c.width;
    }
}

TEST(GameSetup, TheRegistrationListNamesTheGamesTypes)
{
    // The global environment in GameTestSupport.cpp has already registered the classes once, so
    // this is a second call.
    RegisterGameClasses(); // twice changes nothing
    const std::vector<std::string> names = GameClassNames();
    for (const char* name : {"SLevelEntry", "SPackEntry", "SProfileEntry"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The game object over a game state of its own folder.
class GameApplicationTest : public GameDataTest
{
protected:
    void SetUp() override
    {
        // The game state goes to the application through the global. Destroying m_Game deletes it
        // and sets GGameData to null, as OwnsTheGameState checks.
        GGameData = new CGameData(UserFolder());
        m_Game = std::make_unique<CGameApplication>();
    }
    void TearDown() override
    {
        m_Game.reset(); // takes the game state with it
        CObject::ReleaseDestroyedObjects();
    }

    // Keeps only the message names, in queue order, and drops their values.
    std::vector<std::string> QueuedMessages() const
    {
        std::vector<std::string> texts;
        for (const auto& [text, value] : m_Game->m_GlobalMessages)
            texts.push_back(text);
        return texts;
    }

    std::unique_ptr<CGameApplication> m_Game;
};

TEST_F(GameApplicationTest, OwnsTheGameState)
{
    EXPECT_NE(GGameData, nullptr);
    m_Game.reset();
    EXPECT_EQ(GGameData, nullptr);
}

TEST_F(GameApplicationTest, OnlyQuarterTurnsChangeTheOrientation)
{
    // Zero, both half turns, 45 and 270 all leave the orientation at 0 and queue nothing; -90 is
    // the case shown to take.
    for (int ignored : {0, 180, -180, 45, 270})
    {
        m_Game->OnChangeDeviceOrientation(ignored);
        EXPECT_TRUE(m_Game->m_GlobalMessages.empty()) << ignored;
        EXPECT_EQ(m_Game->m_Orientation, 0) << ignored;
    }
    m_Game->OnChangeDeviceOrientation(-90);
    EXPECT_EQ(m_Game->m_Orientation, -90);
    EXPECT_EQ(QueuedMessages(), std::vector<std::string>{"ORIENTATION_CHANGED"});
}

TEST_F(GameApplicationTest, ADisplayModeChangeSavesTheProgress)
{
    // Records 44 for level 0 in memory only; the unrelated message that follows must not write the
    // file.
    GGameData->RecordScore(0, 44, 0.0f);
    m_Game->OnGlobalMessage("SomethingElse", 0);
    EXPECT_FALSE(UserFileExists("profile1.dat"));
    m_Game->OnGlobalMessage("DisplayModeHasChanged", 0);
    ASSERT_TRUE(UserFileExists("profile1.dat"));
    // A second game state read from the same folder sees 44, so the display-mode message saved the
    // progress to disk.
    EXPECT_EQ(CGameData(UserFolder()).GetLevelTable().GetLevel(0).m_BestScore, 44);
}

TEST_F(GameApplicationTest, HoverPicksOnlyVisibleClickableDrawables)
{
    // Asking for listener 1 gives the node an input listener, and that is what makes it count as
    // clickable here.
    auto clickable = [](CNode* node) {
        node->GetEventListener(1);
        return node;
    };
    CSpriteNode* button = MakeNode<CSpriteNode>("Button");
    EXPECT_EQ(CGameApplication::HoverTarget(button), nullptr) << "no input listener";
    clickable(button);
    EXPECT_EQ(CGameApplication::HoverTarget(button), button);

    // A plain node under the button has no drawing of its own, so hover goes to its drawable
    // parent.
    CNode* area = clickable(MakeNode<CNode>("Area", button));
    EXPECT_EQ(CGameApplication::HoverTarget(area), button) << "an input area hovers its drawable parent";
    CNode* loose = clickable(MakeNode<CNode>("Loose"));
    EXPECT_EQ(CGameApplication::HoverTarget(loose), nullptr) << "nothing drawable to show it";

    CSpriteNode* blocker = static_cast<CSpriteNode*>(clickable(MakeNode<CSpriteNode>("Blocker")));
    EXPECT_EQ(CGameApplication::HoverTarget(blocker), nullptr);
    CSpriteNode* layered = static_cast<CSpriteNode*>(clickable(MakeNode<CSpriteNode>("Layered")));
    layered->SetLayer(666);
    EXPECT_EQ(CGameApplication::HoverTarget(layered), nullptr);

    // Even a transparency just under 1 stops hover, and the child area follows its parent.
    button->SetTransparency(0.99f);
    EXPECT_EQ(CGameApplication::HoverTarget(button), nullptr) << "a fading button";
    EXPECT_EQ(CGameApplication::HoverTarget(area), nullptr) << "faded through its parent";
    button->SetTransparency(1.0f);
    EXPECT_EQ(CGameApplication::HoverTarget(area), button);
    EXPECT_EQ(CGameApplication::HoverTarget(nullptr), nullptr);

    for (CNode* node : {static_cast<CNode*>(button), loose, static_cast<CNode*>(blocker), static_cast<CNode*>(layered)})
        node->Destroy();
}

TEST_F(GameApplicationTest, HoverIsCheckedTenTimesASecondAndReportsEachChangeOnce)
{
    CFakeRenderServices passes; // nodes take input only in a pass
    CHoverProbe* first = MakeNode<CHoverProbe>("First");
    CHoverProbe* second = MakeNode<CHoverProbe>("Second");
    // Both probes are in the GUI2D pass, the pass the fake render services run, so they can take
    // input.
    first->m_RenderPasses = second->m_RenderPasses = TestPass::GUI2D;
    AddToWorld({first, second});
    first->GetEventListener(1);
    second->GetEventListener(1);
    m_Game->OnPlay(false);

    // Messages sent by one tick wait in the queue until the next one delivers them.
    std::vector<std::string> sent;
    // Each tick advances 1/60 s, so with a check every tenth of a second, 6 ticks (6 × 1/60 = 0.1
    // s) always reach the next check.
    auto tick = [&] {
        m_Game->OnTick(1.0f / 60.0f);
        for (const std::string& text : QueuedMessages())
            sent.push_back(text);
    };
    first->m_UnderMouse = true;
    tick();
    EXPECT_EQ(sent, std::vector<std::string>{"OnMouseHover"});
    EXPECT_EQ(GGameData->m_HoveredNode, first);

    // Over to the other button at once: nothing until the next check, a tenth of a second later.
    first->m_UnderMouse = false;
    second->m_UnderMouse = true;
    tick();
    EXPECT_EQ(sent.size(), 1u);
    // Between checks the hovered node reads as null, even though the mouse is over the second
    // probe.
    EXPECT_EQ(GGameData->m_HoveredNode, nullptr) << "the hovered node is only known on a check";
    for (int frame = 0; frame < 6; ++frame)
        tick();
    EXPECT_EQ(sent, (std::vector<std::string>{"OnMouseHover", "OnMouseHover"}));

    // Staying on it sends nothing more; leaving it sends one loss.
    for (int frame = 0; frame < 30; ++frame)
        tick();
    EXPECT_EQ(sent.size(), 2u);
    second->m_UnderMouse = false;
    for (int frame = 0; frame < 30; ++frame)
        tick();
    EXPECT_EQ(sent, (std::vector<std::string>{"OnMouseHover", "OnMouseHover", "OnMouseHoverLost"}));

    // A faded button is never hovered.
    first->SetTransparency(0.5f);
    first->m_UnderMouse = true;
    for (int frame = 0; frame < 30; ++frame)
        tick();
    EXPECT_EQ(sent.size(), 3u);
    first->Destroy();
    second->Destroy();
    // Frees the destroyed probes now, before the fixture's teardown destroys the game.
    CObject::ReleaseDestroyedObjects();
}
