// animsheet's software drawing of baked motion sprites: a rig baked by rigbake, read back by the engine's
// motion resource and drawn; the picture must land upright, turned the way the game turns it, and
// sampled from the right place of an atlas whose size is not a power of two (the texture is padded).
#include "ToolsTestSupport.h"

#include "drawables/MotionResource.h"
#include "files/MemoryReader.h"
#include "resources/Image.h"
#include "tools/animsheet/MotionRasterizer.h"
#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"

namespace
{
// A 12 x 6 atlas: red on the top three rows, blue below.
void FillAtlas(Image& atlas)
{
    atlas.Create(12, 6, 4);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 12; ++x)
            atlas.SetPixel(x, y, y < 3 ? ColorRGBA(255, 0, 0) : ColorRGBA(0, 0, 255));
}

char Colour(const Image& image, unsigned x, unsigned y)
{
    const ColorRGBA pixel = image.GetPixel(x, y);
    if (pixel.a == 0)
        return '.';
    return pixel.r > 200 && pixel.b < 50 ? 'r' : pixel.b > 200 && pixel.r < 50 ? 'b' : '?';
}
} // namespace

TEST(AnimSheet, DrawsBakedPiecesUprightTurnedAndFromThePaddedAtlas)
{
    struct Case
    {
        const char* key;
        std::vector<std::tuple<unsigned, unsigned, char>> pixels; // x, y, expected colour
    };
    const Case cases[] = {
        // At rest: red above blue, nothing beyond the part.
        {"p 0 0 0 0 1", {{6, 1, 'r'}, {6, 2, 'r'}, {6, 3, 'b'}, {6, 5, 'b'}, {14, 2, '.'}, {6, 8, '.'}}},
        // A quarter turn clockwise about the top-left pivot placed at x 6: the top edge ends up on the right.
        {"p 0 6 0 90 1", {{5, 6, 'r'}, {1, 6, 'b'}, {8, 6, '.'}}},
        // Mirrored about the pivot at x 12: still red on top.
        {"p 0 12 0 0 -1,1", {{2, 1, 'r'}, {10, 4, 'b'}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        CDiagnostics diagnostics("test.rig");
        SRig rig;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(CRigParser(diagnostics).Parse(std::string("atlas a 12 6\nsize 16 16\nfps 2\npart p 0 0 12 6 0 0\n"
                                                              "animation a 1\n  ") + c.key + "\n", rig) &&
                    CMotionBaker(diagnostics).Bake(rig, bytes))
            << diagnostics.Text();
        CMotionResource* motion = CObject::CreateObject<CMotionResource>();
        CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
        ASSERT_TRUE(motion->OnSerialize(reader));
        Image atlas, target;
        FillAtlas(atlas);
        target.Create(16, 16, 4);
        EXPECT_TRUE(CMotionRasterizer(*motion, atlas).Draw(0, 0, 0.0f, 0.0f, 1.0f, target));
        EXPECT_FALSE(CMotionRasterizer(*motion, atlas).Draw(0, 2, 0.0f, 0.0f, 1.0f, target)) << "a frame past the end";
        for (const auto& [x, y, colour] : c.pixels)
            EXPECT_EQ(Colour(target, x, y), colour) << "at " << x << ", " << y;
        motion->Release();
    }
}
