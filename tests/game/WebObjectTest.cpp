// Web objects and links on their own: amount pictures, merge scoring, knots, undo copies, the editor's
// link operations and the strands' joints and ropes.
#include "tests/game/WebTestScene.h"

#include "drawables/SpriteNode.h"
#include "game/web/WebLink.h"
#include "game/web/WebScoring.h"
#include "gui/TextNode.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "reflection/RTTISystem.h"
#include "render/RenderObject.h"
#include "tests/support/LogCapture.h"

#include <vector>

namespace
{
class WebObjectTest : public WebSceneTest
{
protected:
    void SetUp() override
    {
        WebSceneTest::SetUp();
        // Whole awards are kept, and the tests pick out points and type.
        SetWebScoreSink([this](const SWebScoreAward& award) { m_Awards.push_back(award); });
    }
    std::vector<SWebScoreAward> m_Awards;
};

// A thrown copy of `kind` with `amount`, detached (as the controller makes them before they fly).
CGOWebObject* Thrown(WebSceneTest& test, const std::string& kind, unsigned char amount)
{
    // The copy starts as level food at (5, 5), is detached, then prepared, and its amount is set
    // last; callers release it themselves, or through ReleaseDestroyedObjects once a hit destroyed
    // it.
    CGOWebObject* copy = test.Food("Thrown", kind, Vector2(5, 5));
    test.m_Level->RemoveChild(copy);
    copy->PrepareForLevel();
    copy->m_Amount = amount;
    return copy;
}
} // namespace

TEST_F(WebObjectTest, AmountPicksThePictureAndShowsLargeAmountsAsText)
{
    CGOWebObject* honey = Food("Honey", "honey", Vector2(0, 0));
    Start();
    ASSERT_EQ(honey->m_Kind, CName("honey"));
    struct Case
    {
        unsigned char amount;
        const char* texture;
        const char* text; // null: no number shown
    };
    // Amount 1 shows the base picture, 2 shows _2, and 3 or more shows _3; above 3 the number is
    // also shown as text, so 7 gives honey_3 with "7". The last two cases step back down to check
    // that the text goes away again.
    const Case cases[] = {{1, "honey", nullptr}, {2, "honey_2", nullptr}, {3, "honey_3", nullptr},
                          {7, "honey_3", "7"},   {2, "honey_2", nullptr}, {1, "honey", nullptr}};
    for (const Case& c : cases)
    {
        honey->SetAmount(c.amount);
        EXPECT_EQ(honey->GetSpriteTexture(), c.texture) << int(c.amount);
        if (c.text)
        {
            ASSERT_NE(honey->GetAmountText(), nullptr) << int(c.amount);
            EXPECT_EQ(honey->GetAmountText()->GetText(), c.text);
        }
        else
            EXPECT_EQ(honey->GetAmountText(), nullptr) << int(c.amount) << ": the number goes at 3 and below";
    }
}

TEST_F(WebObjectTest, MergeAddsAmountsAndAwardsByTheRules)
{
    struct Case
    {
        const char* name;
        unsigned char target, thrown;
        short bounces;
        unsigned char amount;
        std::vector<std::pair<int, int>> awards; // (points, type)
    };
    // Points follow the thrown amount: one gives {5, 0} even into three, two gives {10, 1}. A
    // bounce adds {20, 3}, but after a bounce the one-into-one merge awards only {20, 3} without
    // its {5, 0}.
    const Case cases[] = {
        {"one into one", 1, 1, 0, 2, {{5, 0}}},
        {"two into two", 2, 2, 0, 4, {{10, 1}}},
        {"one into three", 3, 1, 0, 4, {{5, 0}}},
        {"after a bounce", 1, 1, 1, 2, {{20, 3}}},
        {"two into two after a bounce", 2, 2, 2, 4, {{10, 1}, {20, 3}}},
    };
    CGOWebObject* target = Food("Rowan", "rowan", Vector2(0, 0));
    Start();
    for (const Case& c : cases)
    {
        m_Awards.clear();
        // The counters and bounce count are reset for each case, so merges from earlier cases
        // build no streak and earlier bounces add no bounce award.
        GGameData->m_Counters = SLevelCounters();
        GGameData->m_BounceCount = c.bounces;
        target->SetAmount(c.target);
        CGOWebObject* thrown = Thrown(*this, "rowan", c.thrown);
        // The merge leaves the thrown copy alive, so it is released by hand.
        target->Merge(thrown);
        thrown->Release();
        EXPECT_EQ(target->GetAmount(), c.amount) << c.name;
        std::vector<std::pair<int, int>> got;
        for (const SWebScoreAward& award : m_Awards)
            got.emplace_back(award.m_Points, award.m_Type);
        EXPECT_EQ(got, c.awards) << c.name;
    }
}

