// The reflected math structures registered at start-up: names, sizes, property names, types and
// order as stored data needs them, and a round trip of an object holding each of them.
#include "ReflectionTestSupport.h"

#include "reflection/EngineTypes.h"
#include "reflection/RTTISystem.h"
#include "reflection/SimpleProperties.h"
#include "reflection/StructProperty.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

namespace
{
// Holds one member of each registered math structure, plus a vector of Vector3, so a single XML
// round trip covers all of them.
class CTestMathThing : public CObject
{
    VESK_DECLARE_CLASS(CTestMathThing, CObject)
public:
    void InitClass(CPropertyBuilder& builder)
    {
        using P = IProperty;
        VESK_PROPERTY(builder, Position, P::PF_Editable);
        VESK_PROPERTY(builder, Offset, P::PF_Editable);
        VESK_PROPERTY(builder, Area, P::PF_Editable);
        VESK_PROPERTY(builder, Cells, P::PF_Editable);
        VESK_PROPERTY(builder, Box, P::PF_Editable);
        VESK_PROPERTY(builder, Tint, P::PF_Editable);
        VESK_PROPERTY(builder, Key, P::PF_Editable);
        VESK_PROPERTY(builder, Pixel, P::PF_Editable);
        VESK_PROPERTY(builder, World, P::PF_Editable);
        VESK_PROPERTY(builder, Spread, P::PF_Editable);
        VESK_PROPERTY(builder, Count, P::PF_Editable);
        VESK_PROPERTY(builder, Fade, P::PF_Editable);
        VESK_PROPERTY(builder, Drift, P::PF_Editable);
        VESK_PROPERTY(builder, Grow, P::PF_Editable);
        VESK_PROPERTY(builder, Shade, P::PF_Editable);
        VESK_PROPERTY(builder, Glow, P::PF_Editable);
        VESK_PROPERTY(builder, Wobble, P::PF_Editable);
        VESK_PROPERTY(builder, Scatter, P::PF_Editable);
        VESK_PROPERTY(builder, Trail, P::PF_Editable);
    }

    Vector3 m_Position;
    Vector2 m_Offset;
    FRect m_Area;
    IRect m_Cells;
    AxisAlignedBox m_Box;
    Color m_Tint;
    ColorRGB m_Key;
    ColorRGBA m_Pixel;
    Matrix m_World;
    FloatRange m_Spread;
    IntRange m_Count;
    FloatControlVal m_Fade;
    VectorControlVal m_Drift;
    Vector2ControlVal m_Grow;
    ColorControlVal m_Shade;
    ColorFRange m_Glow;
    Vector2Range m_Wobble;
    VectorRange m_Scatter;
    std::vector<Vector3> m_Trail;
};
VESK_IMPLEMENT_CLASS(CTestMathThing, 0)
} // namespace

