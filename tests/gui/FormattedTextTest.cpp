// Formatted text: spans and styles, line breaks, wrapping and centring checked by vertex positions,
// missing styles reported on the console.
#include "GuiTestSupport.h"

#include "gui/FontResource.h"
#include "gui/FormattedTextNode.h"
#include "gui/FormattedTextStyle.h"
#include "render/RenderObject.h"

namespace
{
using namespace GuiTest;

// Fixture for formatted text over the hand-made grid font at size 12, so every test writes
// "grid.12.0.0.0" before it builds a node.
class FormattedTextTest : public GuiFixture
{
protected:
    // Puts a node at the origin in the GUI pass, with font "grid", size 12, a rect `width` wide
    // and height -1, and alignment `align`. The tests read fragments straight after this returns,
    // so the node is laid out once it is in the world.
    CFormattedTextNode* AddFormatted(const std::string& text, float width, EGUIHAlignment align = HA_Left)
    {
        auto* node = MakeNodeAt<CFormattedTextNode>("Formatted", Vector3());
        node->m_RenderPasses = TestPass::GUI2D;
        node->m_Font = "grid";
        node->m_Size = 12;
        node->m_Rect = FRect(0, 0, width, -1);
        node->m_HAlign = align;
        node->m_Text = text;
        AddToWorld({node});
        return node;
    }
    // Vertices of one fragment, four per glyph quad. `at` throws when the fragment does not exist,
    // and gtest reports that as a failure instead of reading past the end.
    static const std::vector<Vector3>& Vertices(const CFormattedTextNode* node, size_t fragment = 0)
    {
        return node->GetFragments().at(fragment)->m_Buffer.GetVertices();
    }
};

TEST_F(FormattedTextTest, StylesGetTheirOwnFragmentFontAndColour)
{
    WriteGridFont("grid.12.0.0.0");
    WriteGridFont("grid.14.0.0.0");
    FormattedTextStyle* gold = CFormattedTextNode::AddStyle("gold");
    gold->m_Face = "grid";
    gold->m_Size = 14;
    gold->m_Color = Color(1.0f, 0.8f, 0.0f, 1.0f);
    // Asking for an existing name returns the same object, so the style set here is the one the
    // span finds.
    EXPECT_EQ(CFormattedTextNode::AddStyle("gold"), gold) << "one style per name";

    CFormattedTextNode* node = AddFormatted("ab <span class='gold'>cd</span> e", 500);
    ASSERT_EQ(node->GetFragments().size(), 2u);
    // The plain parts give five quads: "ab " has three and " e" has two. Spaces get quads too, of
    // no size.
    EXPECT_EQ(Vertices(node, 0).size(), 4u * 5) << "\"ab \" and \" e\"";
    EXPECT_EQ(Vertices(node, 1).size(), 4u * 2) << "\"cd\"";
    // a and b advance 10 each and the space advances 5, so "cd" starts at 10 + 10 + 5 = 25.
    EXPECT_FLOAT_EQ(Vertices(node, 1)[0].x, 25.0f) << "the styled part continues the pen";
    const RenderObject* styled = node->GetFragments()[1]->m_Object;
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->m_Color, gold->m_Color);
    // The styled fragment draws from the size-14 font's texture, not the node's size-12 one.
    EXPECT_EQ(styled->m_Texture, Font("grid.14.0.0.0")->GetTexture());
    EXPECT_TRUE(node->UsesFont(Font("grid.14.0.0.0")));
    CFormattedTextNode::ReleaseCache();
}

TEST_F(FormattedTextTest, BreaksWrapsAndCentres)
{
    WriteGridFont("grid.12.0.0.0");
    CFormattedTextNode* breaks = AddFormatted("A<br>B", 500);
    // Two quads: the <br> itself draws nothing.
    ASSERT_EQ(Vertices(breaks).size(), 8u);
    EXPECT_FLOAT_EQ(Vertices(breaks)[4].x, 0.0f);
    EXPECT_FLOAT_EQ(Vertices(breaks)[4].y - Vertices(breaks)[0].y, float(LineHeight)) << "A<br>B is two lines";

    // "aaaa bbbb cccc": the first c passes 100, so "cccc" moves down.
    CFormattedTextNode* wrapped = AddFormatted("aaaa bbbb cccc", 100);
    // Characters 0-3 are a, 4 is a space, 5-8 are b, 9 is a space and 10-13 are c. Quad 10 is the
    // first c, and quad 13 is the last c at 3 x 10 = 30.
    const std::vector<Vector3>& v = Vertices(wrapped);
    ASSERT_EQ(v.size(), 14u * 4);
    EXPECT_FLOAT_EQ(v[10 * 4].x, 0.0f) << "the first c starts the next line";
    EXPECT_FLOAT_EQ(v[10 * 4].y - v[0].y, float(LineHeight));
    EXPECT_FLOAT_EQ(v[13 * 4].x, 30.0f);

    // One line 98 wide from its first to its last vertex in 200: moved right by 51 (rounded half).
    CFormattedTextNode* centred = AddFormatted("abcdefghij", 200, HA_Center);
    // Nine advances of 10 plus the last glyph's 8 give the 98.
    EXPECT_FLOAT_EQ(Vertices(centred)[0].x, 51.0f);

    CFormattedTextNode* narrow = AddFormatted("abc", -1);
    const std::vector<Vector3>& n = Vertices(narrow);
    // Three glyphs, four vertices each.
    ASSERT_EQ(n.size(), 12u);
    EXPECT_FLOAT_EQ(n[4].y - n[0].y, float(LineHeight)) << "without a width every glyph starts a new line";
    EXPECT_FLOAT_EQ(n[8].y - n[4].y, float(LineHeight));
}

TEST_F(FormattedTextTest, MissingStylesAndBrokenSpans)
{
    WriteGridFont("grid.12.0.0.0");
    m_Log.Clear();
    CFormattedTextNode* node = AddFormatted("x <span class='nosuch'>yy</span>", 500);
    EXPECT_TRUE(m_Log.Contains("Text Style Not Found: nosuch"));
    ASSERT_EQ(node->GetFragments().size(), 1u);
    // "x " and "yy" give four quads in one fragment. The unknown span adds no fragment of its own.
    EXPECT_EQ(Vertices(node).size(), 4u * 4) << "drawn in the node's own look";

    CFormattedTextNode* broken = AddFormatted("ok <span class='gold'>never closed", 500);
    // Only "ok " is drawn, three quads. The span's text after the open tag is dropped.
    EXPECT_EQ(Vertices(broken).size(), 4u * 3) << "an unclosed span shows nothing";
}
} // namespace
