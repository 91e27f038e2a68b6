// Shapes: what each builds into a fixture definition, how bad data is refused without reaching Box2D's
// assertions, and how the collision-filter tables decide what collides.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsShape2DBox.h"
#include "physics/PhysicsShape2DCircle.h"
#include "physics/PhysicsShape2DConvex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// The game's tables.
const unsigned short GameCategories[] = {0x0001, 0x0002, 0x0004, 0x0008};
// Once installed, these arrays are indexed by a shape's m_FilterCategory and m_FilterMask rather
// than those fields being used as bits.
const unsigned short GameMasks[] = {0xFFFF, 0x0000, 0x0002, 0xFFFD, 0x0004, 0xFFFB, 0xFFF5, 0xFFF1};

// Shapes come from CObject::CreateObject, so the smart pointers hand them back through Release
// rather than delete.
struct ShapeDeleter
{
    void operator()(CObject* object) const { object->Release(); }
};
template <class T>
using ShapePtr = std::unique_ptr<T, ShapeDeleter>;

template <class T>
ShapePtr<T> Make()
{
    return ShapePtr<T>(CObject::CreateObject<T>());
}

// Size is the full width and height, and rotation is in degrees. The result is handed over as the
// base type the tests work with.
ShapePtr<CPhysicsShape2D> Box(Vector2 size, float rotation = 0.0f, Vector2 at = Vector2())
{
    auto shape = Make<CPhysicsShape2DBox>();
    shape->m_Size = size;
    shape->m_Rotation = rotation;
    shape->m_LocalPosition = at;
    return ShapePtr<CPhysicsShape2D>(shape.release());
}

ShapePtr<CPhysicsShape2D> Circle(float radius, Vector2 at = Vector2())
{
    auto shape = Make<CPhysicsShape2DCircle>();
    shape->m_Radius = radius;
    shape->m_LocalPosition = at;
    return ShapePtr<CPhysicsShape2D>(shape.release());
}

ShapePtr<CPhysicsShape2D> Convex(std::vector<Vector2> vertices)
{
    auto shape = Make<CPhysicsShape2DConvex>();
    shape->m_Vertices = std::move(vertices);
    return ShapePtr<CPhysicsShape2D>(shape.release());
}

// Returns `count` points spaced evenly counter-clockwise on a circle, starting at (radius, 0).
// Ring(12, 1) has more corners than a Box2D polygon holds by default (8).
std::vector<Vector2> Ring(int count, float radius)
{
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i)
    {
        float a = 2.0f * b2_pi * float(i) / float(count);
        points.push_back(Vector2(radius * std::cos(a), radius * std::sin(a)));
    }
    return points;
}

// Polygon vertices as a sorted list, so that tests do not depend on Box2D's starting corner.
std::vector<std::pair<float, float>> Corners(const b2Shape* shape)
{
    std::vector<std::pair<float, float>> out;
    // The cast assumes a polygon; callers check the shape type first.
    auto* polygon = static_cast<const b2PolygonShape*>(shape);
    // Rounding to three decimals removes float noise from rotations, so 0.70000005 compares equal
    // to 0.7.
    for (int i = 0; i < polygon->m_count; ++i)
        out.push_back({std::round(polygon->m_vertices[i].x * 1000.0f) / 1000.0f,
                       std::round(polygon->m_vertices[i].y * 1000.0f) / 1000.0f});
    std::sort(out.begin(), out.end());
    return out;
}

class ShapeTest : public ::testing::Test
{
protected:
    // The filter tables are static state that some tests install. Freeing them after each test
    // lets the next one start without tables.
    void TearDown() override { CPhysicsShape2D::FreeFilterTables(); }
};
} // namespace

TEST_F(ShapeTest, BaseClassRegistersItsPropertiesInOrder)
{
    std::vector<std::string> names;
    // Local properties come back in registration order, and the expected list pins that order.
    for (IProperty* property : CPhysicsShape2D::GetStaticClass()->GetLocalProperties())
        names.push_back(property->GetName().c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Friction", "Restitution", "Density", "FilterGroupIndex",
                                               "FilterCategory", "FilterMask", "IsSensor", "LocalPosition"}));
    EXPECT_TRUE(CPhysicsShape2D::GetStaticClass()->IsAbstract());
    EXPECT_EQ(CPhysicsShape2DBox::GetStaticClass()->GetBase(), CPhysicsShape2D::GetStaticClass());
}

