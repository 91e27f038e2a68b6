/*
 * Draws a grid map resource as textured tiles and gives tiles that carry shapes static physics
 * bodies. OnInitialize obtains the map (or registers an empty one in its place), a counted
 * texture, and the tile-set description. The description is parsed from a .tgrid XML file and kept
 * in a static cache shared by every node until ReleaseCache. CreateRenderObjects rebuilds the
 * bodies and makes two render objects, one alpha-tested and one blended. UpdateMap then fills
 * their triangle buffers with the cells in view, at creation and again on each tick where the
 * visible range changed. OnRelease destroys the bodies and drops the texture reference.
 */
#include "drawables/TiledMapNode.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "drawables/DrawableServices.h"
#include "drawables/TiledMapResource.h"
#include "files/FileManager.h"
#include "reflection/PropertyBuilder.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

VESK_IMPLEMENT_CLASS(CTiledMapNode, 0)

google::dense_hash_map<std::string, CTiledMapNode::STileSetInfo*>* CTiledMapNode::s_TileSetInfo = nullptr;

namespace
{
constexpr unsigned short kDefaultMainPass = 4;
constexpr unsigned kTextureFlags = 0x8004;
constexpr unsigned kArchiveFlags = 0x40000;
// The tile-set sheet: 1024 texels, cells 100 apart, each tile 96 texels 4 into its cell.
constexpr float kSheet = 1024.0f;
constexpr float kPitch = 100.0f;
constexpr float kInset = 4.0f;
constexpr float kTile = 96.0f;
// Tile sets larger than the sheet can hold are damaged.
constexpr unsigned kMaxTileSetSide = 10;

const char* Attribute(rapidxml::xml_node<char>* element, const char* name)
{
    rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// Accepts only a whole decimal number from 0 to limit with nothing after it. Null, empty, negative
// and trailing text are all rejected.
bool ParseUnsigned(const char* text, unsigned limit, unsigned& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end || value < 0 || value > long(limit))
        return false;
    out = unsigned(value);
    return true;
}
} // namespace

CTiledMapNode::CTiledMapNode()
{
    int pass = kDefaultMainPass;
    if (!GetRenderPassesEnum()->FindValue(CName("Main3D"), pass))
        pass = kDefaultMainPass;
    m_RenderPasses = (unsigned short)pass;
    SetTickPriority(251);
    SetFlag(NF_Tickable);
}

void CTiledMapNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, GridMap, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TileSize, IProperty::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Tile sets