TEST(EngineTypes, RegisteredLayouts)
{
    struct Case
    {
        const char* name;
        unsigned size;
        std::vector<std::pair<const char*, const char*>> properties; // name, scalar type or structure
    };
    // Shared by AxisAlignedBox and VectorRange, which both hold two Vector3 corners.
    const std::vector<std::pair<const char*, const char*>> minMaxVector3 = {{"Min", "Vector3"}, {"Max", "Vector3"}};
    // Matrix reflects only twelve of its floats, M[0] to M[11]. Its size is taken from sizeof
    // because the unreflected elements still occupy memory.
    std::vector<std::pair<const char*, const char*>> matrix;
    static const char* const elements[] = {"M[0]", "M[1]", "M[2]", "M[3]", "M[4]",  "M[5]",
                                           "M[6]", "M[7]", "M[8]", "M[9]", "M[10]", "M[11]"};
    for (const char* element : elements)
        matrix.push_back({element, "Float"});
    const Case cases[] = {
        {"Vector2", 8, {{"X", "Float"}, {"Y", "Float"}}},
        {"Vector3", 12, {{"X", "Float"}, {"Y", "Float"}, {"Z", "Float"}}},
        {"FRect", 16, {{"X", "Float"}, {"Y", "Float"}, {"Width", "Float"}, {"Height", "Float"}}},
        {"IRect", 16, {{"X", "Int32"}, {"Y", "Int32"}, {"Width", "Int32"}, {"Height", "Int32"}}},
        {"AxisAlignedBox", 24, minMaxVector3},
        {"Color", 16, {{"Red", "Float"}, {"Green", "Float"}, {"Blue", "Float"}, {"Alpha", "Float"}}},
        {"ColorRGB", 3, {{"r", "Uint8"}, {"g", "Uint8"}, {"b", "Uint8"}}},
        {"ColorRGBA", 4, {{"r", "Uint8"}, {"g", "Uint8"}, {"b", "Uint8"}, {"a", "Uint8"}}},
        {"Matrix", unsigned(sizeof(Matrix)), matrix},
        {"FloatRange", 8, {{"Min", "Float"}, {"Max", "Float"}}},
        {"IntRange", 8, {{"Min", "Int32"}, {"Max", "Int32"}}},
        {"FloatControlVal", 16, {{"Min", "Float"}, {"Max", "Float"}, {"Time", "Uint8"}}},
        {"VectorControlVal", 32, {{"Min", "Vector3"}, {"Max", "Vector3"}, {"Time", "Uint8"}}},
        {"Vector2ControlVal", 24, {{"Min", "Vector2"}, {"Max", "Vector2"}, {"Time", "Uint8"}}},
        {"ColorControlVal", 12, {{"Min", "ColorRGB"}, {"Max", "ColorRGB"}, {"Time", "Uint8"}}},
        {"ColorFRange", 32, {{"Min", "Color"}, {"Max", "Color"}}},
        {"Vector2Range", 16, {{"Min", "Vector2"}, {"Max", "Vector2"}}},
        {"VectorRange", 24, minMaxVector3},
    };
    // Maps a property to the spelling used in the table: scalar types by name and structure
    // properties by the name of their structure. Any other type gives "?", which matches no row.
    auto typeOf = [](const IProperty* property) -> std::string {
        switch (property->GetType())
        {
        case FT_Float:
            return "Float";
        case FT_Int:
            return "Int32";
        case FT_Byte:
            return "Uint8";
        case FT_StructProperty:
            return static_cast<const CStructProperty*>(property)->GetStructure()->GetName().c_str();
        default:
            return "?";
        }
    };
    for (const Case& c : cases)
    {
        // Looked up by name, the way stored data finds a structure.
        CStruct* structure = GRTTI->FindStruct(CName(c.name));
        ASSERT_NE(structure, nullptr) << c.name;
        EXPECT_EQ(structure->GetSize(), c.size) << c.name;
        EXPECT_NE(structure->GetCreator(), nullptr) << c.name;
        const std::vector<IProperty*>& properties = structure->GetAllProperties();
        ASSERT_EQ(properties.size(), c.properties.size()) << c.name;
        // End of the previous property. Each property must start at or after it, so the list is in
        // memory order without overlap. For FloatControlVal: Min covers 0 to 4, Max 4 to 8, Time
        // starts at 8 or later, and the last end must stay within 16.
        unsigned previousEnd = 0;
        for (size_t i = 0; i < properties.size(); ++i)
        {
            const IProperty* property = properties[i];
            EXPECT_EQ(property->GetName(), c.properties[i].first) << c.name;
            EXPECT_EQ(typeOf(property), c.properties[i].second) << c.name << "." << c.properties[i].first;
            EXPECT_EQ(property->GetFlags(), IProperty::PF_Editable) << c.name;
            EXPECT_GE(property->GetOffset(), previousEnd) << c.name << ": members in memory order";
            previousEnd = property->GetOffset() + property->Size();
            // Float members of these structures carry no min/max range.
            if (property->GetType() == FT_Float)
            {
                EXPECT_FALSE(static_cast<const CFloatProperty*>(property)->IsRangeDefined()) << c.name;
            }
        }
        // The last property must end within the structure; padding or unreflected words may
        // follow.
        EXPECT_LE(previousEnd, c.size) << c.name;
    }
    // The Time byte of a control value sits right after its range; the unreflected word follows.
    EXPECT_EQ(GRTTI->FindStruct(CName("ColorControlVal"))->FindProperty(CName("Time"))->GetOffset(), 6u);
    // Registering again changes nothing (and reports no duplicates).
    CLogCapture log;
    // Runs the start-up registration a second time over the already filled registry.
    RegisterEngineStructures();
    EXPECT_TRUE(log.Lines(LOG_General).empty());
}