// Good shapes become the Box2D shape the authored values describe.
TEST_F(ShapeTest, GoodShapesBuildTheirGeometry)
{
    using Corner = std::pair<float, float>;
    struct Case
    {
        const char* what;
        std::function<ShapePtr<CPhysicsShape2D>()> make;
        std::vector<Corner> corners; // sorted; empty for circles
    };
    // Sizes are full extents, so Box({4, 2}) at (1, 0) spans x from -1 to 3 and y from -1 to 1. In
    // the 45 degree case, the corner (1, 0.01) turned clockwise becomes (1.01·0.707, -0.99·0.707)
    // = (0.714, -0.700), which fixes the sign. One convex vertex (5, 5) gains corners one unit
    // down on either side. Two vertices gain them one unit below the first. The hull drops the
    // inner point (1, 0.5).
    const Case cases[] = {
        {"box centred at its local position", [] { return Box({4, 2}, 0, {1, 0}); }, {{-1, -1}, {-1, 1}, {3, -1}, {3, 1}}},
        // The authored rotation is clockwise: +90 turns the long side upright either way, +45 shows the sign.
        {"box turned 90 degrees", [] { return Box({4, 2}, 90); }, {{-1, -2}, {-1, 2}, {1, -2}, {1, 2}}},
        {"box turned 45 degrees clockwise", [] { return Box({2, 0.02f}, 45); },
         {{-0.714f, 0.700f}, {-0.700f, 0.714f}, {0.700f, -0.714f}, {0.714f, -0.700f}}},
        {"one convex vertex widens into a triangle", [] { return Convex({{5, 5}}); }, {{4, 4}, {5, 5}, {6, 4}}},
        {"two convex vertices widen from the first", [] { return Convex({{0, 0}, {0, 2}}); },
         {{-1, -1}, {0, 2}, {1, -1}}},
        {"the hull of the vertices", [] { return Convex({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}); },
         {{0, 0}, {0, 2}, {2, 0}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShapePtr<CPhysicsShape2D> shape = c.make();
        b2FixtureDef def;
        shape->BuildShape(def, nullptr);
        ASSERT_NE(def.shape, nullptr);
        ASSERT_EQ(def.shape->GetType(), b2Shape::e_polygon);
        // Every built polygon must keep Box2D's skin radius b2_polygonRadius, which is 0.01.
        EXPECT_FLOAT_EQ(def.shape->m_radius, 0.01f);
        EXPECT_EQ(Corners(def.shape), c.corners);
    }

    ShapePtr<CPhysicsShape2D> circle = Circle(0.5f, {1, 2});
    b2FixtureDef def;
    circle->BuildShape(def, nullptr);
    ASSERT_NE(def.shape, nullptr);
    auto* built = static_cast<const b2CircleShape*>(def.shape);
    EXPECT_FLOAT_EQ(built->m_radius, 0.5f);
    // A circle keeps its radius and is offset by its local position; it is not turned into a
    // polygon.
    EXPECT_EQ(built->m_p, b2Vec2(1, 2));
}

// Each of these would make Box2D assert (and abort) or build a broken fixture. They are logged and
// give no Box2D shape, or a safe stand-in; nothing reaches Box2D's assertions.
TEST_F(ShapeTest, DegenerateShapesAreLoggedAndLeftOut)
{
    struct Case
    {
        const char* what;
        std::function<ShapePtr<CPhysicsShape2D>()> make;
        bool built;
        int corners; // of the built polygon
        const char* log;
    };
    // A zero, NaN or thinner-than-slop width gives no shape, while negative sizes are taken as
    // absolute values and still make four corners. Twelve ring points are cut down to 8. A NaN
    // vertex is dropped without a log line, leaving the triangle (0, 0), (1, 0), (0, 1).
    const Case cases[] = {
        {"box of zero width", [] { return Box({0, 2}); }, false, 0, "has no area"},
        {"box thinner than the slop", [] { return Box({0.001f, 2}); }, false, 0, "has no area"},
        {"box of NaN size", [] { return Box({NAN, 2}); }, false, 0, "has no area"},
        {"box of negative size", [] { return Box({-2, -1}); }, true, 4, "absolute value"},
        {"circle of zero radius", [] { return Circle(0); }, false, 0, "not positive"},
        {"circle of negative radius", [] { return Circle(-1); }, false, 0, "not positive"},
        {"convex without vertices", [] { return Convex({}); }, false, 0, "no vertices"},
        {"convex with collinear vertices", [] { return Convex({{0, 0}, {1, 1}, {2, 2}, {3, 3}}); }, false, 0,
         "collinear"},
        {"convex with one point repeated", [] { return Convex({{1, 1}, {1, 1}, {1, 1}}); }, false, 0, "collinear"},
        {"convex with points closer than the weld distance", [] { return Convex({{0, 0}, {0.001f, 0}, {0, 0.001f}}); },
         false, 0, "collinear"},
        {"convex with twelve corners", [] { return Convex(Ring(12, 1)); }, true, 8, "flattest are dropped"},
        {"convex with a NaN vertex among good ones", [] { return Convex({{0, 0}, {NAN, 1}, {1, 0}, {0, 1}}); }, true, 3,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        ShapePtr<CPhysicsShape2D> shape = c.make();
        b2FixtureDef def;
        shape->BuildShape(def, nullptr);
        EXPECT_EQ(def.shape != nullptr, c.built);
        // Circles have no corner count, so only polygons are counted.
        if (c.built && def.shape->GetType() == b2Shape::e_polygon)
        {
            EXPECT_EQ(static_cast<const b2PolygonShape*>(def.shape)->m_count, c.corners);
        }
        if (c.log)
        {
            // On failure, the message shows the first captured line, or says that nothing was
            // logged.
            EXPECT_TRUE(log.Contains(c.log)) << (log.Lines().empty() ? "no log line" : log.Lines()[0]);
        }
        else
            EXPECT_TRUE(log.Lines().empty());

        // Whatever was built is safe to hand to Box2D.
        if (def.shape)
        {
            // Each built definition goes into a real b2World on a dynamic body and is stepped
            // once, where Box2D would assert on a bad fixture.
            b2World world(b2Vec2(0, -10));
            b2BodyDef bodyDef;
            bodyDef.type = b2_dynamicBody;
            world.CreateBody(&bodyDef)->CreateFixture(&def);
            world.Step(TestStep, 8, 3);
        }
    }
}

TEST_F(ShapeTest, MaterialAndFilterComeFromTheProperties)
{
    // One 1 by 1 box with every material and filter property set is built three ways: without
    // tables, with the game's tables, and with indices past the tables.
    auto shape = Box({1, 1});
    shape->m_Friction = 0.7f;
    shape->m_Restitution = 0.1f;
    shape->m_Density = 3.0f;
    shape->m_IsSensor = true;
    shape->m_FilterGroupIndex = -4;
    shape->m_FilterCategory = 1;
    shape->m_FilterMask = 3;

    // Without tables the Box2D defaults stay.
    b2FixtureDef plain;
    // Friction, restitution, density, sensor flag and group index pass straight through. Without
    // tables, filter indices 1 and 3 are not looked up.
    shape->BuildShape(plain, nullptr);
    EXPECT_FLOAT_EQ(plain.friction, 0.7f);
    EXPECT_FLOAT_EQ(plain.restitution, 0.1f);
    EXPECT_FLOAT_EQ(plain.density, 3.0f);
    EXPECT_TRUE(plain.isSensor);
    EXPECT_EQ(plain.filter.groupIndex, -4);
    EXPECT_EQ(plain.filter.categoryBits, 0x0001);
    EXPECT_EQ(plain.filter.maskBits, 0xFFFF);

    // Now category index 1 reads GameCategories[1] = 0x0002, and mask index 3 reads GameMasks[3] =
    // 0xFFFD.
    CPhysicsShape2D::InstallFilterTables(GameCategories, 4, GameMasks, 8);
    b2FixtureDef filtered;
    shape->BuildShape(filtered, nullptr);
    EXPECT_EQ(filtered.filter.categoryBits, 0x0002);
    EXPECT_EQ(filtered.filter.maskBits, 0xFFFD) << "everything except category 0x0002";

    // Indices past the tables would read beyond them: logged, defaults kept.
    CLogCapture log;
    // Index 4 is one past the last category (valid indices are 0 to 3), and 200 is far past the
    // eight masks.
    shape->m_FilterCategory = 4;
    shape->m_FilterMask = 200;
    b2FixtureDef outside;
    shape->BuildShape(outside, nullptr);
    EXPECT_EQ(outside.filter.categoryBits, 0x0001);
    EXPECT_EQ(outside.filter.maskBits, 0xFFFF);
    EXPECT_TRUE(log.Contains("filter category 4 is outside the table of 4"));
    EXPECT_TRUE(log.Contains("filter mask 200 is outside the table of 8"));

    // A negative density would give a negative mass, which Box2D asserts on.
    shape->m_Density = -1.0f;
    b2FixtureDef negative;
    shape->BuildShape(negative, nullptr);
    // The negative density is replaced by 0, and the authored value appears in the log.
    EXPECT_EQ(negative.density, 0.0f);
    EXPECT_TRUE(log.Contains("density -1"));
}

// A box dropped on a static floor, each with shapes of the given filter indices: does it land?
TEST_F(ShapeTest, FilterTablesDecideWhatCollides)
{
    // Box2D's filter rule decides each case. When both shapes share a non-zero group index, a
    // positive group always collides and a negative one never does. Otherwise each mask must
    // contain the other's category. For example, faller mask index 6 (0xFFF5) against floor
    // category index 3 (0x0008) gives 0xFFF5 & 0x0008 = 0, so the box falls through. Category
    // index 2 (0x0004) passes floor mask 0xFFFD.
    CPhysicsShape2D::InstallFilterTables(GameCategories, 4, GameMasks, 8);
    struct Case
    {
        const char* what;
        unsigned char fallerCategory, fallerMask, floorCategory, floorMask;
        short fallerGroup, floorGroup;
        bool lands;
    };
    const Case cases[] = {
        {"defaults collide", 0, 0, 0, 0, 0, 0, true},
        {"a mask of nothing falls through", 0, 1, 0, 0, 0, 0, false},
        {"both masks must accept the other", 0, 0, 0, 1, 0, 0, false},
        {"category 0x0002 is refused by mask 3", 1, 0, 0, 3, 0, 0, false},
        {"category 0x0004 is accepted by mask 3", 2, 0, 0, 3, 0, 0, true},
        {"mask 6 refuses category 0x0008", 0, 6, 3, 0, 0, 0, false},
        {"a shared negative group never collides", 0, 0, 0, 0, -1, -1, false},
        {"a shared positive group always collides", 0, 1, 0, 1, 2, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case uses a bare b2World with no scene, so only the built fixture definitions
        // matter.
        b2World world(b2Vec2(0, -9.8f));
        auto floorShape = Box({20, 1});
        floorShape->m_FilterCategory = c.floorCategory;
        floorShape->m_FilterMask = c.floorMask;
        floorShape->m_FilterGroupIndex = c.floorGroup;
        auto fallerShape = Box({1, 1});
        fallerShape->m_FilterCategory = c.fallerCategory;
        fallerShape->m_FilterMask = c.fallerMask;
        fallerShape->m_FilterGroupIndex = c.fallerGroup;

        b2BodyDef floorDef;
        // A default body definition makes a static floor at the origin.
        b2Body* floor = world.CreateBody(&floorDef);
        b2FixtureDef def;
        floorShape->BuildShape(def, nullptr);
        floor->CreateFixture(&def);
        b2BodyDef fallerDef;
        fallerDef.type = b2_dynamicBody;
        // The faller starts at y = 3, which is 2.5 above the floor's top.
        fallerDef.position.Set(0, 3);
        b2Body* faller = world.CreateBody(&fallerDef);
        b2FixtureDef fallerFixture;
        fallerShape->BuildShape(fallerFixture, nullptr);
        faller->CreateFixture(&fallerFixture);

        // 120 steps is 2 s. A landed box rests at 1.0. Without contact the box falls to 3 -
        // 9.8·120·121/(2·3600) ≈ -16.8, well below -5.
        for (int i = 0; i < 120; ++i)
            world.Step(TestStep, 8, 3);
        if (c.lands)
            EXPECT_NEAR(faller->GetPosition().y, 1.0f, 0.05f) << "resting on the floor's top at y = 0.5";
        else
            EXPECT_LT(faller->GetPosition().y, -5.0f);
    }
}
