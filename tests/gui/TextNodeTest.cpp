// Text nodes: layout checked by glyph positions (breaks, wrapping, truncation, alignment, anchoring),
// legacy face names, fallbacks, bad input, editing and the "SetText" action target.
#include "GuiTestSupport.h"

#include "gui/FontResource.h"
#include "gui/GuiSounds.h"
#include "gui/TextNode.h"
#include "logic/ActionTargets.h"
#include "logic/DrawableActionTargets.h"
#include "render/RenderObject.h"

namespace
{
using namespace GuiTest;
using TextNodeTest = GuiFixture;

// The top-left corner of quad `i` (its first vertex).
Vector3 Corner(const CTextNode* node, size_t i) { return node->GetGlyphBuffer().GetVertices().at(i * 4); }
// Number of glyph quads: four vertices each.
size_t Quads(const CTextNode* node) { return node->GetGlyphBuffer().GetVertices().size() / 4; }

TEST_F(TextNodeTest, BarAndLineFeedBreakLinesAlike)
{
    WriteGridFont();
    for (const char* text : {"A|B", "A\nB"})
    {
        CTextNode* node = AddText(text);
        ASSERT_EQ(Quads(node), 2u) << text << ": the break itself is not drawn";
        // The first glyph sits at the origin, moved down by the glyph's y offset of 2.
        EXPECT_EQ(Corner(node, 0), Vector3(0, YOffset, 0)) << text;
        // The second line is one line height lower: 20 + 2 = 22.
        EXPECT_EQ(Corner(node, 1), Vector3(0, LineHeight + YOffset, 0)) << text;
        EXPECT_EQ(node->GetLineCount(), 2u);
        // The width is one glyph's advance, 10, and the height is two lines of 20.
        EXPECT_EQ(node->GetBlockSize(), Vector2(Advance, 2 * LineHeight));
        ASSERT_EQ(node->GetRenderObjects().size(), 1u);
        // All glyphs are drawn by one render object from the font's texture.
        EXPECT_EQ(node->GetRenderObjects()[0]->m_Texture, node->GetFont()->GetTexture());
    }
}

TEST_F(TextNodeTest, WrapsTheWholeWordAfterTheLastSpace)
{
    WriteGridFont();
    CTextNode* node = MakeNodeAt<CTextNode>("Wrapped", Vector3());
    node->m_RenderPasses = TestPass::GUI2D;
    node->m_Font = "grid";
    node->m_Size = 10;
    // The width 100 turns wrapping on. Height -1 leaves the height open.
    node->m_Rect = FRect(0, 0, 100, -1);
    node->m_Text = "aaaa bbbb cccc dddd";
    AddToWorld({node});
    // "aaaa bbbb" reaches 85; the first c would reach 100, so "cccc" starts the second line.
    EXPECT_EQ(node->GetLineCount(), 2u);
    // One mark per byte of the text. Index 10 is the first c, where the second line begins.
    const std::string& marks = node->GetLayoutMarks();
    EXPECT_EQ(marks[10], '\n');
    EXPECT_EQ(marks.find('\n'), 10u);
    // Sixteen letters and three spaces.
    ASSERT_EQ(Quads(node), 19u);
    EXPECT_EQ(Corner(node, 10), Vector3(0, LineHeight + YOffset, 0)) << "the first c";
    // The second line is "cccc dddd": c at 0-30, the space at 40 advancing 5, then d at 45, 55, 65
    // and 75.
    EXPECT_EQ(Corner(node, 18), Vector3(75, LineHeight + YOffset, 0)) << "the last d, after a 5-wide space";
    // Both lines measure 85 by their advances (40 + 5 + 40), so the block is as wide as that.
    EXPECT_FLOAT_EQ(node->GetBlockSize().x, 85.0f);
}

TEST_F(TextNodeTest, TextTooTallEndsInDotsAndEditableTextKeepsOneLine)
{
    WriteGridFont();
    CTextNode* node = MakeNodeAt<CTextNode>("Truncated", Vector3());
    node->m_RenderPasses = TestPass::GUI2D;
    node->m_Font = "grid";
    node->m_Size = 10;
    node->m_Rect = FRect(0, 0, 100, 30);
    node->m_Text = "aaaa bbbb cccc dddd eeee ffff";
    AddToWorld({node});
    // Two lines fit; the third (from the first e) does not: the three bytes before it become dots.
    EXPECT_EQ(node->GetLayoutMarks().substr(17, 4), "...!");
    // Bytes 17, 18 and 19 (d, d and the space before the first e) are marked as dots, and mark 20
    // ends the drawing. That leaves 17 glyphs from the text and 3 dots, 20 quads in all.
    ASSERT_EQ(Quads(node), 20u);
    const float* dot = node->GetFont()->GetChar('.')->m_UV;
    // Reads the u of the last quad's first vertex, which is compared with the first u of the full
    // stop's UVs.
    const TexCoord last = node->GetGlyphBuffer().GetTexCoords().at(19 * 4);
    EXPECT_FLOAT_EQ(last.u, dot[0]) << "the last quad is a full stop";

    CTextNode* field = MakeNodeAt<CTextNode>("Field", Vector3());
    field->m_RenderPasses = TestPass::GUI2D;
    field->m_Font = "grid";
    field->m_Size = 10;
    field->m_Editable = true;
    field->m_Rect = FRect(0, 0, 100, 30);
    field->m_Text = "ab|cd";
    AddToWorld({field});
    EXPECT_EQ(Quads(field), 2u) << "an editable text stops at the first character past its one line, without dots";
}

TEST_F(TextNodeTest, AlignsLinesAndAnchorsTheBlock)
{
    WriteGridFont();
    struct Case
    {
        const char* what;
        EGUIHAlignment align;
        float width;
        Vector2 anchor;
        // `firstX` and `secondX` are the x of quads 0 and 2, the first glyph of each line, because
        // the bar draws no quad.
        float firstX, secondX, firstY;
    };
    // "AB" is 18 wide from its first to its last vertex, "ABCD" 38; the block is 40 x 40.
    const Case cases[] = {
        {"left", HA_Left, -1, Vector2(0, 0), 0, 0, YOffset},
        {"centre without width: on the origin", HA_Center, -1, Vector2(0, 0), -9, -19, YOffset},
        {"centre in 100", HA_Center, 100, Vector2(0, 0), 41, 31, YOffset},
        {"right in 100", HA_Right, 100, Vector2(0, 0), 82, 62, YOffset},
        {"right without width: unmoved", HA_Right, -1, Vector2(0, 0), 0, 0, YOffset},
        {"anchored at the centre", HA_Left, -1, Vector2(0.5f, 0.5f), -20, -20, YOffset - 20},
    };
    // Centring in 100 puts "AB" at (100 - 18) / 2 = 41 and "ABCD" at (100 - 38) / 2 = 31. Right
    // alignment puts them at 100 - 18 = 82 and 100 - 38 = 62. The centre anchor moves every line
    // by half the 40 x 40 block: x to -20 and y to 2 - 20.
    for (const Case& c : cases)
    {
        CTextNode* node = MakeNodeAt<CTextNode>("Aligned", Vector3());
        node->m_RenderPasses = TestPass::GUI2D;
        node->m_Font = "grid";
        node->m_Size = 10;
        node->m_HAlign = c.align;
        node->m_Rect = FRect(0, 0, c.width, -1);
        node->m_AnchorPoint = c.anchor;
        node->m_Text = "AB|ABCD";
        AddToWorld({node});
        ASSERT_EQ(Quads(node), 6u) << c.what;
        EXPECT_FLOAT_EQ(Corner(node, 0).x, c.firstX) << c.what;
        EXPECT_FLOAT_EQ(Corner(node, 2).x, c.secondX) << c.what;
        EXPECT_FLOAT_EQ(Corner(node, 0).y, c.firstY) << c.what;
    }
}

TEST(TextFontKeyTest, LegacyFacesMapToTodaysFonts)
{
    struct Case
    {
        std::string face;
        unsigned short size, outline;
        bool autohint;
        const char* key;
    };
    const Case cases[] = {
        {"", 0, 0, false, "bellgotblack.14.0.0.0"},
        {"bellgothic10", 0, 2, false, "bellgot.10.0.0.1"},
        {"bellgothicbold9", 0, 0, false, "bellgotblack.10.0.0.0"},
        {"bellgothicblack10", 20, 0, false, "bellgotblack.10.0.0.0"},
        {"bellgothicblack14", 0, 0, false, "bellgotblack.14.0.0.0"},
        {"arialbold15", 0, 1, false, "bellgotblack.14.1.0.0"},
        {"bellgotstdblack", 22, 0, false, "bellgotblack.22.0.0.0"},
        {"bellgotstdlight", 10, 3, false, "bellgot.10.0.0.1"},
        {"bellgotstdlight", 12, 3, false, "bellgot.12.3.0.0"},
        {"small", 30, 0, false, "small.8.0.0.0"},
        {"main", 26, 2, false, "main.26.2.0.0"},
        {"bellgothic10x", 10, 0, false, "bellgothic10x.10.0.0.0"},
    };
    // Each case is copied so the call gets lvalues of its own, and `original` keeps the face as
    // written for the failure message.
    for (Case c : cases)
    {
        const std::string original = c.face;
        EXPECT_EQ(CTextNode::ResolveFontKey(c.face, c.size, c.outline, false, c.autohint), c.key) << "'" << original << "'";
    }
    std::string face = "main";
    unsigned short size = 26, outline = 2;
    bool autohint = false;
    // The fourth argument set to true turns the key's fourth field to 1. Compare it with the
    // "main" case above, which gives "main.26.2.0.0".
    EXPECT_EQ(CTextNode::ResolveFontKey(face, size, outline, true, autohint), "main.26.2.1.0");
}

TEST_F(TextNodeTest, BadInputDrawsSafely)
{
    WriteGridFont();
    // This key is the one the unknown face below falls back to.
    WriteGridFont("bellgotblack.12.0.0.0");
    // Invalid UTF-8: each bad byte is one replacement character, drawn as "?".
    CTextNode* text = AddText("a\xFF\xE2z");
    // The two bad bytes give a, two replacement glyphs and z: four quads.
    ASSERT_EQ(Quads(text), 4u);
    const float* question = text->GetFont()->GetChar('?')->m_UV;
    EXPECT_FLOAT_EQ(text->GetGlyphBuffer().GetTexCoords().at(4).u, question[0]);
    // z starts at 3 x 10 = 30, so each replacement advances like a letter.
    EXPECT_FLOAT_EQ(Corner(text, 3).x, 3.0f * Advance);

    // An unknown face falls back to the universal font.
    m_Log.Clear();
    CTextNode* unknown = MakeNodeAt<CTextNode>("Unknown", Vector3());
    unknown->m_RenderPasses = TestPass::GUI2D;
    unknown->m_Font = "nosuchface";
    // The node asks for size 18, yet it gets the size-12 font written above.
    unknown->m_Size = 18;
    AddToWorld({unknown});
    ASSERT_NE(unknown->GetFont(), nullptr);
    EXPECT_EQ(unknown->GetFont(), Font("bellgotblack.12.0.0.0"));
    EXPECT_TRUE(m_Log.Contains("using the universal font"));
}

TEST_F(TextNodeTest, WithoutAnyFontNothingIsDrawn)
{
    // No font files are written in this test, so neither the face nor the fallback can load.
    CTextNode* none = MakeNodeAt<CTextNode>("None", Vector3());
    none->m_RenderPasses = TestPass::GUI2D;
    none->m_Font = "nosuchface";
    AddToWorld({none});
    EXPECT_EQ(none->GetFont(), nullptr);
    EXPECT_TRUE(none->GetRenderObjects().empty());
    // With no font, setting text still builds no render objects.
    none->SetText("still fine");
    EXPECT_TRUE(none->GetRenderObjects().empty());
}

TEST_F(TextNodeTest, PasswordsAndLengthLimits)
{
    WriteGridFont();
    CTextNode* node = MakeNodeAt<CTextNode>("Secret", Vector3());
    node->m_RenderPasses = TestPass::GUI2D;
    node->m_Font = "grid";
    node->m_Size = 10;
    node->m_Password = true;
    node->m_TextLengthLimit = 5;
    node->m_Text = "ab";
    AddToWorld({node});
    const float* star = node->GetFont()->GetChar('*')->m_UV;
    ASSERT_EQ(Quads(node), 2u);
    // The password text draws each character with the '*' glyph.
    EXPECT_FLOAT_EQ(node->GetGlyphBuffer().GetTexCoords()[0].u, star[0]);
    node->SetText("0123456789");
    // The limit of 5 keeps only the first five characters.
    EXPECT_EQ(node->GetText(), "01234");
}

// Records the names of played samples in order, in place of real sound.
class CRecordingSounds : public IGuiSounds
{
public:
    void PlaySample(const std::string& name) override { m_Played.push_back(name); }
    std::vector<std::string> m_Played;
};

TEST_F(TextNodeTest, EditingTypesDeletesCancelsAndAccepts)
{
    WriteGridFont();
    CRecordingSounds sounds;
    InstallGuiSounds(&sounds);
    CTextNode* node = AddText("abc");
    // Sends one character event and returns whether the node handled it.
    auto press = [&](int code) { return node->OnInputEvent(code, InputAction::IA_Char, Vector3(), nullptr); };

    EXPECT_FALSE(press('x')) << "nothing happens while not editing";
    EXPECT_EQ(node->GetText(), "abc");
    node->Edit(true);
    // Editing shows a '_' cursor at the end of the text, drawn as a fourth quad.
    EXPECT_EQ(node->GetText(), "abc_");
    EXPECT_EQ(Quads(node), 4u);
    // Code 8 deletes the character before the cursor.
    press(8);
    EXPECT_EQ(node->GetText(), "ab_");
    press('d');
    EXPECT_EQ(node->GetText(), "abd_");
    // Code 27 is handled, and it posts "FinishedTextEditing" as a global message.
    EXPECT_TRUE(press(27));
    EXPECT_EQ(node->GetText(), "abc") << "Escape restores the text from before editing";
    ASSERT_FALSE(m_Game->m_GlobalMessages.empty());
    EXPECT_EQ(m_Game->m_GlobalMessages.back().first, "FinishedTextEditing");
    EXPECT_EQ(sounds.m_Played, (std::vector<std::string>{"key", "key", "click"}));

    node->Edit(false);
    // Ending and restarting the edit takes "abc" as the new text to restore from.
    node->Edit(true);
    press('!');
    // Code 13 accepts the edit but leaves the node editing.
    EXPECT_TRUE(press(13));
    EXPECT_TRUE(node->IsAccepted());
    EXPECT_TRUE(node->IsEditing()) << "the receiver of the message ends the edit";
    node->Edit(false);
    EXPECT_EQ(node->GetText(), "abc!");

    // Limits and the standard set.
    node->m_TextLengthLimit = 5;
    node->m_OnlyStandardChars = true;
    node->SetText("abcd");
    node->Edit(true);
    press('e');
    EXPECT_EQ(node->GetText(), "abcd_") << "four characters and the cursor fill a limit of 5";
    press(8);
    press('!');
    EXPECT_EQ(node->GetText(), "abc_") << "only letters, digits, space, '-' and '.'";
    press(0xE9); // é: two bytes do not fit either
    EXPECT_EQ(node->GetText(), "abc_");
    node->Edit(false);
    // Ending the edit removes the cursor.
    EXPECT_EQ(node->GetText(), "abc");
    InstallGuiSounds(nullptr);
}

TEST_F(TextNodeTest, CursorBlinksByHidingTheLastQuad)
{
    WriteGridFont();
    CTextNode* node = AddText("ab");
    node->Edit(true);
    RenderObject* object = node->GetRenderObjects().at(0);
    // Six is two triangles each for "a", "b" and the cursor.
    EXPECT_EQ(object->m_Count, 6u);
    // A zero delay with the cursor shown makes the next tick switch it off.
    CTextNode::s_EditBlinkDelay = 0.0f;
    CTextNode::s_EditBlinkHidden = false;
    node->OnTick(0.01f);
    EXPECT_EQ(object->m_Count, 4u) << "the cursor's two triangles are left out";
    // This longer tick switches the cursor back on.
    node->OnTick(0.34f);
    EXPECT_EQ(object->m_Count, 6u);
}

TEST_F(TextNodeTest, SetTextActionTargetReachesTextNodesOnly)
{
    WriteGridFont();
    InstallDrawableActionTargets();
    CTextNode* node = AddText("old");
    // The whole string, commas and all, becomes the text.
    EXPECT_TRUE(ActionText().SetText(node, "new, with commas"));
    EXPECT_EQ(node->GetText(), "new, with commas");
    CNode* plain = MakeNode<CNode>("Plain");
    EXPECT_FALSE(ActionText().SetText(plain, "x"));
    // The plain node was never added to the world, so it is released here.
    plain->Release();
    RemoveDrawableActionTargets();
}
} // namespace

