#include "app/SystemServices.h"

#include "app/AppWindow.h"
#include "app/Configuration.h"
#include "app/System.h"
#include "drawables/DrawableServices.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/WorldServices.h"

namespace
{
class CSystemServices : public ISystemServices
{
public:
    bool Exists() override { return GSystem != nullptr; }
    bool IsShuttingDown() override { return GSystem && GSystem->m_ShuttingDown; }
    void OnNodeDestroyed(CNode* node) override { CSystem::Event_OnObjectDestroyed(node); }
    void RequestReleaseRefCounted() override
    {
        if (GSystem)
            GSystem->m_ReleaseRefCountedRequest = true;
    }
    void SetPaused(bool paused) override
    {
        if (GSystem)
            GSystem->m_Paused = paused;
    }
    std::string GetSceneName(const std::string& name) override
    {
        return GConfig ? GConfig->GetSceneName(name) : name;
    }
    bool IsThreadSafeInput() override { return GConfig && GConfig->m_ThreadSafeInput; }
    bool IsSoftwareCursor() override { return GConfig && GConfig->m_SoftwareCursor; }
    Vector2 GetDeviceResolution() override
    {
        return GConfig ? GConfig->m_DeviceResolution : Vector2(1024.0f, 768.0f);
    }
    bool IsKeyPressed(int virtualKey) override { return GAppWindow && GAppWindow->IsKeyDown(virtualKey); }
};

class CResourceServices : public IResourceServices
{
public:
    void ReleaseUnused() override
    {
        if (GResourceManager)
            GResourceManager->ReleaseRefCounted();
    }
    CResource* AcquireTexture(const std::string& name) override
    {
        if (!GResourceManager)
            return nullptr;
        CTexture* texture = GResourceManager->GetResource<CTexture>(name);
        if (texture)
            texture->IncRef();
        return texture;
    }
};

class CDrawableServices : public IDrawableServices
{
public:
    // "%name" texture names: the named values the game registers hold strings.
    const std::string* FindTextVariable(const std::string& name) override
    {
        if (!GSystem)
            return nullptr;
        auto found = GSystem->m_NamedValues.find(name);
        return found == GSystem->m_NamedValues.end() ? nullptr : static_cast<const std::string*>(found->second);
    }
};
}

ISystemServices& GetSystemServices()
{
    static CSystemServices s_Services;
    return s_Services;
}

IResourceServices& GetResourceServices()
{
    static CResourceServices s_Services;
    return s_Services;
}

IDrawableServices& GetDrawableServices()
{
    static CDrawableServices s_Services;
    return s_Services;
}
