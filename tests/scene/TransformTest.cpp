// Transforms: world matrices against Matrix::Compose, inheritance flags, snapping, the extra part,
// reading world values back, and the lazy once-per-frame update through the world.
#include "SceneTestSupport.h"

namespace
{
using TransformTest = SceneFixture;

// Compares all sixteen elements within 1e-4, which absorbs the rounding of the sine and cosine
// terms in Compose, and tags each failure with the case label and element index.
void ExpectMatrix(const Matrix& expected, const Matrix& actual, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-4f) << what << ", element " << i;
}
} // namespace

TEST_F(TransformTest, WorldMatrixFollowsTheParentAsTheFlagsSay)
{
    const Vector3 parentPosition(10, 20, 1), parentRotation(0, 0, 30), parentScale(2, 3, 1);
    const Vector3 position(1, 2, 0.5f), rotation(0, 0, 45), scale(0.5f, 0.5f, 1);
    const Matrix parentWorld = Matrix::Compose(parentPosition, parentRotation, parentScale);
    const Matrix local = Matrix::Compose(position, rotation, scale);
    // The expected matrix when only the parent's position is inherited: the child's own rotation
    // and scale, with translation (1,2,0.5) + (10,20,1) = (11,22,1.5).
    Matrix translatedOnly = local;
    translatedOnly.SetTranslation(position + parentPosition);

    struct Case
    {
        const char* what;
        unsigned char flags;
        Matrix expected;
    };
    // As these expectations read, ignoring rotation alone or translation alone still gives the
    // full product parentWorld * local; rotation and scale together give translation only, and all
    // three give the local matrix.
    const Case cases[] = {
        {"default flags follow the parent's translation only", TF_IgnoreParentRotation | TF_IgnoreParentScale,
         translatedOnly},
        {"no flags follow the whole parent", 0, parentWorld * local},
        {"all three make the node independent",
         TF_IgnoreParentTranslation | TF_IgnoreParentRotation | TF_IgnoreParentScale, local},
        {"a single rotation flag has no effect", TF_IgnoreParentRotation, parentWorld * local},
        {"translation alone has no effect", TF_IgnoreParentTranslation, parentWorld * local},
    };
    for (const Case& c : cases)
    {
        CNode* parent = Make<CNode>("Parent");
        CTransform* p = parent->CreateTransform();
        p->SetPosition(parentPosition);
        p->SetRotation(parentRotation);
        p->SetScale(parentScale);
        // The expected products take the parent's world matrix as Compose of its own three values,
        // with flags 0.
        p->SetFlags(0);
        CNode* child = Make<CNode>("Child", parent);
        CTransform* t = child->CreateTransform();
        t->SetPosition(position);
        t->SetRotation(rotation);
        t->SetScale(scale);
        t->SetFlags(c.flags);
        World()->AddNodeToRoot(parent);
        Tick();
        ExpectMatrix(c.expected, t->GetWorldMatrix(), c.what);
        // Only the case with all three flags counts as independent, and only there is the child
        // expected to have no parent transform.
        const bool independent = (c.flags & 28) == 28;
        EXPECT_EQ(child->GetParentTransform(), independent ? nullptr : p) << c.what;
        // Destroying the parent and ticking before the next case means each case builds a fresh
        // pair under the root.
        parent->Destroy();
        Tick();
    }
}

TEST_F(TransformTest, ChildWithoutTransformPassesTheNearestOneOn)
{
    CNode* top = Make<CNode>("Top");
    top->CreateTransform()->SetPosition(Vector3(5, 0, 0));
    CNode* group = Make<CNode>("Group", top);
    CNode* leaf = Make<CNode>("Leaf", group);
    leaf->CreateTransform()->SetPosition(Vector3(1, 1, 0));
    World()->AddNodeToRoot(top);
    Tick();
    // Group has no transform, so its nearest transform is found upward at Top, while its first
    // transform is found downward at Leaf.
    EXPECT_EQ(group->GetNearestTransform(), top->GetTransform());
    EXPECT_EQ(top->GetFirstTransform(), top->GetTransform());
    EXPECT_EQ(group->GetFirstTransform(), leaf->GetTransform());
    // Leaf follows Top through the transformless Group: (5,0,0) + (1,1,0) = (6,1,0).
    EXPECT_EQ(leaf->GetTransform()->GetWorldPosition(), Vector3(6, 1, 0));
}

