#pragma once
#include "drawables/ParticleEmitter.h"
#include "resources/Resource.h"

#include <vector>

// A particle effect definition (".pfx"): the XML object form of this class, holding its emitters.
// InitializeData checks every emitter (ParticleEmitter::Validate) and resolves its texture (uncounted: the nodes that play it count it); emitters
// that fail the check stay in the list but are marked unusable, so a damaged file draws less, never
// crashes. Played by CParticleFXNode; main thread only.
//
//   auto* fx = GResourceManager->GetResource<CParticleFXResource>("$data/particles/crumbs_rowan.pfx");
class CParticleFXResource : public CResource
{
    VESK_DECLARE_CLASS(CParticleFXResource, CResource)
public:
    // Emitters a file may hold; the rest are ignored with a log line.
    static constexpr unsigned MaxEmitters = 32;

    void InitClass(CPropertyBuilder& builder);

    bool UseXML() override { return true; }
    void InitializeData() override;
    void OnPropertyPostChange(IProperty*) override {}

    // True once InitializeData has run since the last change of the emitters.
    bool IsInitialized() const { return m_Initialized; }
    // The emitter passed its check (valid after InitializeData).
    bool IsUsable(unsigned emitter) const { return emitter < m_Usable.size() && m_Usable[emitter]; }
    // The usable emitter's texture, looked up again: the effect outlives scenes, and a scene change
    // releases a texture once the last node that counted it has gone.
    CTexture* FindTexture(unsigned emitter);

    // --- Reflected ---
    std::vector<ParticleEmitter> m_Emitters;

private:
    std::vector<bool> m_Usable;
    bool m_Initialized = false;
};
