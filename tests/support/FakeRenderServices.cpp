/*
 * The constructor gives each pass its mask as its id and installs these services; the destructor
 * uninstalls them. Render objects stay owned by m_Objects even after release, which only sets a
 * flag. LiveObjects therefore counts the objects that were never released.
 */
#include "FakeRenderServices.h"

CFakeRenderServices::CFakeRenderServices()
{
    m_Back2D.m_Id = TestPass::Back2D;
    m_Main3D.m_Id = TestPass::Main3D;
    m_GUI2D.m_Id = TestPass::GUI2D;
    InstallRenderServices(this);
}

CFakeRenderServices::~CFakeRenderServices()
{
    InstallRenderServices(nullptr);
}

CRenderPass* CFakeRenderServices::GetRenderPass(unsigned short mask)
{
    // The masks are tested in this order, so a mask naming several passes gets the first one. For
    // example, Back2D|GUI2D (9) returns m_Back2D. A mask without bit 1, 4 or 8 returns null.
    if (mask & TestPass::Back2D)
        return &m_Back2D;
    if (mask & TestPass::Main3D)
        return &m_Main3D;
    if (mask & TestPass::GUI2D)
        return &m_GUI2D;
    return nullptr;
}

RenderObject* CFakeRenderServices::CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused)
{
    // immediate and paused are ignored. The object's address never moves, because the vector holds
    // owning pointers.
    m_Objects.push_back(std::make_unique<RenderObject>());
    RenderObject* object = m_Objects.back().get();
    object->m_Owner = owner;
    object->m_Passes = passes;
    return object;
}

void CFakeRenderServices::ReleaseRenderObject(RenderObject* object)
{
    object->m_Flags |= RenderObject::RF_Released;
}

unsigned CFakeRenderServices::LiveObjects() const
{
    unsigned count = 0;
    for (const auto& object : m_Objects)
        if (!(object->m_Flags & RenderObject::RF_Released))
            ++count;
    return count;
}
