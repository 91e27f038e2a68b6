/*
 * Answers the engine's lower layers through three interfaces, each backed by a function-local
 * static object built on first call. The system and input answers read the globals GSystem,
 * GConfig and GAppWindow, and fall back to a neutral answer when one is missing. The resource
 * answers go to GResourceManager. The drawable answers look up named text values, and build or
 * remove the static Box2D bodies of tiled maps in the running world's physics.
 */
#include "app/SystemServices.h"

#include "app/AppWindow.h"
#include "app/Configuration.h"
#include "app/System.h"
#include "drawables/DrawableServices.h"
#include "drawables/TiledMapResource.h"
#include "physics/PhysicsWorld2D.h"
#include "physics/PolygonBuilder.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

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
    bool IsTablet() override { return GConfig && GConfig->m_IsTablet; }
    Vector2 GetDeviceResolution() override
    {
        // Without a configuration a 1024 x 768 device is assumed.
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
    void SaveModifiedTiledMaps() override { CTiledMapResource::SaveModifiedMaps(); }
    CResource* AcquireTexture(const std::string& name) override
    {
        if (!GResourceManager)
            return nullptr;
        // The returned texture carries one reference taken here, on top of whatever the manager
        // holds; a missing texture gives null and takes none.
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
        // The map's values are untyped pointers cast back to strings; CreateGame in main stores
        // "%level_background" pointing at the game data's background name, so every entry must
        // point at a std::string.
        return found == GSystem->m_NamedValues.end() ? nullptr : static_cast<const std::string*>(found->second);
    }

    // Tiled maps' tile shapes: plain static Box2D bodies without a node.
    void* CreateStaticBody(const Vector2& position, const std::vector<std::vector<Vector2>>& polygons, float friction,
                           float restitution) override
    {
        CPhysicsWorld2D* physics = GWorld ? Cast<CPhysicsWorld2D>(GWorld->GetPhysicsWorld()) : nullptr;
        b2World* world = physics ? physics->GetWorld() : nullptr;
        // Box2D refuses to create bodies while the world is locked inside a step, so a call made
        // then gets null and no body.
        if (!world || world->IsLocked())
            return nullptr;
        b2BodyDef definition;
        definition.type = b2_staticBody;
        definition.position.Set(position.x, position.y);
        b2Body* body = world->CreateBody(&definition);
        for (const std::vector<Vector2>& points : polygons)
        {
            b2PolygonShape shape;
            // Polygons the builder reports as degenerate are skipped; if all of them are, the body
            // is still returned, with no fixtures.
            if (Physics::BuildPolygon(points, shape) == Physics::PR_Degenerate)
                continue;
            // Every fixture's polygon gets the same skin radius.
            shape.m_radius = 0.01f;
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.friction = friction;
            fixture.restitution = restitution;
            body->CreateFixture(&fixture);
        }
        return body;
    }

    void DestroyStaticBody(void* handle) override
    {
        CPhysicsWorld2D* physics = GWorld ? Cast<CPhysicsWorld2D>(GWorld->GetPhysicsWorld()) : nullptr;
        b2World* world = physics ? physics->GetWorld() : nullptr;
        if (!world || !handle)
            return;
        // Only bodies of the running world: a scene change takes the old world and its bodies with it.
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
            if (body == handle)
            {
                physics->DestroyBody(body);
                return;
            }
    }
};
}

ISystemServices& GetSystemServices()
{
    // Function-local statics: each service object is built on first call and lives until exit, so
    // the returned references stay valid.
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