TEST_F(WebObjectTest, FourMergesOfOneKindInARowAwardTheStreakAndAPuffBreaksIt)
{
    CGOWebObject* target = Food("Rowan", "rowan", Vector2(0, 0));
    CGOWebObject* other = Food("Walnut", "walnut", Vector2(2, 0));
    Start();
    // Returns the points of the first type-2 award from one hit, or 0 if there is none.
    auto throwInto = [&](CGOWebObject* into, const char* kind) {
        m_Awards.clear();
        CGOWebObject* thrown = Thrown(*this, kind, 1);
        EXPECT_TRUE(into->OnHitByThrown(thrown));
        // Copies destroyed by the hit are released at once, so they do not pile up across the
        // throws.
        CObject::ReleaseDestroyedObjects();
        for (const SWebScoreAward& award : m_Awards)
            if (award.m_Type == 2)
                return award.m_Points;
        return 0;
    };
    EXPECT_EQ(throwInto(target, "rowan"), 0);
    EXPECT_EQ(throwInto(target, "rowan"), 0);
    EXPECT_EQ(throwInto(target, "rowan"), 0);
    // The fourth merge of the same kind in a row awards 25, and the fifth begins a new count.
    EXPECT_EQ(throwInto(target, "rowan"), 25) << "the fourth merge in a row";
    EXPECT_EQ(throwInto(target, "rowan"), 0) << "the streak starts again";
    // Rowan into walnut does not merge; it clears the last merged kind, so three more rowan merges
    // award nothing before the next 25.
    EXPECT_EQ(throwInto(other, "rowan"), 0) << "wrong kind: a puff";
    EXPECT_EQ(GGameData->m_Counters.m_LastMergedKind, CName());
    EXPECT_EQ(throwInto(target, "rowan"), 0);
    EXPECT_EQ(throwInto(target, "rowan"), 0);
    EXPECT_EQ(throwInto(target, "rowan"), 0) << "the puff broke the streak";
    EXPECT_EQ(throwInto(target, "rowan"), 25);
    EXPECT_EQ(other->GetAmount(), 1) << "food of another kind is not changed";
}

TEST_F(WebObjectTest, KnotsAndNailsLetThrownObjectsPass)
{
    CGOWebObject* knot = Food("Knot", "knot", Vector2(0, 0));
    CGOWebObject* nail = Food("Nail", "nail", Vector2(1, 0));
    Start();
    for (CGOWebObject* object : {knot, nail})
    {
        CGOWebObject* thrown = Thrown(*this, "rowan", 1);
        // OnHitByThrown returns false for both, and the thrown copy is neither merged nor marked
        // for destruction.
        EXPECT_FALSE(object->OnHitByThrown(thrown)) << object->GetName().c_str();
        EXPECT_FALSE(thrown->IsMarkedToDestroy());
        thrown->Release();
    }
}

