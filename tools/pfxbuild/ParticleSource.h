#pragma once
#include "tools/common/Diagnostics.h"

#include <string>

class CParticleFXResource;

// Compiles a particle effect source into the engine's ".pfx" (the XML object form of
// CParticleFXResource). The source, one emitter per unindented line, continued on indented lines:
//
//   # Rowan crumbs: red bits flung up and falling.
//   emitter Bits Texture=fx_crumb BlendMode=BM_Alpha SpawnRate=60 MaxParticles=24 LifeTime=0.5,0.9
//       Size.0=0.10,0,0.16,0,0 Size.1=0.04,0,0.06,0,0
//       Color.0=200,40,40,255,60,60,0 Alpha.0=255,255,0 Alpha.1=0,0,100
//       LinearVelocity.0=-2,1,0,2,4,0,0 Gravity=0,-9,0,0,-9,0,0
//
// Keys are property paths of the "ParticleEmitter" structure, values in the engine's text form
// (structures as their members joined by ","; see tools/scenebuild/PropertyPath.h). Every name goes
// through the type registry, so a mistyped parameter fails the build with "file:line: ..."; each
// emitter must also pass the engine's own check (a positive rate and life, sizes not negative). The
// result is read back through the engine before it replaces the old file. Needs CToolServices; main
// thread only.
class CParticleSource
{
public:
    explicit CParticleSource(const std::string& sourceName);
    ~CParticleSource();

    // False when the source has errors (all of them are in the diagnostics).
    bool Parse(const std::string& text);
    // Writes the effect to `output`, verified by reading it back. False (with diagnostics) on failure.
    bool Write(const std::string& output);

    const CDiagnostics& GetDiagnostics() const { return m_Diagnostics; }
    CParticleFXResource* GetEffect() const { return m_Effect; }

private:
    void Assign(int line, unsigned emitter, const std::string& word);

    CDiagnostics m_Diagnostics;
    CParticleFXResource* m_Effect = nullptr;
};
