/*
 * Checks a particle effect's emitters once the effect has loaded, and looks up their textures.
 * InitializeData logs an oversized or empty list, then marks each of the first MaxEmitters
 * emitters usable or not through the emitter's own Validate. It resolves textures for the usable
 * ones through FindTexture, and emitters past MaxEmitters stay marked unusable.
 */
#include "drawables/ParticleFXResource.h"

#include "core/Check.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

VESK_IMPLEMENT_CLASS(CParticleFXResource, 0)

namespace
{
// Mip-mapped, for particles shrink with the camera.
constexpr unsigned kTextureFlags = 0x24;
}

void CParticleFXResource::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Emitters, IProperty::PF_Editable);
}

void CParticleFXResource::InitializeData()
{
    const std::string& source = m_LoadKey.empty() ? m_Path : m_LoadKey;
    if (m_Emitters.size() > MaxEmitters)
        VeskLog(LOG_General, "Particles %s: %u emitters, only the first %u are played", source.c_str(),
                unsigned(m_Emitters.size()), MaxEmitters);
    // A file that loads without emitters is damaged or of another kind: say so once, play nothing.
    if (m_Emitters.empty() && !source.empty())
        VeskLog(LOG_General, "Particles %s: no emitters; the effect draws nothing", source.c_str());
    // Sized to the whole list, so IsUsable's bound check covers every index; entries past
    // MaxEmitters stay false.
    m_Usable.assign(m_Emitters.size(), false);
    for (size_t i = 0; i < m_Emitters.size() && i < MaxEmitters; ++i)
    {
        ParticleEmitter& emitter = m_Emitters[i];
        // Cleared first, so an emitter that now fails its check or finds no resource manager keeps
        // no pointer from an earlier run.
        emitter.m_TextureObject = nullptr;
        m_Usable[i] = emitter.Validate(source);
        if (!m_Usable[i] || !GResourceManager)
            continue;
        FindTexture(unsigned(i));
    }
    m_Initialized = true;
}

CTexture* CParticleFXResource::FindTexture(unsigned emitter)
{
    // Nothing is looked up here, and m_TextureObject keeps whatever it held.
    if (!IsUsable(emitter) || !GResourceManager)
        return nullptr;
    ParticleEmitter& e = m_Emitters[emitter];
    const std::string name = e.m_Texture.empty() ? std::string("notex") : e.m_Texture;
    e.m_TextureObject = GResourceManager->GetResource<CTexture>(name, kTextureFlags);
    return e.m_TextureObject;
}
