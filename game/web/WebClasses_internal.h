#pragma once
// Class tests against classes of later game topics (devices, animals, effects), looked up by name in the
// type registry so that the web rules work before those classes exist: a missing class matches nothing.
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"

#include <string>

inline CClass* FindWebClass(const char* className)
{
    return GRTTI ? GRTTI->FindClassByString(className) : nullptr;
}

// `object` is of the named class or derives from it.
inline bool IsOfWebClass(const CObject* object, const char* className)
{
    CClass* cls = object ? FindWebClass(className) : nullptr;
    return cls && object->IsA(cls);
}

// `object` is exactly of the named class.
inline bool IsExactlyWebClass(const CObject* object, const char* className)
{
    CClass* cls = object ? FindWebClass(className) : nullptr;
    return cls && object->GetClass() == cls;
}