TEST_F(TransformTest, SnappingExtraPartAndReadingBack)
{
    struct SnapCase
    {
        float x;
        float expected;
    };
    // Halves round upward, 10.5 to 11 and -10.5 to -10, while 3.2 drops to 3 and -3.7 to -4; z
    // keeps 0.25.
    for (SnapCase c : {SnapCase{10.5f, 11.0f}, SnapCase{-10.5f, -10.0f}, SnapCase{3.2f, 3.0f}, SnapCase{-3.7f, -4.0f}})
    {
        // A transform with no node is updated directly through Update, without a world or a tick.
        CTransform t;
        t.SetFlags(TF_SnapToPixel);
        t.SetPosition(Vector3(c.x, c.x, 0.25f));
        t.Update();
        EXPECT_EQ(t.GetWorldPosition(), Vector3(c.expected, c.expected, 0.25f)) << c.x;
    }

    CTransform t;
    t.SetRotation(Vector3(0, 0, 10));
    t.SetScale(Vector3(1, 2, 3));
    ExtraTrans* extra = t.CreateExtra();
    EXPECT_EQ(t.CreateExtra(), extra);
    extra->m_Scale = 2.0f;
    extra->m_Rotation = Vector3(0, 0, 20);
    extra->m_Position = Vector3(1, 0, 0);
    t.Update();
    // The extra part adds to rotation and position and multiplies scale: z rotation 10 + 20 = 30,
    // scale (1,2,3) * 2 = (2,4,6), position (0,0,0) + (1,0,0).
    ExpectMatrix(Matrix::Compose(Vector3(1, 0, 0), Vector3(0, 0, 30), Vector3(2, 4, 6)), t.GetWorldMatrix(), "extra");

    // Set copies the extra part into one of its own.
    CTransform copy;
    copy.Set(&t);
    ASSERT_NE(copy.GetExtra(), nullptr);
    EXPECT_NE(copy.GetExtra(), t.GetExtra());
    EXPECT_EQ(copy.GetExtra()->m_Scale, 2.0f);
    delete copy.GetExtra();
    delete t.GetExtra();

    struct RotationCase
    {
        Vector3 rotation;
        Vector3 expected;
    };
    // A negative z angle reads back as its value plus 360, -90 as 270; the x and y cases come back
    // as set.
    const RotationCase rotations[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(0, 0, -90), Vector3(0, 0, 270)},
        {Vector3(0, 0, 45), Vector3(0, 0, 45)},
        {Vector3(30, 0, 0), Vector3(30, 0, 0)},
        {Vector3(0, 20, 0), Vector3(0, 20, 0)},
    };
    for (const RotationCase& c : rotations)
    {
        CTransform r;
        r.SetRotation(c.rotation);
        r.Update();
        EXPECT_TRUE(r.GetWorldRotation().Equals(c.expected, 1e-3f))
            << c.rotation.z << " -> " << r.GetWorldRotation().z;
    }

    CTransform scaled;
    scaled.SetScale(Vector3(2, -3, 4));
    scaled.Update();
    EXPECT_EQ(scaled.GetWorldScale(), Vector3(2, -3, 4)) << "a diagonal matrix keeps the signs";
    scaled.SetRotation(Vector3(0, 0, 90));
    scaled.Update();
    // Once turned 90 degrees about z, the scale read back from the matrix loses the negative sign
    // of y.
    EXPECT_TRUE(scaled.GetWorldScale().Equals(Vector3(2, 3, 4), 1e-5f));

    CTransform planar;
    planar.SetPosition(Vector3(1, 2, 7));
    planar.SetRotation(Vector3(5, 6, 0));
    // Set2DTransform replaces x, y and the z rotation only; z position 7 and the x and y rotations
    // 5 and 6 stay.
    planar.Set2DTransform(3, 4, 90);
    EXPECT_EQ(planar.GetPosition(), Vector3(3, 4, 7)) << "z orders input and stays";
    EXPECT_EQ(planar.GetRotation(), Vector3(5, 6, 90));
}

TEST_F(TransformTest, WorldMatricesUpdateOnceAtTheEndOfTheTick)
{
    CNode* parent = Make<CNode>("Parent");
    CTransform* p = parent->CreateTransform();
    CNode* child = Make<CNode>("Child", parent);
    CTransform* c = child->CreateTransform();
    c->SetPosition(Vector3(1, 0, 0));
    World()->AddNodeToRoot(parent);
    Tick();
    EXPECT_EQ(c->GetWorldPosition(), Vector3(1, 0, 0));

    // Setting the parent's position only queues the change: the queued flag spreads to the child
    // and world positions keep their old values until the tick ends.
    p->SetPosition(Vector3(10, 0, 0));
    EXPECT_TRUE(child->HasFlag(CNode::NF_TransformQueued)) << "the request reaches the descendants";
    EXPECT_EQ(c->GetWorldPosition(), Vector3(1, 0, 0)) << "nothing moves before the tick ends";
    // A second change in the same frame adds nothing; the list holds one entry each for parent and
    // child.
    p->Move(Vector3(5, 0, 0));
    EXPECT_EQ(World()->GetTransformUpdateList().size(), 2u) << "queued once per frame";
    const unsigned frame = GFrameNr;
    Tick();
    // Both changes land together: 10 + 5 from the parent plus the child's own 1 gives x = 16, and
    // the child records the frame number read before the tick.
    EXPECT_EQ(c->GetWorldPosition(), Vector3(16, 0, 0));
    EXPECT_EQ(c->GetUpdateFrame(), frame);
    EXPECT_FALSE(child->HasFlag(CNode::NF_TransformQueued));

    // Hidden nodes are not placed; showing them queues them.
    parent->Show(false);
    // While the parent is hidden its new position 20 is not applied; showing it again queues the
    // update, giving 20 + 1 = 21 after the next tick.
    p->SetPosition(Vector3(20, 0, 0));
    Tick();
    EXPECT_EQ(c->GetWorldPosition(), Vector3(16, 0, 0));
    parent->Show(true);
    Tick();
    EXPECT_EQ(c->GetWorldPosition(), Vector3(21, 0, 0));

    // A node released while queued leaves the list.
    p->SetPosition(Vector3(0, 0, 0));
    // The child is destroyed and released while still queued; the next tick must place the parent
    // without reaching the freed child.
    child->Destroy();
    CObject::ReleaseDestroyedObjects();
    Tick();
    EXPECT_EQ(p->GetWorldPosition(), Vector3(0, 0, 0));
}
