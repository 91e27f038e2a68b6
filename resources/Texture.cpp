/*
 * Loads a texture either as a rectangle of an atlas texture, sharing the atlas's driver handle, or
 * from its own PNG. The PNG is decoded into an Image and handed to the installed texture device.
 * Load strips a ":grayscale" suffix into a load flag and tries the atlas table before the file. An
 * atlas-backed texture takes a reference on the atlas, stores only the atlas's key, and drops the
 * reference in OnRelease. PrepareUVs builds corner coordinates whenever the visible picture covers
 * only part of the texture. Without a device, the decoded pixels stay in m_Image.
 */
#include "resources/Texture.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/TextureDevice.h"

#include <algorithm>
#include <memory>
#include <utility>

VESK_IMPLEMENT_CLASS(CTexture, 0)

namespace
{
const char kGrayscaleSuffix[] = ":grayscale";
// Makes the missing-device message appear once per process.
bool s_ToldNoDevice = false;
} // namespace

CTexture::CTexture()
{
    m_LoadFlags |= TLF_Constructed;
}

CTexture::~CTexture()
{
    ReleaseImage();
    // m_UVs comes from new[] in PrepareUVs.
    delete[] m_UVs;
}

void CTexture::ReleaseImage()
{
    delete m_Image;
    m_Image = nullptr;
}

void CTexture::SetSize(unsigned width, unsigned height)
{
    m_Width = (unsigned short)width;
    m_Height = (unsigned short)height;
}

void CTexture::SetTextureSize(unsigned width, unsigned height)
{
    m_TextureWidth = (unsigned short)width;
    m_TextureHeight = (unsigned short)height;
}

// ---------------------------------------------------------------------------------------------------
// Loading

bool CTexture::Load()
{
    // What a previous load decided (a reload may find the atlas entry gone).
    m_LoadFlags &= ~(TLF_OwnUVs | TLF_BorrowedHandle | TLF_Rotated);
    // For "ui/button:grayscale", the name becomes "ui/button" and the grayscale flag is set. The
    // erase drops everything from the first suffix on.
    std::string name = m_LoadKey;
    size_t suffix = name.find(kGrayscaleSuffix);
    if (suffix != std::string::npos)
    {
        name.erase(suffix);
        m_LoadFlags |= TLF_Grayscale;
    }
    m_TextureName = name;
    if (LoadFromAtlas(name))
        return true;
    return LoadFromFile();
}

bool CTexture::LoadFromAtlas(const std::string& name)
{
    // With no manager, or no entry for the name, Load falls through to the file.
    const SAtlasEntry* found = GResourceManager ? GResourceManager->FindAtlasEntry(name) : nullptr;
    if (!found)
        return false;
    // Copied, so the fields used below do not depend on the table entry staying in place across
    // the nested load of the atlas.
    SAtlasEntry entry = *found;
    // A gray picture borrows a gray copy of the atlas; the atlas itself stays in colour for the others.
    bool gray = HasLoadFlag(TLF_Grayscale);
    // For the atlas "ui_atlas", a gray request loads "ui_atlas:grayscale". The flag is cleared
    // because that key's own suffix sets it.
    CTexture* atlas = GResourceManager->GetResource<CTexture>(gray ? entry.atlas + kGrayscaleSuffix : entry.atlas,
                                                             m_LoadFlags & ~TLF_Grayscale);
    VESK_CHECK_V(atlas, false, "Texture '%s': atlas '%s' cannot be loaded, its own picture is read instead",
                 name.c_str(), entry.atlas.c_str());
    // Only logs: the rectangle is still used as given.
    if (entry.x + entry.w > int(atlas->m_TextureWidth) || entry.y + entry.h > int(atlas->m_TextureHeight))
        VeskLog(LOG_General, "Texture '%s': its rectangle reaches outside atlas '%s' (%ux%u)", name.c_str(),
                entry.atlas.c_str(), atlas->m_TextureWidth, atlas->m_TextureHeight);
    m_TextureWidth = atlas->m_TextureWidth;
    m_TextureHeight = atlas->m_TextureHeight;
    m_Handle = atlas->m_Handle;
    m_Format = atlas->m_Format;
    m_Width = (unsigned short)entry.w;
    m_Height = (unsigned short)entry.h;
    m_OriginalWidth = (unsigned short)entry.wba;
    m_OriginalHeight = (unsigned short)entry.hba;
    m_OffsetX = entry.ox;
    m_OffsetY = entry.oy;
    m_LoadFlags = (m_LoadFlags & ~TLF_MipMaps) | TLF_BorrowedHandle | TLF_Clamp | (entry.rotated ? unsigned(TLF_Rotated) : 0u);
    // The UVs are computed with the unswapped entry size. For a rotated 30x50 entry, they span
    // 30x50 of the atlas, while the texture then reports 50x30.
    PrepareUVs(entry.x, entry.y, entry.rotated);
    if (entry.rotated)
        std::swap(m_Width, m_Height);
    // The handle is the atlas's: keep the atlas from being released as unreferenced while it is used.
    atlas->IncRef();
    m_AtlasKey = atlas->GetLoadKey();
    // No image is held, so nothing is left for InitializeData.
    m_Loaded = 1;
    return true;
}