TEST_F(WebObjectTest, ThrownPieceBecomesAKnotAndUndoBringsTheFoodBack)
{
    CGOWebObject* a = Food("A", "honey", Vector2(0, 0));
    CGOWebObject* b = Food("B", "honey", Vector2(1, 0));
    CGOWebObject* lone = Food("Lone", "walnut", Vector2(3, 0));
    // The pair is linked before Start.
    ASSERT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    Start();
    a->SetAmount(2);
    // Undo state is stored for all three before anything changes.
    for (CGOWebObject* object : {a, b, lone})
        object->StoreUndoState();

    a->TurnIntoKnot(nullptr);
    lone->TurnIntoKnot(nullptr);
    EXPECT_EQ(a->m_Kind, CName("knot"));
    EXPECT_EQ(a->GetSpriteTexture(), "knot");
    EXPECT_EQ(a->GetAmount(), 1);
    // Only the mergeable flag is left.
    EXPECT_EQ(a->GetWBFlags(), WBF_IsMergeable) << "no longer draggable or throwable";
    // Whether a knot shows depends on its strands: a, linked to b, shows, and the unlinked lone
    // piece hides.
    EXPECT_TRUE(a->GetSprite()->IsShown()) << "a knot on strands shows";
    EXPECT_FALSE(lone->GetSprite()->IsShown()) << "a knot without strands hides";

    for (CGOWebObject* object : {a, b, lone})
        object->RestoreUndoState();
    EXPECT_EQ(a->m_Kind, CName("honey"));
    EXPECT_EQ(a->GetAmount(), 2);
    EXPECT_EQ(a->GetSpriteTexture(), "honey_2");
    EXPECT_EQ(a->GetWBFlags(), WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable);
    EXPECT_TRUE(lone->GetSprite()->IsShown());
    EXPECT_EQ(lone->GetSpriteTexture(), "walnut");
}

// ---------------------------------------------------------------------------------------------------
// Links

TEST_F(WebObjectTest, LinkingStoresOnePairWhateverTheOrderOrRepeats)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1.5f, 0));
    CGOWebObject* far = Food("Far", "rowan", Vector2(5, 0));
    // LinkObjects returns true only when it adds a pair. A limit of 0 accepts b at 1.5 apart,
    // while a limit of 2 refuses far at 5.
    EXPECT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    EXPECT_FALSE(CGOWebLink::LinkObjects(a, b, 0.0f));
    EXPECT_FALSE(CGOWebLink::LinkObjects(b, a, 0.0f)) << "the pair already exists from the other end";
    EXPECT_FALSE(CGOWebLink::LinkObjects(a, a, 0.0f));
    EXPECT_FALSE(CGOWebLink::LinkObjects(a, far, 2.0f)) << "farther than the limit";
    ASSERT_EQ(a->GetLinks().size(), 1u);
    ASSERT_EQ(b->GetLinks().size(), 1u);
    // The pair is stored on both ends, but only the first object's link asks for a joint, and the
    // back link's B end points at a.
    EXPECT_TRUE(a->GetLinks()[0]->m_CreateJoint);
    EXPECT_FALSE(b->GetLinks()[0]->m_CreateJoint);
    EXPECT_EQ(b->GetLinks()[0]->m_WebObjectB, a);

    // Unlinking removes both stored halves, so it counts 2 whichever end is named first.
    EXPECT_EQ(CGOWebLink::UnlinkObjects(b, a), 2);
    EXPECT_TRUE(a->GetLinks().empty());
    EXPECT_TRUE(b->GetLinks().empty());
}

// The designer's selection: every pair within reach is tied (two objects whatever their distance),
// unlinking takes the strands among the selection (or all of one object's), and the level's joints are
// rebuilt on the next tick.
TEST_F(WebObjectTest, SelectionLinksAndUnlinksAndTheLevelRebuilds)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1, 0));
    CGOWebObject* c = Food("C", "rowan", Vector2(0, 1));
    CGOWebObject* far = Food("Far", "rowan", Vector2(6, 0));
    Start();
    // a, b and c lie within 2 of each other (1, 1 and about 1.41 apart), giving 3 pairs; far, 6
    // away, is out of reach.
    EXPECT_EQ(CGOWebLink::LinkSelection({a, b, c, far}, 2.0f), 3) << "far is out of reach of all three";
    EXPECT_TRUE(far->GetLinks().empty());
    // With exactly two objects the limit is ignored, so a and far, 6 apart, are tied.
    EXPECT_EQ(CGOWebLink::LinkSelection({a, far}, 2.0f), 1) << "two selected objects are tied whatever the limit";
    Tick();
    // The strands are rebuilt from the links on the next tick: three among a, b, c plus a to far.
    EXPECT_EQ(m_Controller->GetStrands().size(), 4u) << "the joints were rebuilt";

    // The three pairs among the selection are removed, each counted twice, while a keeps its
    // strand to far.
    EXPECT_EQ(CGOWebLink::UnlinkSelection({a, b, c}), 6) << "three strands among them, each stored twice";
    EXPECT_EQ(a->GetLinks().size(), 1u) << "the strand to far stays";
    EXPECT_TRUE(b->GetLinks().empty());
    // A single selected object loses all its links: one pair, counted twice.
    EXPECT_EQ(CGOWebLink::UnlinkSelection({far}), 2);
    EXPECT_TRUE(a->GetLinks().empty());
    Tick();
    EXPECT_TRUE(m_Controller->GetStrands().empty());
    // With no strands, the rope has no vertices either.
    EXPECT_TRUE(m_Controller->GetRopePositions().empty());
}

