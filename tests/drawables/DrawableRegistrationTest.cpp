/*
 * Checks that reflection registers the drawable enumerations with fixed option values and records
 * each drawable class's own properties in declaration order. It also checks that the listed
 * classes can be created from their names alone.
 */
#include "DrawablesTestSupport.h"

#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "reflection/Class.h"
#include "reflection/Enum.h"
#include "reflection/Property.h"
#include "reflection/RTTISystem.h"

#include <string>
#include <vector>

namespace
{
// Scene and template files name these options and properties; their values and order are the file format.
TEST(DrawableRegistration, EnumerationsCarryTheirValues)
{
    struct Case
    {
        const char* enumeration;
        const char* option;
        int value;
    };
    // The ASSERT below stops the whole test at the first enumeration that is not registered; a
    // wrong or missing option only fails its own case.
    const Case cases[] = {
        {"EGUIOrientation", "OR_Vertical", 1},   {"EGUIHAlignment", "HA_Right", 2},
        {"EGUIVAlignment", "VA_Center", 1},      {"EBlendMode", "BM_Disabled", 0},
        {"EBlendMode", "BM_AddWithAlpha", 3},    {"EBlendMode", "BM_SolidColor", 8},
        {"EBlendMode", "BM_Colored", 13},        {"EDeformationType", "DT_SinusTop", 4},
    };
    for (const Case& c : cases)
    {
        CEnum* found = GRTTI->FindEnum(CName(c.enumeration));
        ASSERT_NE(found, nullptr) << c.enumeration;
        // -1 is the value left behind if FindValue never writes one.
        int value = -1;
        EXPECT_TRUE(found->FindValue(CName(c.option), value)) << c.option;
        EXPECT_EQ(value, c.value) << c.option;
    }
}

TEST(DrawableRegistration, ClassesAreMadeByNameWithTheirPropertiesInOrder)
{
    auto names = [](CClass* cls) {
        std::vector<std::string> out;
        // Only local properties are listed, so each class is checked against the properties it
        // declares itself, in their registered order.
        for (IProperty* property : cls->GetLocalProperties())
            out.push_back(property->GetName().c_str());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(CDrawableNode::GetStaticClass()), Names({"Color", "BlendMode"}));
    EXPECT_EQ(names(CSpriteNode::GetStaticClass()), Names({"Size", "AnchorPoint", "Texture"}));
    EXPECT_EQ(names(CMotionSpriteNode::GetStaticClass()),
              Names({"MotionSprite", "Animation", "Size", "AnchorPoint", "AnimSpeed"}));
    for (const char* name : {"CSpriteNode", "CAnimatedSpriteNode", "CMotionSpriteNode", "CSpriteDeformerGrid",
                             "CSpriteDeformerTexture", "CSpriteDeformerVerts", "CMotionBlurNode", "CEditPointNode",
                             "CMotionResource"})
    {
        // Each object made by name is released right away; only successful creation is checked.
        CObject* object = CObject::CreateObject(name);
        ASSERT_NE(object, nullptr) << name;
        object->Release();
    }
}
} // namespace