bool CTexture::LoadFromFile()
{
    std::string path;
    if (GFileManager)
        path = GFileManager->GetDataFilePath("textures/%s.png", m_TextureName.c_str());
    // An empty path means that no data file was found.
    VESK_CHECK_V(!path.empty(), false, "PNG: File error: textures/%s.png", m_TextureName.c_str());
    auto image = std::make_unique<Image>();
    if (!image->LoadHeader(path.c_str(), true))
        return false;
    // From here on, the name is the resolved file path rather than the request.
    m_TextureName = path;
    m_TextureWidth = (unsigned short)image->GetWidth();
    m_TextureHeight = (unsigned short)image->GetHeight();
    // The visible size comes from the image's original dimensions and the texture size from its
    // stored ones. When these differ, PrepareUVs covers the part at (0, 0).
    m_Width = m_OriginalWidth = (unsigned short)image->GetOrignalWidth();
    m_Height = m_OriginalHeight = (unsigned short)image->GetOrignalHeight();
    m_OffsetX = m_OffsetY = 0;
    PrepareUVs(0, 0, false);
    // On failure, unique_ptr frees the image and nothing is kept.
    if (!image->LoadData())
        return false;
    m_Image = image.release();
    // Runs at once rather than being queued for the next tick.
    InitializeData();
    return true;
}

void CTexture::InitializeData()
{
    if (m_Image)
    {
        // The gray conversion happens only when PrepareToModify succeeds.
        if (HasLoadFlag(TLF_Grayscale) && m_Image->PrepareToModify())
            m_Image->ConvertToGrayScale();
        m_Format = m_Image->GetFormat();
        if (TextureDevice().HasDriver())
        {
            if (!TextureDevice().Upload(this, m_Image))
                VeskLog(LOG_General, "Texture '%s' could not be uploaded", m_TextureName.c_str());
            // The pixels are dropped even after a failed upload.
            ReleaseImage();
        }
        else if (!s_ToldNoDevice)
        {
            // Kept for a device installed later (tools and tests run without one).
            s_ToldNoDevice = true;
            VeskLog(LOG_General, "No texture device: textures keep their pixels in memory");
        }
    }
    m_Loaded = 1;
}

void CTexture::OnRelease()
{
    ReleaseImage();
    delete[] m_UVs;
    m_UVs = nullptr;
    // A borrowed handle belongs to the atlas and is left for the atlas to release.
    if (m_Handle && !HasLoadFlag(TLF_BorrowedHandle))
        TextureDevice().Release(this);
    m_Handle = 0;
    if (!m_AtlasKey.empty())
    {
        // Looked up, not kept: the atlas may already be gone.
        if (CResource* atlas = GResourceManager ? GResourceManager->FindResource(m_AtlasKey) : nullptr)
            atlas->DecRef();
        m_AtlasKey.clear();
    }
    m_Loaded = 0;
    CResource::OnRelease();
}

// ---------------------------------------------------------------------------------------------------
// Coordinates and wrapping

void CTexture::PrepareUVs(int x, int y, bool rotated)
{
    // Clears the coordinates when the picture fills the texture, or when a texture side is zero,
    // so no division by zero happens below.
    if ((m_Width == m_TextureWidth && m_Height == m_TextureHeight) || !m_TextureWidth || !m_TextureHeight)
    {
        delete[] m_UVs;
        m_UVs = nullptr;
        m_LoadFlags &= ~TLF_OwnUVs;
        return;
    }
    m_LoadFlags |= TLF_OwnUVs;
    if (!m_UVs)
        m_UVs = new float[8];
    float width = m_TextureWidth, height = m_TextureHeight;
    // v counts from the bottom. For a 256x128 texture and a 32x16 picture at (64, 32), this gives
    // u0 0.25, u1 0.375, vTop 0.75 and vBottom 0.625.
    float u0 = x / width, u1 = (x + m_Width) / width;
    float vTop = 1.0f - y / height, vBottom = 1.0f - (y + m_Height) / height;
    const float plain[8] = {u1, vBottom, u0, vBottom, u1, vTop, u0, vTop};
    // Lists the same rectangle with its corners turned a quarter, for entries stored rotated.
    const float turned[8] = {u1, vTop, u1, vBottom, u0, vTop, u0, vBottom};
    std::copy(rotated ? turned : plain, (rotated ? turned : plain) + 8, m_UVs);
}

void CTexture::SetClamping(bool clampS, bool clampT)
{
    // The wrap mode belongs to the whole atlas: repeating would show the neighbours, and changing it
    // would change every other picture in the atlas.
    if (HasLoadFlag(TLF_BorrowedHandle) && !m_AtlasKey.empty() && (!clampS || !clampT))
    {
        if (!m_ToldNoRepeat)
            VeskLog(LOG_General, "Texture '%s' lies in atlas '%s' and cannot repeat; it stays clamped",
                    m_TextureName.c_str(), m_AtlasKey.c_str());
        m_ToldNoRepeat = true;
        return;
    }
    // Mixed axes leave the flag as it was, yet still reach the device per axis.
    if (clampS && clampT)
        m_LoadFlags |= TLF_Clamp;
    else if (!clampS && !clampT)
        m_LoadFlags &= ~TLF_Clamp;
    // Without a handle, only the flag is kept, for a later upload.
    if (m_Handle)
        TextureDevice().SetClamping(this, clampS, clampT);
}