// Devices that never carry strands are known by class name; until their classes exist every web object
// can be linked, and once one does, its instances are refused.
TEST_F(WebObjectTest, DevicesThatNeverCarryStrandsAreRefused)
{
    CGOWebObject* food = Food("Food", "rowan", Vector2(0, 0));
    struct Case
    {
        const char* className;
        bool refusedFirst;
        bool refusedSecond;
    };
    // The first four classes are refused whichever side they are on; a cannon is refused only as
    // the first object, so food can still be linked to it.
    const Case cases[] = {{"CGOWebObjectMultiplier", true, true}, {"CGOWebObjectFreezer", true, true},
                          {"CGOWebObjectBlocker", true, true},    {"CGOWebObjectSwitch", true, true},
                          {"CGOWebObjectCannon", true, false},    {"CGOWebObjectSucker", false, false},
                          {"CGOWebObject", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        CClass* cls = GRTTI->FindClassByString(c.className);
        // Classes not registered in RTTI are skipped.
        if (!cls)
            continue; // not registered yet: nothing to refuse
        // Each device is created through RTTI as a web object and released at the end of its case.
        auto* device = Cast<CGOWebObject>(CObject::CreateObjectStatic(cls, nullptr, 0, true));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(CGOWebLink::NeverCarriesStrands(device, true), c.refusedFirst);
        EXPECT_EQ(CGOWebLink::NeverCarriesStrands(device, false), c.refusedSecond);
        EXPECT_EQ(CGOWebLink::LinkObjects(device, food, 0.0f), !c.refusedFirst);
        // Every attempt is undone, so the next attempt is judged on the class and not refused as a
        // repeat.
        CGOWebLink::UnlinkObjects(device, food);
        EXPECT_EQ(CGOWebLink::LinkObjects(food, device, 0.0f), !c.refusedSecond);
        CGOWebLink::UnlinkObjects(device, food);
        device->Release();
    }
    EXPECT_FALSE(CGOWebLink::NeverCarriesStrands(food, true));
    // A null object has no class to match and is not refused.
    EXPECT_FALSE(CGOWebLink::NeverCarriesStrands(nullptr, true)) << "no class to match";
}

TEST_F(WebObjectTest, CleaningRemovesSelfMissingAndRepeatedLinks)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1, 0));
    ASSERT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    // Builds a raw one-sided link on `from`, bypassing every check that LinkObjects makes.
    auto add = [&](CGOWebObject* from, CGOWebObject* to) {
        auto* link = CObject::CreateObject<CGOWebLink>();
        link->m_WebObjectA = from;
        link->m_WebObjectB = to;
        from->AddLink(link);
    };
    // Three bad links are added: one to itself, one with a null end and a second a to b.
    add(a, a);
    add(a, nullptr);
    add(a, b); // repeat, same direction
    CLogCapture log;
    // CleanLinks returns the number of links it removed and logs that count.
    EXPECT_EQ(CGOWebLink::CleanLinks({a, b}), 3);
    EXPECT_TRUE(log.Contains("cleaned 3 links"));
    ASSERT_EQ(a->GetLinks().size(), 1u);
    EXPECT_EQ(a->GetLinks()[0]->m_WebObjectB, b);
    // The link made by LinkObjects, which comes first and asks for a joint, is the one kept.
    EXPECT_TRUE(a->GetLinks()[0]->m_CreateJoint) << "the first of the repeats stays";
    CLogCapture quiet;
    // A clean list yields 0 and logs nothing about cleaning.
    EXPECT_EQ(CGOWebLink::CleanLinks({a, b}), 0);
    EXPECT_FALSE(quiet.Contains("cleaned"));
}