// Names that begin like a scalar type name still make structure properties.
TEST(EngineTypes, ScalarLookingStructureNames)
{
    // Zeroed backing memory for the builder; only offset 0 is used.
    char scratch[64] = {};
    CStructBuilder builder("SScratchRanges", scratch, sizeof(scratch));
    // These names begin with Int or Float. The builder must still resolve them to the registered
    // structures, not to a scalar type.
    for (const char* type : {"IntRange", "FloatRange", "FloatControlVal"})
    {
        // Offset 0; the property name and the type name are the same string here.
        IProperty* property = builder.add(0u, type, type);
        ASSERT_NE(property, nullptr) << type;
        EXPECT_EQ(property->GetType(), FT_StructProperty) << type;
    }
}

TEST(EngineTypes, ObjectOfMathTypesRoundTrips)
{
    auto* source = CObject::CreateObject<CTestMathThing>();
    source->m_Position = {1, 2, 3};
    source->m_Offset = {-4, 5};
    source->m_Area = {1, 2, 30, 40};
    source->m_Cells = {-1, 2, 3, 4};
    source->m_Box.Min = {0, 0, 0};
    source->m_Box.Max = {1, 1, 1};
    source->m_Tint = {0.25f, 0.5f, 0.75f, 1};
    source->m_Key = {1, 2, 3};
    source->m_Pixel = {4, 5, 6, 7};
    // All sixteen elements are set although only twelve are reflected, so the copy shows which
    // ones travelled.
    for (int i = 0; i < 16; ++i)
        source->m_World.m[i] = float(i);
    source->m_Spread = {0.5f, 1.5f};
    source->m_Count = {-3, 3};
    source->m_Fade = {0, 255, 50, 0};
    source->m_Drift.Min = {1, 1, 1};
    source->m_Drift.Time = 100;
    source->m_Grow.Max = {2, 2};
    source->m_Shade.Min = {9, 8, 7};
    source->m_Shade.Time = 10;
    source->m_Glow.Max = {1, 0, 0, 1};
    source->m_Wobble.Min = {-1, -1};
    source->m_Scatter.Max = {5, 5, 5};
    source->m_Trail = {{1, 2, 3}, {4, 5, 6}};

    rapidxml::xml_document<char> document;
    ObjectToXML(source, document);
    std::string text = XMLToString(document);
    EXPECT_NE(text.find("<property name=\"Red\">0.25</property>"), std::string::npos);
    EXPECT_NE(text.find("<property name=\"M[11]\">11</property>"), std::string::npos);
    EXPECT_EQ(text.find("M[12]"), std::string::npos) << "the last row is not reflected";

    // Reads the text back into a new CTestMathThing.
    auto* copy = static_cast<CTestMathThing*>(ObjectFromXML(text, CTestMathThing::GetStaticClass(), "math"));
    ASSERT_NE(copy, nullptr);
    CClass* cls = CTestMathThing::GetStaticClass();
    // Every reflected property is checked with that property's own Compare, whatever its type.
    for (IProperty* property : cls->GetAllProperties())
        EXPECT_TRUE(property->Compare(property->GetMember(copy), property->GetMember(source), 0))
            << property->GetName().c_str();
    EXPECT_EQ(copy->m_World.m[12], 0) << "unreflected elements keep the constructed identity";
    EXPECT_EQ(copy->m_World.m[15], 1);
    EXPECT_EQ(copy->m_Trail, source->m_Trail);
    source->Destroy();
    copy->Destroy();
    // Processes the destruction queue now, since this test has no fixture to do it.
    CObject::ReleaseDestroyedObjects();
}