namespace
{
using namespace GuiTest;
using TextNode3DTest = GuiFixture;

// Text in a camera pass is authored with a tiny scale: glyphs are built at that scale, y up.
TEST_F(TextNode3DTest, PerspectiveTextTakesItsScaleFromTheTransform)
{
    WriteGridFont();
    auto* node = MakeNodeAt<CTextNode>("Number", Vector3(1, 2, 0));
    node->m_RenderPasses = TestPass::Main3D;
    node->m_Font = "grid";
    node->m_Size = 10;
    node->m_Text = "12";
    // The scale is set before the node joins the world, and adding it moves the x scale into
    // `m_3DScale` and resets the transform to 1.
    node->GetTransform()->SetScale(Vector3(0.01f, 0.01f, 1.0f));
    AddToWorld({node});
    EXPECT_FLOAT_EQ(node->m_3DScale, 0.01f);
    EXPECT_EQ(node->GetTransform()->GetScale(), Vector3(1, 1, 1));
    const std::vector<Vector3>& v = node->GetGlyphBuffer().GetVertices();
    ASSERT_EQ(v.size(), 8u);
    // The top of the first glyph is at -2 x 0.01 = -0.02.
    EXPECT_FLOAT_EQ(v[0].y, -YOffset * 0.01f) << "y grows upwards";
    // Its bottom is at -(2 + 10) x 0.01 = -0.12.
    EXPECT_FLOAT_EQ(v[2].y, -(YOffset + GlyphHeight) * 0.01f) << "the lower corners lie below";
    // The second glyph starts one advance on: 10 x 0.01 = 0.1.
    EXPECT_FLOAT_EQ(v[4].x, Advance * 0.01f);
}
} // namespace
