/*
 * Physics classes are registered first; then the three sound resource classes get the "Resource"
 * category and the sound node gets "Audio".
 */
#include "audio/AudioRegistration.h"

#include "audio/SoundNode.h"
#include "audio/SoundResourceOGG.h"
#include "audio/SoundResourceWAV.h"
#include "physics/PhysicsRegistration.h"

void RegisterAudioClasses()
{
    RegisterPhysicsClasses();
    CClass* resources[] = {
        CSoundResource::GetStaticClass(),
        CSoundResourceWAV::GetStaticClass(),
        CSoundResourceOGG::GetStaticClass(),
    };
    for (CClass* cls : resources)
        cls->SetCategory(CName("Resource"));
    CSoundNode::GetStaticClass()->SetCategory(CName("Audio"));
}
