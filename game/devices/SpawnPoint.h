#pragma once
#include "core/Name.h"
#include "core/math/Ranges.h"
#include "game/devices/SpawnObject.h"
#include "scene/Node.h"

#include <utility>
#include <vector>

// Spawns templates from "Objects" at random intervals around itself, with random start velocities,
// keeping at most "MaxLiving" of them alive (0: no limit) and letting each live "LifeTime" seconds
// (0: forever). Main thread only.
class CGOSpawnPoint : public CNode
{
    VESK_DECLARE_CLASS(CGOSpawnPoint, CNode)
public:
    static constexpr float DeathFade = 0.15f;

    CGOSpawnPoint();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;

    // One spawn now (unless the living limit is reached); the instance, or null.
    CNode* Spawn();
    unsigned GetLiving() const { return unsigned(m_Living.size()); }

    // --- Reflected ---
    std::vector<SpawnObject> m_Objects;
    FloatRange m_FirstSpawnDelay;
    FloatRange m_SpawnInterval = FloatRange{1.0f, 2.0f};
    float m_LifeTime = 0.0f;
    Vector2Range m_StartOffset;
    Vector2Range m_LinearVelocity;
    FloatRange m_AngularVelocity;
    CName m_Sound;
    unsigned short m_MaxLiving = 0;

private:
    void OnSpawnedReleased(CNode* node, unsigned char event, void* payload);
    // Drops the spawned that are gone: the released event is not raised in every world.
    void ForgetGone();

    float m_NextSpawn = -1.0f;
    // Action handles of the living (a handle of a released node resolves to nothing), with the nodes.
    std::vector<std::pair<unsigned, CNode*>> m_Living;
};
