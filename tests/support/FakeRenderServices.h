#pragma once
// The renderer's side of the scene layer's seam for tests above the render layer that draw nothing: three
// real passes and render objects kept as plain records until the services go (released ones flagged).
// Installs itself for its lifetime.
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "scene/WorldServices.h"

#include <memory>
#include <vector>

// The passes' masks: Back2D and GUI2D are 2D, Main3D is a camera (perspective) pass.
namespace TestPass
{
constexpr unsigned short Back2D = 1;
constexpr unsigned short Main3D = 4;
constexpr unsigned short GUI2D = 8;
} // namespace TestPass

class CFakeRenderServices : public IRenderServices
{
public:
    CFakeRenderServices();
    ~CFakeRenderServices() override;

    CRenderPass* GetRenderPass(unsigned short mask) override;
    bool IsPerspectivePass(const CRenderPass* pass) override { return pass == &m_Main3D; }
    RenderObject* CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused) override;
    void UpdateRenderObject(RenderObject* object) override { ++m_Updates; }
    void ReleaseRenderObject(RenderObject* object) override;

    unsigned LiveObjects() const;

    CRenderPass m_Back2D, m_Main3D, m_GUI2D;
    std::vector<std::unique_ptr<RenderObject>> m_Objects;
    unsigned m_Updates = 0;
};