bool CTiledMapNode::ParseTileSet(char* text, const char* source, float tileSize, STileSetInfo& out)
{
    // Reset first, so a parse failure leaves out empty rather than half-filled.
    out = STileSetInfo();
    rapidxml::xml_document<char> document;
    try
    {
        document.parse<0>(text);
    }
    catch (const rapidxml::parse_error& error)
    {
        VeskLog(LOG_General, "Tile set %s: %s", source, error.what());
        return false;
    }
    rapidxml::xml_node<char>* root = document.first_node("tileset");
    unsigned width = 0, height = 0;
    // A missing or non-numeric width or height, or a value above kMaxTileSetSide, rejects the
    // whole file. Zero is allowed.
    if (!root || !ParseUnsigned(Attribute(root, "width"), kMaxTileSetSide, width) ||
        !ParseUnsigned(Attribute(root, "height"), kMaxTileSetSide, height))
    {
        VeskLog(LOG_General, "Tile set %s: needs a \"tileset\" root with width and height of 0 to %u cells", source,
                kMaxTileSetSide);
        return false;
    }
    out.m_Width = width;
    out.m_Height = height;
    // Row-major: tile (gx, gy) lives at gy * width + gx, and tiles not listed keep default info.
    out.m_Tiles.assign(size_t(width) * height, STileInfo());
    for (rapidxml::xml_node<char>* tile = root->first_node(); tile; tile = tile->next_sibling())
    {
        if (tile->type() != rapidxml::node_element)
            continue;
        unsigned gx = 0, gy = 0;
        // With a zero width or height every tile is rejected, so the grid stays empty.
        if (!ParseUnsigned(Attribute(tile, "gx"), width ? width - 1 : 0, gx) ||
            !ParseUnsigned(Attribute(tile, "gy"), height ? height - 1 : 0, gy) || !width || !height)
        {
            VeskLog(LOG_General, "Tile set %s: a tile outside the %u x %u grid is left out", source, width, height);
            continue;
        }
        STileInfo& info = out.m_Tiles[size_t(gy) * width + gx];
        const char* blend = Attribute(tile, "blend");
        // Any blend value other than "alpha" leaves the tile opaque, and a later duplicate tile
        // overwrites the earlier flags.
        info.m_Alpha = blend && std::string(blend) == "alpha";
        const char* shapes = Attribute(tile, "phys_shapes");
        if (!shapes)
            continue;
        for (const std::string& polygon : STLString::split(shapes, "|"))
        {
            const std::vector<std::string> numbers = STLString::split(polygon, ",");
            std::vector<Vector2> points;
            // A polygon needs 3 to 16 points, given as an even count of 6 to 32 numbers.
            bool valid = numbers.size() >= 6 && numbers.size() % 2 == 0 && numbers.size() <= 32;
            for (size_t i = 0; valid && i + 1 < numbers.size(); i += 2)
            {
                char* endX = nullptr;
                char* endY = nullptr;
                const float x = std::strtof(numbers[i].c_str(), &endX);
                const float y = std::strtof(numbers[i + 1].c_str(), &endY);
                valid = *endX == 0 && *endY == 0 && std::isfinite(x) && std::isfinite(y);
                // Points scale by tileSize and flip y: tile-set y of 0 is the tile's top. Example:
                // "0,0,1,0,1,1" with size 2 gives (0,2), (2,2), (2,0).
                points.emplace_back(x * tileSize, (1.0f - y) * tileSize);
            }
            if (valid)
                info.m_Shapes.push_back(std::move(points));
            else
                VeskLog(LOG_General, "Tile set %s: tile (%u, %u) has a malformed shape; left out", source, gx, gy);
        }
    }
    return true;
}

const CTiledMapNode::STileSetInfo& CTiledMapNode::GetTileSet(const std::string& name, float tileSize)
{
    // The cache is created on first use. Its empty key is the empty string, which is why an empty
    // name is answered before any lookup.
    if (!s_TileSetInfo)
    {
        s_TileSetInfo = new google::dense_hash_map<std::string, STileSetInfo*>();
        s_TileSetInfo->set_empty_key(std::string());
    }
    static const STileSetInfo s_Empty;
    // The shared empty set is returned but not cached.
    if (name.empty())
        return s_Empty;
    auto found = s_TileSetInfo->find(name);
    if (found != s_TileSetInfo->end())
        return *found->second;
    // A file that cannot be opened or parsed is cached as an empty set, so it is not tried again.
    // The cache maps names to heap pointers, so returned references stay valid until ReleaseCache.
    auto info = std::make_unique<STileSetInfo>();
    const std::string path = GFileManager ? GFileManager->GetDataFilePath("definitions/%s.tgrid", name.c_str()) : "";
    std::unique_ptr<IFile> file(path.empty() ? nullptr : GFileManager->CreateFileReader(path));
    if (!file)
        VeskLog(LOG_General, "Tile set 'definitions/%s.tgrid' cannot be opened; its tiles draw nothing", name.c_str());
    else
    {
        const unsigned size = file->GetSize();
        std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
        // A short read leaves info empty, and the file is then not parsed.
        if (text && (size == 0 || file->Serialize(text.get(), size) == size))
        {
            text[size] = 0;
            if (!ParseTileSet(text.get(), path.c_str(), tileSize, *info))
                *info = STileSetInfo();
        }
    }
    STileSetInfo* kept = info.release();
    (*s_TileSetInfo)[name] = kept;
    return *kept;
}

