// The renderer's pool of render objects, its queues, passes, viewports and render targets. The frame
// itself is in RendererFrame.cpp, the drawing helpers in RendererHelpers.cpp.
#include "render/Renderer.h"

#include "core/Check.h"
#include "core/math/Matrix.h"
#include "reflection/Enum.h"
#include "render/Camera.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderOrder.h"
#include "render/RenderPass.h"
#include "render/RenderRegistration.h"
#include "render/RenderServices.h"
#include "render/TriangleBuffer.h"
#include "render/Viewport.h"
#include "scene/Node.h"
#include "scene/WorldServices.h"
#include "resources/FrameCounter.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>

namespace
{
// Removes only the first occurrence and keeps the order of the rest. The return value reports
// whether the item was found.
template <class T>
bool Erase(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
}

CRenderer* GRenderer = nullptr;
CEnum* CRenderer::s_RenderPassesEnum = nullptr;
// Each standard pass mask starts at 0, and a zero mask matches no pass in GetRenderPass until the
// passes are created.
unsigned short RPASS_BACK_2D = 0;
unsigned short RPASS_BACK_3D = 0;
unsigned short RPASS_MAIN_3D = 0;
unsigned short RPASS_GUI_2D = 0;
unsigned short RPASS_FINAL_2D = 0;
unsigned short RPASS_DEBUG_2D = 0;

// An object that is not listed leaves the list unchanged.
void CRenderPass::Remove(RenderObject* object) { Erase(m_Objects, object); }

CRenderer::CRenderer(GfxProcLookup lookup, void* lookupContext)
{
    // The driver, the pass masks and the render services are single: a second renderer takes them over.
    VESK_ASSERT(!GRenderer, "a second renderer is created while one exists");
    // Viewport 0 exists from construction, so CreateRenderPass can always take
    // m_Viewports.front().
    m_Viewports.push_back(new CViewport);
    GRenderer = this;
    // An existing driver is kept and is not initialised again. Only a driver made here is owned,
    // and only that one is cleared on destruction.
    if (!GfxDriver)
    {
        m_OwnedDriver = std::make_unique<CGfxDriverGL>();
        GfxDriver = m_OwnedDriver.get();
        GfxDriver->Initialize(lookup, lookupContext);
    }
    s_RenderPassesEnum = CNode::GetRenderPassesEnum();
    m_Services = std::make_unique<CRenderServices>(*this);
    InstallRenderServices(m_Services.get());
    m_Initialized = true;
}

CRenderer::~CRenderer()
{
    // Uninstalls the services only if they are still the installed ones, so services installed
    // later are not removed.
    if (&RenderServices() == m_Services.get())
        InstallRenderServices(nullptr);
    // Passes may still show a camera node; the renderer goes first, nothing dereferences them.
    for (Image* image : m_PendingScreenshots)
        delete image;
    // m_RenderObjects holds every object ever made, including those on the free list, so this
    // frees the whole pool exactly once.
    for (RenderObject* object : m_RenderObjects)
    {
        FreeOwnedData(object);
        delete object;
    }
    for (TriangleBuffer* buffer : m_TriangleBuffers)
        delete buffer;
    for (CRenderPass* pass : m_RenderPasses)
        delete pass;
    // With a driver, the driver releases each target; without one, the target is deleted directly.
    for (RenderTarget* target : m_RenderTargets)
    {
        if (GfxDriver)
            GfxDriver->RenderTarget_Release(target);
        else
            delete target;
    }
    // Only textures made without a resource manager are in this list. Textures registered with the
    // manager are not destroyed here.
    for (CTexture* texture : m_OwnedTargetTextures)
    {
        if (GfxDriver)
            GfxDriver->Texture_Release(texture);
        texture->Destroy();
    }
    for (CViewport* viewport : m_Viewports)
        delete viewport;
    // Clears the global only while it still points at the driver this renderer owns.
    if (m_OwnedDriver && GfxDriver == m_OwnedDriver.get())
        GfxDriver = nullptr;
    m_OwnedDriver.reset();
    if (GRenderer == this)
        GRenderer = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Viewports
// ---------------------------------------------------------------------------------------------------

CViewport* CRenderer::GetViewport(unsigned index) const
{
    return index < m_Viewports.size() ? m_Viewports[index] : nullptr;
}

CViewport* CRenderer::AddViewport(float refWidth, float refHeight)
{
    auto* viewport = new CViewport;
    viewport->m_RefSize = Vector2(refWidth, refHeight);
    m_Viewports.push_back(viewport);
    return viewport;
}

// Every pass is updated afterwards so it picks up the new viewport rectangles.
void CRenderer::SetViewportLayout(float refWidth, float refHeight, int x, int y, int width, int height)
{
    for (CViewport* viewport : m_Viewports)
    {
        viewport->m_RefSize = Vector2(refWidth, refHeight);
        viewport->SetViewRect(x, y, width, height);
    }
    for (CRenderPass* pass : m_RenderPasses)
        pass->Update(true);
}

// ---------------------------------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------------------------------

int CRenderer::CreateRenderTarget(unsigned short size, unsigned format, const std::string& name, bool clear)
{
    // The cap keeps every index within 0..126, so it fits the signed char used by SetRenderTarget
    // and m_CurrentRenderTarget.
    VESK_CHECK_V(m_RenderTargets.size() < 127, -1, "CRenderer: no room for render target '%s'", name.c_str());
    RenderTarget* target = GfxDriver ? GfxDriver->RenderTarget_Create(size, format) : nullptr;
    if (!target)
        return -1;
    target->m_Clear = clear;
    target->m_Name = name;
    CTexture* texture = target->m_Texture;
    // With a resource manager, the texture gets a load key made from the name, is marked loaded
    // and is registered under that key. Without one, the renderer keeps the texture so it can
    // destroy it later.
    if (GResourceManager)
    {
        const std::string key = CResource::MakeLoadKey(name);
        texture->SetPath(name);
        texture->SetLoadKey(key);
        texture->SetLoaded(true);
        GResourceManager->Register(key, texture);
    }
    else
        m_OwnedTargetTextures.push_back(texture);
    m_RenderTargets.push_back(target);
    return int(m_RenderTargets.size()) - 1;
}

RenderTarget* CRenderer::GetRenderTarget(int index) const
{
    return index >= 0 && index < int(m_RenderTargets.size()) ? m_RenderTargets[size_t(index)] : nullptr;
}

void CRenderer::SetRenderTarget(signed char index)
{
    // Every negative index becomes -1, so -5 and -1 both compare equal to an existing screen
    // binding.
    if (index < 0)
        index = -1;
    // Without a driver, nothing is bound and the current index stays as it was.
    if (index == m_CurrentRenderTarget || !GfxDriver)
        return;
    RenderTarget* target = GetRenderTarget(index);
    VESK_CHECK(index < 0 || target, "CRenderer: render target %d does not exist", int(index));
    GfxDriver->RenderTarget_SetActive(target);
    if (target && target->m_Clear)
        GfxDriver->Clear(Gfx::ColorBufferBit, Color(1, 1, 1, 0));
    m_CurrentRenderTarget = index;
}

// ---------------------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------------------

CRenderPass* CRenderer::CreateRenderPass(const std::string& name, unsigned short& id, unsigned char priority)
{
    // Sixteen passes use all 16 mask bits, so a seventeenth would need 1 << 16.
    if (m_RenderPasses.size() >= MaxPasses)
    {
        VeskLog(LOG_General, "CRenderer: no room for pass '%s'; %u passes fill the 16-bit masks", name.c_str(),
                MaxPasses);
        id = 0;
        return nullptr;
    }
    auto* pass = new CRenderPass;
    // The identifier comes from the count at creation: the fourth pass gets 1 << 3 = 8. Reordering
    // later does not change it.
    pass->m_Id = uint16_t(1u << m_RenderPasses.size());
    pass->m_Priority = priority;
    pass->m_Name = CName(name);
    pass->m_Viewport = m_Viewports.front();
    id = pass->m_Id;
    m_RenderPasses.push_back(pass);
    // Found again each time: the registry (and the enumeration with it) may have been replaced.
    s_RenderPassesEnum = CNode::GetRenderPassesEnum();
    if (s_RenderPassesEnum)
        s_RenderPassesEnum->Add(CName(name), int(id));
    return pass;
}

void CRenderer::CreateStandardRenderPasses()
{
    struct SStandardPass
    {
        const char* name;
        unsigned short* id;
        unsigned char priority;
        bool camera;
    };
    // In the order of kRenderPassNames, which gives them their identifiers.
    const SStandardPass passes[] = {
        {kRenderPassNames[0], &RPASS_BACK_2D, 50, false}, {kRenderPassNames[1], &RPASS_BACK_3D, 80, true},
        {kRenderPassNames[2], &RPASS_MAIN_3D, 100, true}, {kRenderPassNames[3], &RPASS_GUI_2D, 150, false},
        {kRenderPassNames[4], &RPASS_FINAL_2D, 200, false}, {kRenderPassNames[5], &RPASS_DEBUG_2D, 250, false},
    };
    // A pass that fails for lack of room leaves its RPASS global at 0 and gets no camera flag.
    for (const SStandardPass& standard : passes)
        if (CRenderPass* pass = CreateRenderPass(standard.name, *standard.id, standard.priority))
            pass->m_UsesDefaultCamera = standard.camera;
}

void CRenderer::ReorderRenderPasses()
{
    // Only the list order changes; identifiers stay. Afterwards GetRenderPass and front() see the
    // lowest priority first.
    std::stable_sort(m_RenderPasses.begin(), m_RenderPasses.end(),
                     [](const CRenderPass* a, const CRenderPass* b) { return a->m_Priority < b->m_Priority; });
}

CRenderPass* CRenderer::GetRenderPass(unsigned short mask) const
{
    // A mask with several bits returns the first matching pass in list order. For example, mask 6
    // after CreateStandardRenderPasses returns "Back3D" (id 2) rather than "Main3D" (id 4).
    for (CRenderPass* pass : m_RenderPasses)
        if (pass->m_Id & mask)
            return pass;
    return nullptr;
}

CRenderPass* CRenderer::GetRenderPassByName(const std::string& name) const
{
    const CName wanted(name);
    for (CRenderPass* pass : m_RenderPasses)
        if (pass->m_Name == wanted)
            return pass;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Render objects
// ---------------------------------------------------------------------------------------------------

RenderObject* CRenderer::CreateRenderObject(unsigned short passes, bool immediate, bool noInsert)
{
    RenderObject* object = nullptr;
    uint16_t index = 0;
    // Reuses the last freed object and keeps its index, so m_RenderObjects[index] stays the same
    // object.
    if (!m_FreeRenderObjects.empty())
    {
        object = m_FreeRenderObjects.back();
        m_FreeRenderObjects.pop_back();
        // Only released objects go to the free list; anything else there is still in use somewhere.
        VESK_ASSERT(object->m_Flags & RenderObject::RF_Released, "render object %u is reused while in use",
                    unsigned(object->m_Index));
        index = object->m_Index;
    }
    else
    {
        object = new RenderObject;
        index = uint16_t(m_RenderObjects.size());
        m_RenderObjects.push_back(object);
    }
    *object = RenderObject();
    object->m_Index = index;
    object->m_Passes = passes;
    // An immediate object sits in the release queue without RF_Released. ProcessPendingObjects
    // keeps it for the frame, and ReleaseDestroyedRenderObject frees it afterwards.
    if (immediate)
        m_PendingReleases.push_back(object);
    if (!noInsert)
    {
        object->m_Flags |= RenderObject::RF_WaitingInsert;
        m_PendingInserts.push_back(object);
    }
    return object;
}

void CRenderer::UpdateRenderObject(RenderObject* object)
{
    // Ignored while the object is already waiting, because it will be sorted in anyway, or after
    // it has been released.
    if (!object || (object->m_Flags & (RenderObject::RF_WaitingInsert | RenderObject::RF_Released)))
        return;
    // Taken out of its current pass lists first so that reinsertion does not list it twice.
    RemoveFromPasses(object);
    object->m_Flags = uint8_t((object->m_Flags | RenderObject::RF_WaitingInsert) & ~RenderObject::RF_Released);
    m_PendingInserts.push_back(object);
}

void CRenderer::ReleaseRenderObject(RenderObject* object)
{
    // Releasing twice does nothing the second time.
    if (!object || (object->m_Flags & RenderObject::RF_Released))
        return;
    if (object->m_Flags & RenderObject::RF_WaitingInsert)
    {
        // Never listed: it can go to the free list at the next frame without being drawn.
        Erase(m_PendingInserts, object);
        object->m_Flags &= uint8_t(~RenderObject::RF_WaitingInsert);
    }
    object->m_Flags |= RenderObject::RF_Released;
    // Immediate objects are already queued. A second entry would push the same object onto the
    // free list twice.
    if (std::find(m_PendingReleases.begin(), m_PendingReleases.end(), object) == m_PendingReleases.end())
        m_PendingReleases.push_back(object);
}

void CRenderer::RemoveFromPasses(RenderObject* object)
{
    for (CRenderPass* pass : m_RenderPasses)
        if (pass->m_Id & object->m_Passes)
            pass->Remove(object);
}

void CRenderer::FreeOwnedData(RenderObject* object)
{
    // Ownership of the matrix is flagged in m_Flags, while ownership of vertices and indices is
    // flagged in m_OwnFlags. Vertices are freed as a byte array.
    if (object->m_Flags & RenderObject::RF_OwnsMatrix)
        delete object->m_Matrix;
    if (object->m_OwnFlags & RenderObject::ROF_OwnsVertices)
        delete[] static_cast<const unsigned char*>(object->m_Vertices);
    if (object->m_OwnFlags & RenderObject::ROF_OwnsIndices)
        delete[] object->m_Indices;
    // Pointers are nulled even when the data was borrowed, so a reused object never points at old
    // data.
    object->m_Matrix = nullptr;
    object->m_Vertices = nullptr;
    object->m_Indices = nullptr;
    object->m_Flags &= uint8_t(~RenderObject::RF_OwnsMatrix);
    object->m_OwnFlags = 0;
}

void CRenderer::ReleaseDestroyedRenderObject()
{
    // Every queued object, whether immediate or released, leaves the pass lists and the insert
    // queue and loses its owned data. It then keeps only RF_Released and goes onto the free list.
    for (RenderObject* object : m_PendingReleases)
    {
        RemoveFromPasses(object);
        Erase(m_PendingInserts, object);
        FreeOwnedData(object);
        object->m_Flags = RenderObject::RF_Released;
        m_FreeRenderObjects.push_back(object);
    }
    m_PendingReleases.clear();
}

void CRenderer::ProcessPendingObjects()
{
    // Released objects leave; immediate ones stay queued, they are drawn this frame.
    size_t kept = 0;
    for (RenderObject* object : m_PendingReleases)
    {
        // Not released means immediate: the object is compacted to the front of the queue in its
        // original order.
        if (!(object->m_Flags & RenderObject::RF_Released))
        {
            m_PendingReleases[kept++] = object;
            continue;
        }
        RemoveFromPasses(object);
        FreeOwnedData(object);
        m_FreeRenderObjects.push_back(object);
    }
    m_PendingReleases.resize(kept);
    // Inserts run after releases. An object released while waiting was already erased from this
    // queue by ReleaseRenderObject.
    for (RenderObject* object : m_PendingInserts)
    {
        object->m_Flags &= uint8_t(~RenderObject::RF_WaitingInsert);
        // Handed to InsertRenderObject once for each pass whose bit is in the object's mask.
        for (CRenderPass* pass : m_RenderPasses)
            if (pass->m_Id & object->m_Passes)
                InsertRenderObject(pass->m_Objects, object);
    }
    m_PendingInserts.clear();
}

void CRenderer::DropStaleRenderObjects()
{
    // Only objects in the release queue are touched; retained objects with owners are left alone.
    // Marking them released makes ProcessPendingObjects free them instead of drawing them.
    for (RenderObject* object : m_PendingReleases)
        if (object->m_Owner)
        {
            object->m_Owner = nullptr;
            object->m_Flags |= RenderObject::RF_Released;
        }
}

unsigned CRenderer::CheckLostRenderObjects() const
{
    unsigned lost = 0;
    for (CRenderPass* pass : m_RenderPasses)
        for (RenderObject* object : pass->m_Objects)
            if (!(object->m_Passes & pass->m_Id) || (object->m_Flags & RenderObject::RF_WaitingInsert))
                ++lost;
    if (lost)
        VeskLog(LOG_General, "CRenderer: %u render objects are listed in passes they do not belong to", lost);
    return lost;
}

TriangleBuffer* CRenderer::GetTriangleBuffer()
{
    // A buffer is free when its stamp differs from the frame number. Claiming it stamps it, so
    // each buffer is handed out at most once per frame, and the pool only grows.
    for (TriangleBuffer* buffer : m_TriangleBuffers)
        if (buffer->m_FrameStamp != GFrameNr)
        {
            buffer->m_FrameStamp = GFrameNr;
            buffer->Clear();
            return buffer;
        }
    auto* buffer = new TriangleBuffer;
    buffer->m_FrameStamp = GFrameNr;
    m_TriangleBuffers.push_back(buffer);
    return buffer;
}
