// The draw-list order of a pass.
#include "RenderTestSupport.h"

#include "render/RenderObject.h"
#include "render/RenderOrder.h"
#include "scene/Node.h"

#include <algorithm>

using namespace RenderTest;

namespace
{
// Builds draw lists and reports their order. Nodes made here are destroyed in TearDown.
class RenderOrderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Removes the static clip-key hook a test may have installed, so later tests sort without
        // clip keys.
        InstallRenderClipKeys(nullptr);
        for (CNode* node : m_Nodes)
            node->Destroy();
        CObject::ReleaseDestroyedObjects();
    }
    CNode* Node(short layer)
    {
        CNode* node = CObject::CreateObject<CNode>();
        node->SetLayer(layer);
        m_Nodes.push_back(node);
        return node;
    }
    // The list built by inserting `objects` in order, as indices into `objects`.
    static std::vector<int> Order(std::vector<RenderObject>& objects)
    {
        std::vector<RenderObject*> list;
        for (RenderObject& object : objects)
            InsertRenderObject(list, &object);
        std::vector<int> order;
        for (RenderObject* object : list)
            order.push_back(int(object - objects.data()));
        return order;
    }
    std::vector<CNode*> m_Nodes;
};

// Builds an object that carries only the sort inputs: owner, depth, blend mode, vertex data and
// texture.
RenderObject Make(CNode* owner, short depth, int blend, const void* vertices = nullptr, CTexture* texture = nullptr)
{
    RenderObject object;
    object.m_Owner = owner;
    object.m_Depth = depth;
    object.m_BlendMode = blend;
    object.m_Vertices = vertices;
    object.m_Texture = texture;
    return object;
}
}

// The effective layer is the owner's layer plus the depth, and 0 with no owner. Object 3 is
// therefore -5 + 20 = 15 and sorts last, object 1 at -5 sorts first, and object 0 at layer 10 sits
// behind all five layer-0 objects at position 6.
TEST_F(RenderOrderTest, LayerThenBlendModeThenData)
{
    CNode* back = Node(-5);
    CNode* front = Node(10);
    static const float dataA[1] = {}, dataB[1] = {};
    std::vector<RenderObject> objects = {
        Make(front, 0, BM_Alpha),         // 0: layer 10
        Make(back, 0, BM_Add),            // 1: layer -5
        Make(nullptr, 0, BM_Add),         // 2: layer 0
        Make(back, 20, BM_Disabled),      // 3: layer 15 through the depth
        Make(nullptr, 0, BM_Disabled),    // 4: layer 0, smaller blend mode than 2
        Make(nullptr, 0, BM_Add, dataB),  // 5
        Make(nullptr, 0, BM_Add, dataA),  // 6
        Make(nullptr, 0, BM_Add, dataB),  // 7: next to its equal 5
    };
    std::vector<int> order = Order(objects);
    // Same layer and mode: sorted by vertex data, equal data adjacent.
    const auto pos = [&](int i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
    EXPECT_EQ(order.front(), 1);
    EXPECT_EQ(pos(4), 1);
    EXPECT_EQ(pos(2), 2) << "no vertex data sorts first";
    EXPECT_EQ(std::abs(pos(5) - pos(7)), 1) << "equal vertex data stays adjacent";
    // Object 7 was inserted after object 5 and lands just before it: an incoming object that ties
    // with one already listed is placed in front of it.
    EXPECT_LT(pos(7), pos(5)) << "a tie goes before its equal";
    EXPECT_EQ(pos(0), 6);
    EXPECT_EQ(order.back(), 3);
}

// 32000 + 1000 = 33000 does not fit a signed 16-bit layer and becomes 33000 - 65536 = -32536. The
// supposedly top object therefore sorts before the layer-0 one.
TEST_F(RenderOrderTest, EffectiveLayerIsSixteenBitsAndClipRectanglesGroup)
{
    CNode* top = Node(32000);
    std::vector<RenderObject> objects = {
        Make(nullptr, 0, BM_Alpha),
        Make(top, 1000, BM_Alpha), // 33000 wraps to a negative layer
    };
    EXPECT_EQ(Order(objects), (std::vector<int>{1, 0}));

    static int clipA;
    CNode* clipped = Node(0);
    CNode* other = Node(0);
    struct CClipLayerZero : IRenderClipKeys
    {
        // Both `clipped` and `other` are layer 0, so both get &clipA; the object with no owner
        // gets no key. The expected order puts that unclipped object first, then the two that
        // share the key, next to each other.
        const void* ClipKeyOf(const CNode* node) override { return node->GetLayer() == 0 ? &clipA : nullptr; }
    };
    static CClipLayerZero s_Keys;
    InstallRenderClipKeys(&s_Keys);
    std::vector<RenderObject> clips = {
        Make(clipped, 0, BM_Disabled), // clip rectangle: after every unclipped object of the layer
        Make(nullptr, 0, BM_Shadow),
        Make(other, 0, BM_Disabled),
    };
    EXPECT_EQ(Order(clips), (std::vector<int>{1, 2, 0}));
}