void CTiledMapNode::ReleaseCache()
{
    // Deletes every cached set. A node's m_TileSet points into one, so this must not run while
    // such nodes are in use.
    if (!s_TileSetInfo)
        return;
    for (auto& entry : *s_TileSetInfo)
        delete entry.second;
    delete s_TileSetInfo;
    s_TileSetInfo = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CTiledMapNode::OnInitialize()
{
    CNode::OnInitialize();
    if (!m_Map && GResourceManager)
    {
        if (!m_GridMap.empty())
        {
            // The archive path is tried first, then the loose scene file.
            m_Map = GResourceManager->GetResource<CTiledMapResource>("$data/scenes/gridmaps." + m_GridMap + ".gmap",
                                                                     kArchiveFlags);
            if (!m_Map)
                m_Map = GResourceManager->GetResource<CTiledMapResource>("$data/scenes/" + m_GridMap + ".gmap");
        }
        if (!m_Map)
        {
            if (!m_GridMap.empty())
                VeskLog(LOG_General, "Tiled map '%s' cannot be loaded (node '%s'); an empty map stands in",
                        m_GridMap.c_str(), m_Name.c_str());
            // The empty map stands in so drawing and physics code always has a map to read.
            m_Map = CObject::CreateObject<CTiledMapResource>();
            m_Map->SetPath("$data/scenes/gridmaps.change_name.gmap");
            if (m_Map->m_Textures.empty())
                m_Map->m_Textures.push_back("tiles_horror_8x8");
            // Reset runs after the texture list is filled, and SetLoaded follows it, so the
            // resource is not loaded again.
            m_Map->Reset();
            m_Map->SetLoaded(true);
            // The manager owns it from now on, as it owns loaded maps.
            GResourceManager->Register(CResource::MakeLoadKey(m_Map->GetPath()) + "#" + std::to_string(uintptr_t(this)),
                                       m_Map);
        }
        AddResource(m_Map);
    }
    // The texture gets one IncRef here, balanced by the DecRef in OnRelease.
    if (m_Map && !m_Map->m_Textures.empty() && !m_Texture && GResourceManager)
    {
        m_Texture = GResourceManager->GetResource<CTexture>(m_Map->m_Textures[0], kTextureFlags);
        if (m_Texture)
            m_Texture->IncRef();
    }
    // The tile-set description shares its name with the map's first texture and is scaled by
    // m_TileSize when first parsed.
    if (m_Map && !m_Map->m_Textures.empty())
        m_TileSet = &GetTileSet(m_Map->m_Textures[0], m_TileSize);
}

void CTiledMapNode::OnRelease()
{
    // Bodies are destroyed before the base release. The render-object pointers are cleared, so
    // UpdateMap no longer writes to them.
    RemoveBodies();
    m_OpaqueObject = m_AlphaObject = nullptr;
    if (m_Texture)
        m_Texture->DecRef();
    m_Texture = nullptr;
    CNode::OnRelease();
}

void CTiledMapNode::RemoveBodies()
{
    for (void* body : m_Bodies)
        DrawableServices().DestroyStaticBody(body);
    m_Bodies.clear();
}

void CTiledMapNode::CreateBodies()
{
    // Existing bodies are removed, so repeated calls do not duplicate them.
    RemoveBodies();
    if (!m_Map || !m_TileSet)
        return;
    CTransform* transform = GetNearestTransform();
    const Vector3 origin = transform ? transform->GetWorldPosition() : Vector3();
    for (unsigned row = 0; row < m_Map->m_Height; ++row)
        for (unsigned column = 0; column < m_Map->m_Width; ++column)
        {
            const MapBlock* block = m_Map->GetBlock(column, row);
            // Only blocks of the first tile set get bodies, matching what UpdateMap draws.
            if (!block || block->IsEmpty() || (block->m_Flags & MapBlock::FlagNoPhysics) || block->m_TileSet != 0)
                continue;
            const STileInfo* tile = m_TileSet->Find(block->m_Column, block->m_Row);
            if (!tile || tile->m_Shapes.empty())
                continue;
            // Stops at MaxBodies, leaving later rows and columns without bodies.
            if (m_Bodies.size() >= MaxBodies)
            {
                VeskLog(LOG_General, "Tiled map '%s': more than %u tiles with shapes; the rest have no physics",
                        m_GridMap.c_str(), MaxBodies);
                return;
            }
            // Bodies are placed at the tile's bottom-left corner, because rows run toward negative
            // y. Example: tile size 2 at row 1 from origin y 0 gives y of -4.
            const Vector2 at(origin.x + m_TileSize * float(column), origin.y - m_TileSize * float(row) - m_TileSize);
            if (void* body = DrawableServices().CreateStaticBody(at, tile->m_Shapes, 0.5f, 0.1f))
                m_Bodies.push_back(body);
        }
}

void CTiledMapNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_OpaqueObject = m_AlphaObject = nullptr;
    if (!IsAttached())
        return;
    // Bodies follow the map each time render objects are rebuilt.
    CreateBodies();
    CTransform* transform = GetNearestTransform();
    for (int i = 0; i < 2; ++i)
    {
        RenderObject* object = NewRenderObject(false);
        if (!object)
            return;
        (i == 0 ? m_OpaqueObject : m_AlphaObject) = object;
        // Without a transform, vertices are treated as world positions.
        object->m_Matrix = transform ? &transform->m_WorldMatrix : nullptr;
        if (!transform)
            object->m_Flags |= RenderObject::RF_WorldSpace;
        object->m_Texture = m_Texture;
        object->m_MaterialKind = m_Texture ? RenderObject::RM_Texture : RenderObject::RM_Color;
        // Opaque tiles still have rounded corners: the alpha test cuts them without sorting.
        object->m_BlendMode = i == 0 ? BM_AlphaTest : BM_Alpha;
        object->m_Count = 0;
    }
    // Forced, so the buffers refill even when the visible range matches the last one.
    UpdateMap(true);
}