TEST_F(WebObjectTest, EachStrandMakesOneSpringAndOneRope)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1.5f, 0));
    CGOWebObject* c = Food("C", "rowan", Vector2(0, 1));
    ASSERT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    ASSERT_TRUE(CGOWebLink::LinkObjects(c, a, 0.0f));
    // This link has no B end but still asks for a joint; building the strands must skip it.
    auto* dangling = CObject::CreateObject<CGOWebLink>();
    dangling->m_WebObjectA = b;
    dangling->m_CreateJoint = true;
    b->AddLink(dangling);
    Start();
    Tick();

    // Two strands remain, a to b and c to a.
    ASSERT_EQ(m_Controller->GetStrands().size(), 2u) << "the link without an end is skipped";
    CGOWebLink* ab = a->FindLinkTo(b);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ab->GetJoint(), nullptr);
    EXPECT_TRUE(ab->GetJoint()->IsValid());
    // The joint may shrink, and the link's rest distance is the 1.5 between a and b.
    EXPECT_TRUE(ab->GetJoint()->GetAllowShrink());
    EXPECT_FLOAT_EQ(ab->m_Distance, 1.5f);
    // Only the link that asks for a joint gets one.
    EXPECT_EQ(b->FindLinkTo(a)->GetJoint(), nullptr) << "the back link makes no joint";

    const auto& positions = m_Controller->GetRopePositions();
    const auto& uv = m_Controller->GetRopeTexCoords();
    // Two strands give eight vertices and eight texture coordinates, four per strand.
    ASSERT_EQ(positions.size(), 8u);
    ASSERT_EQ(uv.size(), 8u);
    // v is 3.75 = 1.5 x 2.5, the rest length of the a-b strand times the repeat rate, with u at
    // the far side, 1.
    EXPECT_FLOAT_EQ(uv[3].v, 3.75f) << "the texture repeats 2.5 times per unit of rest length";
    EXPECT_FLOAT_EQ(uv[3].u, 1.0f);
    // The first two vertices lie 0.08 apart.
    EXPECT_NEAR((positions[1] - positions[0]).Length(), 0.08f, 1e-5f);
    const RenderObject* batch = m_Controller->GetRopeRenderObject();
    ASSERT_NE(batch, nullptr);
    // The batch draws 4 triangles from 12 indices straight out of the controller's position array,
    // and index 7 is the last vertex.
    EXPECT_EQ(batch->m_Count, 4) << "two triangles a strand, in one batch";
    EXPECT_EQ(batch->m_IndexCount, 12);
    EXPECT_EQ(batch->m_Vertices, positions.data());
    EXPECT_EQ(batch->m_Indices[11], 7);
}

TEST_F(WebObjectTest, RemovingAnObjectTakesItsStrandsFromBothEnds)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1, 0));
    ASSERT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    Start();
    Tick();
    ASSERT_NE(a->FindLinkTo(b)->GetJoint(), nullptr);
    // RE_None removes the piece with no effect, and one tick applies it.
    a->Remove(CGOWebObject::RE_None, nullptr);
    Tick();
    // The removed object's partner loses its back link as well.
    EXPECT_TRUE(b->GetLinks().empty()) << "the partner's link back is gone";
    // After a requested rebuild, no strands remain and only b is still a web object.
    m_Controller->RequestRebuild();
    Tick();
    EXPECT_TRUE(m_Controller->GetStrands().empty());
    EXPECT_EQ(m_Controller->GetWebObjects().size(), 1u);
}

// A level file may hold only one half of a pair; removing the end it points at must not leave the
// other half pointing at a released object.
TEST_F(WebObjectTest, OneSidedLinkToARemovedObjectGoesWithIt)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1, 0));
    // The link exists on a alone; b holds nothing pointing back.
    auto* oneSided = CObject::CreateObject<CGOWebLink>();
    oneSided->m_WebObjectA = a;
    oneSided->m_WebObjectB = b;
    oneSided->m_CreateJoint = true;
    a->AddLink(oneSided);
    Start();
    Tick();
    ASSERT_EQ(m_Controller->GetStrands().size(), 1u);
    b->Remove(CGOWebObject::RE_None, nullptr);
    Tick();
    // Removing b also drops a's link to it.
    EXPECT_TRUE(a->GetLinks().empty());
    EXPECT_TRUE(m_Controller->GetStrands().empty());
    Tick(10); // the ropes are laid out without the released end
}
