/*
 * OnPlay and OnTick time the spawns. When one is due, Spawn places a template instance around the
 * point and gives its body random velocities. When MaxLiving is set, Spawn tracks the instance,
 * and when LifeTime is set it queues a timed fade and destroy. Living entries are dropped by the
 * released event and also by re-resolving their action handles before each spawn.
 */
#include "game/devices/SpawnPoint.h"

#include "game/devices/DeviceSupport_internal.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <string>

VESK_IMPLEMENT_CLASS(CGOSpawnPoint, CClass::CF_Placeable)

CGOSpawnPoint::CGOSpawnPoint()
{
    SetFlag(NF_Tickable);
}

void CGOSpawnPoint::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Objects, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FirstSpawnDelay, IProperty::PF_Editable);
    VESK_PROPERTY(builder, SpawnInterval, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LifeTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, StartOffset, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LinearVelocity, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AngularVelocity, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Sound, IProperty::PF_Editable);
    VESK_PROPERTY(builder, MaxLiving, IProperty::PF_Editable);
}

void CGOSpawnPoint::OnRelease()
{
    // The spawned may outlive the spawn point; they must not call back into it.
    ForgetGone();
    for (auto& [handle, node] : m_Living)
        if (node->HasEventListener(NE_Released))
            node->GetEventListener(NE_Released)->Disconnect(this, &CGOSpawnPoint::OnSpawnedReleased);
    m_Living.clear();
    CNode::OnRelease();
}

void CGOSpawnPoint::OnPlay()
{
    CNode::OnPlay();
    // A negative next time means never spawn, so an empty Objects list keeps OnTick returning at
    // once. Otherwise the first spawn waits a random FirstSpawnDelay.
    m_NextSpawn = m_Objects.empty() ? -1.0f : Devices::GameTime() + Devices::RandomIn(m_FirstSpawnDelay);
}

void CGOSpawnPoint::OnTick(float dt)
{
    CNode::OnTick(dt);
    if (!Devices::IsPlaying() || m_NextSpawn < 0.0f || Devices::GameTime() < m_NextSpawn)
        return;
    Spawn();
    // The next time counts from this tick even when Spawn returned null (limit reached, or the
    // instance was not created). Negative random intervals are clamped to zero.
    m_NextSpawn = Devices::GameTime() + std::max(0.0f, Devices::RandomIn(m_SpawnInterval));
}

void CGOSpawnPoint::OnSpawnedReleased(CNode* node, unsigned char, void*)
{
    std::erase_if(m_Living, [node](const auto& entry) { return entry.second == node; });
}

void CGOSpawnPoint::ForgetGone()
{
    if (!GActionManager)
        return;
    std::erase_if(m_Living, [](const auto& entry) {
        CNode* node = GActionManager->FindNodeByHandle(entry.first);
        // An entry goes when its handle no longer resolves to the same node, or when the node is
        // waiting to be destroyed.
        return node != entry.second || node->IsMarkedToDestroy();
    });
}

CNode* CGOSpawnPoint::Spawn()
{
    ForgetGone();
    if (m_Objects.empty() || !GWorld || (m_MaxLiving != 0 && m_Living.size() >= m_MaxLiving))
        return nullptr;
    // The entry's Probability is not read here. The random value is scaled to the last index and
    // rounded: 0.6 with three entries gives lround(1.2) = 1.
    const size_t index = size_t(std::lround(Devices::Random01() * float(m_Objects.size() - 1)));
    const SpawnObject& entry = m_Objects[std::min(index, m_Objects.size() - 1)];
    CNode* instance = GWorld->CreateTemplateInstance(entry.m_Template.c_str(), false);
    if (!instance)
        return nullptr;
    const Vector3 origin = Devices::WorldPosition(this);
    const Vector3 at(origin.x + Devices::RandomIn(FloatRange{m_StartOffset.Min.x, m_StartOffset.Max.x}),
                     origin.y + Devices::RandomIn(FloatRange{m_StartOffset.Min.y, m_StartOffset.Max.y}), origin.z);
    CTransform* transform = instance->GetFirstTransform();
    if (!transform)
        transform = instance->CreateTransform();
    transform->SetPosition(at);
    // The spawn point's layer is added to the instance's own: an instance at layer 2 from a point
    // at layer 10 ends at 12.
    instance->SetLayer(short(instance->GetLayer() + GetLayer()));
    if (CPhysicsBody2DNode* body = Devices::OwnBody(instance))
    {
        body->m_LinearVelocity = Vector2(Devices::RandomIn(FloatRange{m_LinearVelocity.Min.x, m_LinearVelocity.Max.x}),
                                         Devices::RandomIn(FloatRange{m_LinearVelocity.Min.y, m_LinearVelocity.Max.y}));
        body->m_AngularVelocity = Devices::RandomIn(m_AngularVelocity);
    }
    if (CNode* root = Devices::LevelRoot())
        root->AddChild(instance);
    else
        GWorld->AddNodeToRoot(instance);
    if (m_MaxLiving != 0)
    {
        // Instances are tracked only when a limit is set. Without an action manager the stored
        // handle is 0.
        m_Living.emplace_back(GActionManager ? GActionManager->GetNodeHandle(instance) : 0u, instance);
        instance->GetEventListener(NE_Released)->Connect(this, &CGOSpawnPoint::OnSpawnedReleased);
    }
    if (m_LifeTime > 0.0f && GActionManager)
    {
        const std::string handle = CppActionManager::Handle(instance);
        // The queue waits LifeTime seconds, raises ON_DIE, runs a Fade of DeathFade seconds on the
        // instance, waits for the actions and then destroys the instance.
        GActionManager->AddQueue({"Wait:" + std::to_string(m_LifeTime), "Event:ON_DIE",
                                  "Fade:" + handle + ",1,0," + std::to_string(DeathFade), "WaitForActions",
                                  "Destroy:" + handle},
                                 instance, nullptr);
    }
    if (m_Sound)
        ActionAudio().PlaySound(m_Sound.c_str(), -1.0f);
    return instance;
}