// Unforced: a refill happens only when the visible cell range changed.
void CTiledMapNode::OnTick(float) { UpdateMap(false); }

// ---------------------------------------------------------------------------------------------------
// Geometry

bool CTiledMapNode::CellAt(const Vector2& local, unsigned& column, unsigned& row) const
{
    if (!m_Map || !(m_TileSize > 0.0f))
        return false;
    // Rows grow toward negative y. Example: tile size 2 and local (5, -3) give column 2, row 1.
    const float x = std::floor(local.x / m_TileSize);
    const float y = std::floor(-local.y / m_TileSize);
    if (!(x >= 0.0f && y >= 0.0f && x < float(m_Map->m_Width) && y < float(m_Map->m_Height)))
        return false;
    column = unsigned(x);
    row = unsigned(y);
    return true;
}

bool CTiledMapNode::VisibleRange(int& x0, int& x1, int& y0, int& y1) const
{
    const CRenderPass* pass = GetRenderPass();
    CTransform* transform = GetNearestTransform();
    // Culling applies only while the game plays and in a perspective pass; otherwise the caller
    // draws the whole map. The caller guarantees m_Map is not null.
    if (!GGame || !GGame->m_Playing || !pass || !transform || !RenderServices().IsPerspectivePass(pass) ||
        !(m_TileSize > 0.0f))
        return false;
    const ViewFrustum& frustum = pass->GetFrustum();
    const Vector3 origin = transform->GetWorldPosition();
    // The map lies in a plane facing +z at the transform's height. Rays from the frustum apex
    // through the four far corners are cut against it to get the seen rectangle.
    const Plane mapPlane(Vector3(0.0f, 0.0f, 1.0f), -origin.z);
    const Vector3 corners[4] = {frustum.getFarLeftUp(), frustum.getFarLeftDown(), frustum.getFarRightUp(),
                                frustum.getFarRightDown()};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const Vector3& corner : corners)
    {
        Vector3 hit;
        if (!mapPlane.IntersectLine(frustum.getApex(), corner, hit) || !std::isfinite(hit.x) || !std::isfinite(hit.y))
            return false;
        minX = std::min(minX, hit.x);
        maxX = std::max(maxX, hit.x);
        minY = std::min(minY, hit.y);
        maxY = std::max(maxY, hit.y);
    }
    const float w = float(m_Map->m_Width), h = float(m_Map->m_Height);
    // Ranges are half-open, and +1 includes the partly seen last cell. Example: tile size 1,
    // origin x 0 and seen x from -0.5 to 3.2 give columns 0 to 4.
    x0 = int(std::clamp(std::floor((minX - origin.x) / m_TileSize), 0.0f, w));
    x1 = int(std::clamp(std::floor((maxX - origin.x) / m_TileSize) + 1.0f, 0.0f, w));
    // y is swapped because rows count downward: the top edge (maxY) gives the first row.
    y0 = int(std::clamp(std::floor((origin.y - maxY) / m_TileSize), 0.0f, h));
    y1 = int(std::clamp(std::floor((origin.y - minY) / m_TileSize) + 1.0f, 0.0f, h));
    return true;
}

