/*
 * Registers the reflection types first, then sets CResource's category and touches CTexture's
 * static class.
 */
#include "resources/ResourcesRegistration.h"

#include "reflection/ReflectionRegistration.h"
#include "resources/Resource.h"
#include "resources/Texture.h"

void RegisterResourceClasses()
{
    RegisterReflectionClasses();
    CResource::GetStaticClass()->SetCategory(CName("Resource"));
    CTexture::GetStaticClass();
}
