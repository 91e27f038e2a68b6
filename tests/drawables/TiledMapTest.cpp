/*
 * Checks the tiled map resource, a width-by-height grid of blocks that each name a tile-set
 * texture, a cell in it and flags, and the node that draws such a map. Resource tests build maps
 * in memory with NewMap, turn them into bytes with Encode and read them back through CReadMap,
 * including damaged byte strings. TiledMapNodeTest writes a tile-set definition and texture in
 * SetUp and installs CRecordingBodies as the drawable services, so physics bodies can be counted;
 * PlaceMap saves a map under scenes/ for the node to load by name. The last test follows the
 * resource class's list of edited maps until SaveModifiedMaps writes them.
 */
#include "DrawablesTestSupport.h"

#include "drawables/DrawableServices.h"
#include "drawables/TiledMapNode.h"
#include "drawables/TiledMapResource.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/Class.h"

#include <cmath>

namespace
{
// OnSerialize with a writer saves the map; the bytes come back as a string so tests can cut or
// patch them.
std::string Encode(CTiledMapResource& map)
{
    CMemoryWriter writer;
    EXPECT_TRUE(map.OnSerialize(writer));
    return std::string(static_cast<const char*>(writer.GetData()), writer.GetSize());
}

// A map read from bytes; released when it goes.
struct CReadMap
{
    // The map exists before reading, so even a refused read leaves a map to inspect. Reading uses
    // the same OnSerialize as writing, with a reader in place of the writer, and its result is
    // kept in read.
    explicit CReadMap(const std::string& bytes) : map(CObject::CreateObject<CTiledMapResource>())
    {
        map->SetLoadKey("test.gmap");
        CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
        read = map->OnSerialize(reader);
    }
    ~CReadMap() { map->Release(); }
    CTiledMapResource* map;
    bool read = false;
};

// Reset after the size is set builds width x height empty blocks.
CTiledMapResource* NewMap(uint16_t width, uint16_t height)
{
    CTiledMapResource* map = CObject::CreateObject<CTiledMapResource>();
    map->m_Width = width;
    map->m_Height = height;
    map->Reset();
    return map;
}

void Resize(CTiledMapResource* map, const char* property, uint16_t value)
{
    (std::string(property) == "Width" ? map->m_Width : map->m_Height) = value;
    map->OnPropertyPostChange(map->GetClass()->FindProperty(CName(property)));
}

TEST(TiledMapResource, BlocksSurviveTheFileAndTheEdits)
{
    CTiledMapResource* map = NewMap(4, 3);
    map->AddBlock(1, 2, CName("tiles_forest"), 3, 1, 0);
    map->AddBlock(3, 0, CName("tiles_other"), 0, 0, MapBlock::FlagNoPhysics);
    map->AddBlock(9, 9, CName("tiles_forest"), 0, 0, 0); // outside: ignored
    map->SelectBlock(1, 2, 1);
    map->SelectBlock(3, 0, 2);
    map->SelectBlock(3, 0, 2);
    // Texture names are stored once each in first-use order, and blocks refer to them by index;
    // that is why the copy's blocks have m_TileSet 0 and 1.
    EXPECT_EQ(map->m_Textures, (std::vector<std::string>{"tiles_forest", "tiles_other"}));

    CReadMap copy(Encode(*map));
    map->Release();
    ASSERT_TRUE(copy.read);
    EXPECT_EQ(copy.map->m_Width, 4);
    EXPECT_EQ(copy.map->m_Height, 3);
    const MapBlock* a = copy.map->GetBlock(1, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_TileSet, 0);
    EXPECT_EQ(a->m_Column, 3);
    EXPECT_EQ(a->m_Row, 1);
    EXPECT_EQ(a->m_Flags, MapBlock::FlagSelected);
    const MapBlock* b = copy.map->GetBlock(3, 0);
    EXPECT_EQ(b->m_TileSet, 1);
    EXPECT_EQ(b->m_Flags, MapBlock::FlagNoPhysics) << "toggled twice";
    EXPECT_TRUE(copy.map->GetBlock(0, 0)->IsEmpty());
    // x = 4 is past the width of 4, so GetBlock gives null instead of a block.
    EXPECT_EQ(copy.map->GetBlock(4, 0), nullptr);
}

TEST(TiledMapResource, ResizingKeepsBlocksWhereTheyAre)
{
    CTiledMapResource* map = NewMap(30, 20);
    // Row 5 gets m_Column x % 10 in each of the 30 columns, so each block kept after narrowing can
    // be checked against its own x.
    for (unsigned x = 0; x < 30; ++x)
        map->AddBlock(x, 5, CName("t"), char(x % 10), 0, 0);
    Resize(map, "Width", 20);
    // After the width changes to 20 the grid is 20 x 20, because the height of 20 is unchanged.
    ASSERT_EQ(map->GetBlocks().size(), 20u * 20u);
    for (unsigned x = 0; x < 20; ++x)
        EXPECT_EQ(map->GetBlock(x, 5)->m_Column, x % 10) << x;
    Resize(map, "Width", 25);
    Resize(map, "Height", 22);
    EXPECT_EQ(map->GetBlock(19, 5)->m_Column, 9);
    EXPECT_TRUE(map->GetBlock(22, 5)->IsEmpty()) << "cells cut off are gone, new cells are empty";
    EXPECT_TRUE(map->GetBlock(3, 21)->IsEmpty());
    map->Release();
}

TEST(TiledMapResource, DamagedFilesAreRefusedWithALogLine)
{
    CLogCapture log;
    CTiledMapResource* good = NewMap(3, 2);
    good->AddBlock(0, 0, CName("tiles_forest"), 1, 1, 0);
    const std::string valid = Encode(*good);
    // Layout: header (2 + 2 + text), width 2, height 2, names 4, name (2 + 12), blocks 4, 6 blocks x 4.
    const size_t sizeAt = 4 + good->GetHeaderText().size();
    good->Release();
    // Copies the valid bytes and overwrites the given ones starting at offset.
    auto patched = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::string out = valid;
        size_t i = offset;
        for (uint8_t b : bytes)
            out[i++] = char(b);
        return out;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Offsets follow the layout: sizeAt is the width, sizeAt + 4 is the name count, and sizeAt + 8
    // + 14 is the block count, after the 2 + 12 byte entry for tiles_forest.
    const Case cases[] = {
        {"empty", ""},
        {"cut in the blocks", valid.substr(0, valid.size() - 3)},
        {"cut in the names", valid.substr(0, sizeAt + 10)},
        {"zero width", patched(sizeAt, {0, 0})},
        {"huge map", patched(sizeAt, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"names past the end", patched(sizeAt + 4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"block count off", patched(sizeAt + 8 + 14, {7, 0, 0, 0})},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        CReadMap copy(c.bytes);
        EXPECT_FALSE(copy.read) << c.name;
        EXPECT_FALSE(log.Lines().empty()) << c.name;
        EXPECT_EQ(copy.map->GetBlocks().size(), 30u * 20u) << "an empty default map stands in: " << c.name;
    }
}

// Records the static bodies tiled maps ask for.
class CRecordingBodies : public IDrawableServices
{
public:
    // Records each request and returns its 1-based index as the handle, so no handle is null.
    void* CreateStaticBody(const Vector2& position, const std::vector<std::vector<Vector2>>& polygons, float, float) override
    {
        m_Positions.push_back(position);
        m_Shapes.push_back(polygons);
        return reinterpret_cast<void*>(m_Positions.size());
    }
    // Only counts destroys; the handle is not checked.
    void DestroyStaticBody(void*) override { ++m_Destroyed; }

    std::vector<Vector2> m_Positions;
    std::vector<std::vector<std::vector<Vector2>>> m_Shapes;
    int m_Destroyed = 0;
};

class TiledMapNodeTest : public DrawablesFixture
{
protected:
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        // Installed before any map node is added, so the bodies created during Add are recorded.
        InstallDrawableServices(&m_Bodies);
        WritePng("tiles_test", 64, 64);
        // A 2 x 2 tile set: (0, 0) solid with a box shape, (1, 0) see-through, (0, 1) plain.
        WriteData("definitions/tiles_test.tgrid",
                  "<tileset width=\"2\" height=\"2\">"
                  "<tile gx=\"0\" gy=\"0\" phys_shapes=\"0,0,1,0,1,1,0,1\"/>"
                  "<tile gx=\"1\" gy=\"0\" blend=\"alpha\"/>"
                  "<tile gx=\"0\" gy=\"1\"/>"
                  "<tile gx=\"5\" gy=\"0\"/>"
                  "</tileset>");
    }
    void TearDown() override
    {
        InstallDrawableServices(nullptr);
        // Clears CTiledMapNode's class-wide cache before the fixture's own teardown.
        CTiledMapNode::ReleaseCache();
        DrawablesFixture::TearDown();
    }

    // Saves the map to scenes/<name>.gmap and releases the in-memory copy; the node loads the file
    // by that name during Add.
    CTiledMapNode* PlaceMap(const std::string& name, CTiledMapResource* map, float tileSize, const Vector3& at)
    {
        WriteData("scenes/" + name + ".gmap", Encode(*map));
        map->Release();
        CTiledMapNode* node = MakeNodeAt<CTiledMapNode>("Map", at);
        node->m_GridMap = name;
        node->m_TileSize = tileSize;
        Add(node);
        return node;
    }

    CRecordingBodies m_Bodies;
};

TEST_F(TiledMapNodeTest, CellsBecomeQuadsAndBodies)
{
    CTiledMapResource* map = NewMap(4, 3);
    map->AddBlock(0, 0, CName("tiles_test"), 0, 0, 0);                         // solid, with a shape
    map->AddBlock(1, 0, CName("tiles_test"), 0, 0, MapBlock::FlagNoPhysics);   // solid, no body
    map->AddBlock(2, 1, CName("tiles_test"), 1, 0, 0);                         // see-through
    map->AddBlock(3, 2, CName("tiles_test"), 0, 1, 0);                         // plain
    map->AddBlock(0, 2, CName("tiles_test"), 7, 7, 0);                         // outside the tile set: skipped
    CTiledMapNode* node = PlaceMap("cells", map, 2.0f, Vector3(10, 20, 0));

    // The two solid tiles and the plain one make three opaque quads of 4 vertices; the see-through
    // tile makes one alpha quad; the tile outside the set makes none.
    EXPECT_EQ(node->GetOpaqueBuffer().GetVertices().size(), 3u * 4u);
    EXPECT_EQ(node->GetAlphaBuffer().GetVertices().size(), 1u * 4u);
    ASSERT_EQ(node->GetRenderObjects().size(), 2u);
    EXPECT_EQ(node->GetRenderObjects()[0]->m_Count, 6) << "three quads";
    // The see-through tile at column 2, row 1: x 4..6, y -2..-4; its picture 4 texels into cell (1, 0).
    const Vector3& corner = node->GetAlphaBuffer().GetVertices()[0];
    // Column 2, row 1 at tile size 2 starts at x = 2 x 2 = 4 and y = -1 x 2 = -2, because rows run
    // downward as negative y.
    EXPECT_EQ(corner, Vector3(4, -2, 0));
    EXPECT_FLOAT_EQ(node->GetAlphaBuffer().GetTexCoords()[0].u, 104.0f / 1024.0f);

    // One body: the shaped tile at (0, 0), its cell's bottom-left corner in the world.
    ASSERT_EQ(m_Bodies.m_Positions.size(), 1u);
    // Cell (0, 0) spans y 0..-2 under a node at (10, 20), so its bottom-left corner is (10, 18).
    // The no-physics tile and the tiles with no shape add no body.
    EXPECT_EQ(m_Bodies.m_Positions[0], Vector2(10, 18));
    ASSERT_EQ(m_Bodies.m_Shapes[0].size(), 1u);
    EXPECT_EQ(m_Bodies.m_Shapes[0][0][0], Vector2(0, 2)) << "(x, 1 - y) x TileSize";
    EXPECT_EQ(m_Bodies.m_Shapes[0][0][2], Vector2(2, 0));

    unsigned column = 0, row = 0;
    struct Lookup
    {
        Vector2 local;
        bool inside;
        unsigned column, row;
    };
    // In local space x 0..8 covers 4 columns and y 0..-6 covers 3 rows of size 2. x = 8.0 falls
    // outside, so the far edge is exclusive, and so are points above y = 0 or left of x = 0.
    for (const Lookup& l : {Lookup{{0.5f, -0.5f}, true, 0, 0}, Lookup{{5.9f, -3.9f}, true, 2, 1},
                            Lookup{{7.99f, -5.99f}, true, 3, 2}, Lookup{{8.0f, -1.0f}, false, 0, 0},
                            Lookup{{1.0f, 0.5f}, false, 0, 0}, Lookup{{-0.1f, -1.0f}, false, 0, 0}})
    {
        EXPECT_EQ(node->CellAt(l.local, column, row), l.inside) << l.local.x << "," << l.local.y;
        if (l.inside)
        {
            EXPECT_EQ(column, l.column);
            EXPECT_EQ(row, l.row);
        }
    }

    // An edit shows after the next rebuild; the old bodies are taken away.
    node->GetMap()->AddBlock(3, 0, CName("tiles_test"), 0, 0, 0);
    node->CreateRenderObjects();
    EXPECT_EQ(node->GetOpaqueBuffer().GetVertices().size(), 4u * 4u);
    // The rebuild destroys the one old body and creates two: the tile at (0, 0) again and the new
    // one at (3, 0), which makes three recorded positions.
    EXPECT_EQ(m_Bodies.m_Destroyed, 1);
    EXPECT_EQ(m_Bodies.m_Positions.size(), 3u);
}

TEST_F(TiledMapNodeTest, MissingMapsAndTileSetsDrawNothing)
{
    CTiledMapResource* map = NewMap(2, 2);
    // The tile set named here has no definition file, so the map loads but builds no quads, and
    // the log names the .tgrid file.
    map->AddBlock(0, 0, CName("tiles_missing"), 0, 0, 0);
    CTiledMapNode* node = PlaceMap("lost", map, 1.0f, Vector3());
    EXPECT_TRUE(node->GetOpaqueBuffer().GetVertices().empty());
    EXPECT_TRUE(m_Log.Contains("tiles_missing.tgrid"));

    CTiledMapNode* none = MakeNodeAt<CTiledMapNode>("None", Vector3());
    none->m_GridMap = "no_such_map";
    Add(none);
    // A missing map file yields a default map whose only texture is tiles_horror_8x8, and it draws
    // nothing.
    ASSERT_NE(none->GetMap(), nullptr) << "an empty map stands in";
    EXPECT_EQ(none->GetMap()->m_Textures, (std::vector<std::string>{"tiles_horror_8x8"}));
    EXPECT_TRUE(none->GetOpaqueBuffer().GetVertices().empty());
    EXPECT_TRUE(m_Log.Contains("no_such_map"));
}

TEST(TiledMapTileSet, MalformedDefinitionsAreLoggedAndSkipped)
{
    CLogCapture log;
    struct Case
    {
        const char* text;
        bool parsed;
        unsigned shapes; // on tile (0, 0)
    };
    const Case cases[] = {
        {"<tileset width=\"1\" height=\"1\"><t gx=\"0\" gy=\"0\" phys_shapes=\"0,0,1,0,1,1|0,0,1,1,0,1\"/></tileset>", true, 2},
        {"<tileset width=\"1\" height=\"1\"><t gx=\"0\" gy=\"0\" phys_shapes=\"0,0,1,x,1,1\"/></tileset>", true, 0},
        {"<tileset width=\"1\" height=\"1\"><t gx=\"0\" gy=\"0\" phys_shapes=\"0,0,1\"/></tileset>", true, 0},
        {"<tileset width=\"99\" height=\"1\"/>", false, 0},
        {"<tileset width=\"-1\" height=\"1\"/>", false, 0},
        {"<other/>", false, 0},
        {"<tileset width=\"1\"", false, 0},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        CTiledMapNode::STileSetInfo info;
        EXPECT_EQ(CTiledMapNode::ParseTileSet(text.data(), "test", 1.0f, info), c.parsed) << c.text;
        // Find gives null for a tile that is not in the set, which counts as zero shapes.
        const CTiledMapNode::STileInfo* tile = info.Find(0, 0);
        EXPECT_EQ(tile ? tile->m_Shapes.size() : 0u, c.shapes) << c.text;
    }
}
} // namespace

namespace
{
using TiledMapSaveTest = DrawablesFixture;

TEST_F(TiledMapSaveTest, EditedMapsAreListedUntilSaved)
{
    CTiledMapResource* map = NewMap(3, 3);
    // The path is where SaveModifiedMaps writes this map.
    map->SetPath("$data/scenes/edited.gmap");
    CTiledMapResource* untouched = NewMap(2, 2);
    // Making maps is no edit; changing a block or the size is.
    EXPECT_TRUE(CTiledMapResource::GetModifiedMaps().empty());
    map->AddBlock(1, 1, CName("tiles_forest"), 2, 0, 0);
    map->SelectBlock(1, 1, 1);
    // The AddBlock and the SelectBlock on the same map list it only once.
    EXPECT_EQ(CTiledMapResource::GetModifiedMaps(), std::vector<CTiledMapResource*>{map}) << "listed once";

    // The return value is the number of maps written; the list is emptied, and the file is read
    // back to confirm the block was saved.
    EXPECT_EQ(CTiledMapResource::SaveModifiedMaps(), 1u);
    EXPECT_TRUE(CTiledMapResource::GetModifiedMaps().empty());
    CReadMap copy(m_Folder.Read(DataPath("scenes/edited.gmap")));
    ASSERT_TRUE(copy.read);
    EXPECT_EQ(copy.map->GetBlock(1, 1)->m_Column, 2);

    // A released map leaves the list.
    Resize(untouched, "Width", 4);
    EXPECT_EQ(CTiledMapResource::GetModifiedMaps().size(), 1u);
    // Releasing a listed map removes it from the list.
    untouched->Release();
    EXPECT_TRUE(CTiledMapResource::GetModifiedMaps().empty());
    map->Release();
}
} // namespace