void CTiledMapNode::UpdateMap(bool force)
{
    if (!m_Map)
        return;
    // The fallback below resets to the whole map, since VisibleRange may have written partial
    // values before failing.
    int x0 = 0, x1 = m_Map->m_Width, y0 = 0, y1 = m_Map->m_Height;
    if (!VisibleRange(x0, x1, y0, y1))
    {
        x0 = 0;
        x1 = m_Map->m_Width;
        y0 = 0;
        y1 = m_Map->m_Height;
    }
    // The last range is remembered, so an unchanged view costs nothing per tick.
    if (!force && x0 == m_X0 && x1 == m_X1 && y0 == m_Y0 && y1 == m_Y1)
        return;
    m_X0 = x0;
    m_X1 = x1;
    m_Y0 = y0;
    m_Y1 = y1;
    m_Opaque.Clear();
    m_Alpha.Clear();
    const float t = m_TileSize;
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column)
        {
            const MapBlock* block = m_Map->GetBlock(unsigned(column), unsigned(row));
            // Only the first tile set is drawn.
            if (!block || block->IsEmpty() || block->m_TileSet != 0 || !m_TileSet)
                continue;
            const STileInfo* tile = m_TileSet->Find(block->m_Column, block->m_Row);
            if (!tile)
                continue; // outside the tile set's grid
            // Each cell of the sheet is kPitch texels apart, with the tile kInset texels inside
            // it. Example: column 2 gives u0 = (4 + 200) / 1024, about 0.199, and u1 about 0.293.
            const float u0 = (kInset + kPitch * block->m_Column) / kSheet, u1 = u0 + kTile / kSheet;
            const float v0 = (kInset + kPitch * block->m_Row) / kSheet, v1 = v0 + kTile / kSheet;
            // The tile's top-left corner sits at (column * t, -row * t), and the quad extends
            // right and down by t.
            const float x = float(column) * t, y = -float(row) * t;
            // Tiles marked alpha go to the blended object and all others to the alpha-tested one.
            TriangleBuffer& buffer = tile->m_Alpha ? m_Alpha : m_Opaque;
            buffer.AddQuadT(Vector3(x, y, 0), TexCoord(u0, v0), Vector3(x + t, y, 0), TexCoord(u1, v0),
                            Vector3(x, y - t, 0), TexCoord(u0, v1), Vector3(x + t, y - t, 0), TexCoord(u1, v1));
        }
    // Each buffer goes to its render object, even when empty, so cells that left the view stop
    // drawing.
    if (m_OpaqueObject)
        m_Opaque.SetToRenderObject(m_OpaqueObject);
    if (m_AlphaObject)
        m_Alpha.SetToRenderObject(m_AlphaObject);
}
