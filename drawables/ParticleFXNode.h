#pragma once
#include "render/SpriteBatch.h"
#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

class CParticleFXResource;
class CTexture;
struct Particle;
struct ParticleEmitter;
struct RenderObject;

// Plays a particle effect (".pfx", CParticleFXResource): each emitter spawns camera-facing quads at a
// fixed rate into world space, where they move, grow and fade on their own; moving the node only moves
// where new ones are born. Each emitter draws its particles with one indexed render object over a
// shared index table. The effect loops until told otherwise:
//
//   CParticleFXNode* fx = CObject::CreateObject<CParticleFXNode>();
//   fx->m_ParticleFX = "crumbs_rowan";   // data/particles/crumbs_rowan.pfx
//   fx->CreateTransform()->SetPosition(mouth);
//   parent->AddChild(fx);
//   fx->EmitForTime(0.3f, true);         // spawn for 0.3 s, then go once the last particle has
//
// Live particles are capped per emitter (ParticleEmitter::MaxParticlesLimit, 1,024) and emitters per
// effect (CParticleFXResource::MaxEmitters), so memory stays bounded whatever a file asks for. Particle
// records are pooled for the program's life (ReleaseCache frees them). Main thread only.
class CParticleFXNode : public CNode
{
    VESK_DECLARE_CLASS(CParticleFXNode, CNode)
public:
    CParticleFXNode();
    void InitClass(CPropertyBuilder& builder);

    // Spawn for `time` more seconds, then stop; with `destroyWhenDone` the node destroys itself once its
    // last particle has died, otherwise it stays, empty.
    void EmitForTime(float time, bool destroyWhenDone);
    // No emitter spawns again; the node destroys itself when the last particle has died.
    void Die();
    // Frees the index table, every pooled particle and the free list. Only when no effect plays.
    static void ReleaseCache();

    void OnInitialize() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;
    void OnResourceHasChanged(CResource* resource) override;
    void GenerateEditorRenderFragments() override {}

    CParticleFXResource* GetResource() const { return m_Resource; }
    unsigned GetNumEmitterStates() const { return unsigned(m_States.size()); }
    // Live particles of emitter state `emitter` (0 past the end).
    unsigned GetNumLiveParticles(unsigned emitter) const;
    unsigned GetNumLiveParticles() const;
    // The remaining spawn time ran out (or Die was called).
    bool IsStopping() const { return m_Stopping; }
    // The vertices of an emitter state's live particles (4 per particle), for checks.
    const BatchVertex* GetVertices(unsigned emitter) const;
    static size_t GetPoolSize() { return s_Particles.size(); }
    static size_t GetFreeCount() { return s_NotUsedParticles.size(); }
    // The shared index table (built on first use): quad i is 4i, 4i+2, 4i+1, 4i+1, 4i+2, 4i+3.
    static const uint16_t* GetIndices();

    // --- Reflected ---
    std::string m_ParticleFX;

protected:
    // (Re)builds the emitter states and their render objects from the resource.
    void InitializeData();

private:
    struct SEmitterState
    {
        const ParticleEmitter* m_Emitter = nullptr;
        std::vector<BatchVertex> m_Vertices; // MaxParticles x 4
        std::vector<Particle*> m_Live;       // in vertex-slot order
        RenderObject* m_RenderObject = nullptr;
        float m_Clock = 0.0f;
        int m_Spawned = 0;
        float m_NextSpawn = 0.0f;
        float m_Interval = 0.0f;
        bool m_Finished = false;
    };

    void FreeEmitterStates();
    void ReleaseTextures();
    void Spawn(SEmitterState& state, unsigned count, const Vector3& origin, float scale);
    // Ages, moves and writes the vertices of every live particle; false when the emitter is done.
    void UpdateParticles(SEmitterState& state, float dt, const Vector3& right, const Vector3& up,
                         const Vector3& forward);

    CParticleFXResource* m_Resource = nullptr;
    std::vector<SEmitterState> m_States;
    std::vector<CTexture*> m_Textures; // counted while the states use them
    bool m_StopRequested = false;
    bool m_Stopping = false;
    float m_EmitTime = 0.0f;
    bool m_DestroyWhenDone = false;
    bool m_DieRequested = false;
    bool m_OwnsResource = false;

    static std::vector<uint16_t> s_Indices;
    static std::vector<Particle*> s_Particles;
    static std::vector<Particle*> s_NotUsedParticles;
};
