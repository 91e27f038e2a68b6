#include "reflection/Object.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/ArrayProperty.h"
#include "reflection/ObjectProperty.h"
#include "reflection/ObjectReference.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/RTTISystem.h"
#include "reflection/Serialization_internal.h"
#include "reflection/StructProperty.h"

#include <cstdlib>
#include <memory>

using namespace ReflectionInternal;

unsigned CObject::s_MaxIndex = 1;
std::vector<unsigned> CObject::s_FreeIndices;
std::vector<CObject*> CObject::s_ObjectsToDestroy;
unsigned short CObject::s_CurObjSerializationVer = 3;
CClass* CObject::st_class = nullptr;

namespace
{
// The header of the object being constructed. CObject's constructor takes it over, so the fields
// are written by the constructor itself (the compiler may treat stores made to the memory before
// construction as dead) and flags a derived constructor sets on top survive.
struct SPendingHeader
{
    unsigned flags = 0;
    CClass* cls = nullptr;
    unsigned index = 0;
};
SPendingHeader s_Pending;
} // namespace

CObject::CObject() : m_Flags(s_Pending.flags), m_Class(s_Pending.cls), m_Index(s_Pending.index)
{
    s_Pending = SPendingHeader();
}

CObject::~CObject() = default;

CClass* CObject::GetStaticClass()
{
    if (!st_class)
        InitClassCObject(st_class);
    return st_class;
}

void CObject::InitClassCObject(CClass*& out)
{
    out = new CClass("CObject", sizeof(CObject), 0, &CObject::ConstructObject,
                     static_cast<CClass::InitClassFn>(&CObject::InitClass));
    out->SetStaticSlot(&out);
    // The root passes itself: no base.
    out->Initialize(out);
}

void CObject::ConstructObject(void* memory)
{
    ::new (memory) CObject();
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

unsigned CObject::AllocateIndex()
{
    if (!s_FreeIndices.empty())
    {
        unsigned index = s_FreeIndices.back();
        s_FreeIndices.pop_back();
        return index;
    }
    return s_MaxIndex++;
}

CObject* CObject::Allocate(CClass* cls, unsigned flags, unsigned index, bool construct)
{
    if (cls->GetSize() < sizeof(CObject))
    {
        VeskLog(LOG_Reflection, "Class '%s' is smaller than an object", cls->GetName().c_str());
        return nullptr;
    }
    void* memory = std::calloc(1, cls->GetSize());
    if (!memory)
        return nullptr;
    s_Pending = {flags, cls, index};
    if (construct && cls->HasConstructFunction())
        cls->ConstructObject(static_cast<CObject*>(memory));
    else
    {
        // Unconstructed memory still gets a valid object header, so it can be constructed later
        // (CClass::ConstructObject keeps the header) or released.
        ::new (memory) CObject();
    }
    s_Pending = SPendingHeader();
    return static_cast<CObject*>(memory);
}

CObject* CObject::CreateObjectStatic(CClass* cls, CObject* outer, unsigned flags, bool construct)
{
    if (!cls)
    {
        VeskLog(LOG_Reflection, "CreateObjectStatic - no class");
        return nullptr;
    }
    if (cls->IsAbstract())
    {
        VeskLog(LOG_Reflection, "Cannot create an object of abstract class '%s'", cls->GetName().c_str());
        return nullptr;
    }
    unsigned index = AllocateIndex();
    CObject* object = Allocate(cls, flags, index, construct);
    if (!object)
        s_FreeIndices.push_back(index);
    return object;
}

CObject* CObject::CreateObject(const std::string& className)
{
    CClass* cls = GRTTI ? GRTTI->FindClassByString(className) : nullptr;
    if (!cls)
    {
        VeskLog(LOG_Reflection, "Class '%s' not found", className.c_str());
        return nullptr;
    }
    return CreateObjectStatic(cls, nullptr, 0, true);
}

void CObject::KeepHeaderForConstruction(CObject* memory)
{
    if (!memory)
        s_Pending = SPendingHeader();
    else if (!s_Pending.cls)
        s_Pending = {memory->m_Flags, memory->m_Class, memory->m_Index};
}

CObject* CObject::CreateDefaultObject(CClass* cls)
{
    CObject* object = cls ? Allocate(cls, 0, 0, true) : nullptr;
    if (object)
        object->SetFlag(OF_DefaultObject);
    return object;
}

void CObject::Destroy()
{
    if (IsMarkedToDestroy())
        return;
    ClearFlag(OF_Visible);
    SetFlag(OF_MarkedToDestroy);
    s_ObjectsToDestroy.push_back(this);
}

void CObject::Release()
{
    SetFlag(OF_MarkedToDestroy);
    if (!HasFlag(OF_DefaultObject))
        OnRelease();
    // Index 0 (default objects) was never handed out and must never be.
    if (m_Index)
        s_FreeIndices.push_back(m_Index);
    this->~CObject();
    std::free(this);
}

void CObject::ReleaseDestroyedObjects()
{
    // The next entry of the queue to release, shared by nested calls: an object whose OnRelease
    // releases the queue again (a world clearing itself) continues the pass instead of starting it
    // over at itself and at objects already freed.
    static size_t s_Next = 0;
    static int s_Depth = 0;
    if (s_Next >= s_ObjectsToDestroy.size())
        return;
    ++s_ReleaseCount;
    ++s_Depth;
    // By index: objects queued while releasing go in the same pass.
    while (s_Next < s_ObjectsToDestroy.size())
        s_ObjectsToDestroy[s_Next++]->Release();
    if (--s_Depth == 0)
    {
        s_ObjectsToDestroy.clear();
        s_Next = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Serialization and cloning

bool CObject::OnSerialize(IFile& file, void* defaults, CObjectReferencesMapper* mapper)
{
    bool serialized = m_Class && m_Class->Serialize(file, this, defaults, mapper);
    if (!serialized)
        VeskLog(LOG_Reflection, "Object serialization failed ! Please DEBUG !");
    return serialized;
}

CObject* CObject::Clone()
{
    if (!m_Class)
        return nullptr;
    // A mapper of its own: a clone made while another is being read must not reset that one's.
    CObjectReferencesMapper mapper;
    std::unique_ptr<CMemoryWriter> writer(CMemoryWriter::CreateOnSharedBuffer());
    OnSerialize(*writer, nullptr, nullptr);
    CObject* clone = CreateObjectStatic(m_Class, nullptr, 0, true);
    if (!clone)
        return nullptr;
    CMemoryReader reader(writer->GetData(), writer->GetSize(), false);
    clone->OnSerialize(reader, nullptr, &mapper);
    mapper.Resolve();
    return clone;
}

// ---------------------------------------------------------------------------------------------------
// Property access by path

namespace
{
struct SPathTarget
{
    IProperty* property = nullptr;
    void* member = nullptr;
    CObject* owner = nullptr;
};

enum EPathResult
{
    PR_Found,
    PR_NotFound,
    PR_NullObject,
};

// Walks "A.B.C": structures and objects are entered, an array takes the next piece as an index. The
// final piece is not entered, so its own member is the target. `declaredClasses` walks objects by the
// class their property declares instead of their own.
EPathResult WalkPath(CObject* root, const std::string& path, bool declaredClasses, SPathTarget& target)
{
    std::vector<std::string> pieces = STLString::split(path, ".");
    CStruct* current = root->GetClass();
    void* data = root;
    CObject* owner = root;
    bool lastFound = false;
    for (size_t i = 0; i < pieces.size() && current; ++i)
    {
        IProperty* property = current->FindProperty(CName::Find(pieces[i]));
        lastFound = property != nullptr;
        if (!property)
            continue;
        void* member = property->GetMember(data);
        target = {property, member, owner};
        if (i + 1 == pieces.size())
            break;

        CObject* object = nullptr;
        CClass* declared = nullptr;
        switch (property->GetType())
        {
        case FT_StructProperty:
        {
            auto* structure = static_cast<CStructProperty*>(property);
            data = structure->GetInstance(member);
            if (!data)
                return PR_NullObject;
            current = structure->GetStructure();
            continue;
        }
        case FT_Object:
            object = *static_cast<CObject**>(member);
            declared = static_cast<CObjectProperty*>(property)->GetClass();
            break;
        case FT_SmartPtr:
            object = static_cast<CObjectReferenceBase*>(member)->GetReference().Get();
            break;
        case FT_Array:
        {
            auto* array = static_cast<IArrayProperty*>(property);
            IProperty* elementProperty = array->GetElementProperty();
            unsigned index = unsigned(std::strtol(pieces[++i].c_str(), nullptr, 10));
            void* element = array->GetArrayElement(member, index);
            if (!element)
                return PR_NullObject;
            if (array->IsNodeList())
                object = static_cast<CObject*>(element);
            else if (elementProperty->GetType() == FT_Object)
            {
                object = *static_cast<CObject**>(element);
                declared = static_cast<CObjectProperty*>(elementProperty)->GetClass();
            }
            else if (elementProperty->GetType() == FT_StructProperty)
            {
                auto* structure = static_cast<CStructProperty*>(elementProperty);
                data = structure->GetInstance(element);
                if (!data)
                    return PR_NullObject;
                current = structure->GetStructure();
                lastFound = false;
                continue;
            }
            else
            {
                // A scalar element: the path must end at it.
                target = {elementProperty, element, owner};
                if (i + 1 != pieces.size())
                    return PR_NotFound;
                return PR_Found;
            }
            if (i + 1 == pieces.size())
                return PR_NotFound;
            break;
        }
        default:
            // A value holds no properties: nothing further down can resolve.
            return PR_NotFound;
        }
        if (!object)
            return PR_NullObject;
        current = declaredClasses && declared ? declared : object->GetClass();
        data = object;
        owner = object;
        lastFound = false;
    }
    return lastFound ? PR_Found : PR_NotFound;
}

std::string s_PropertyText;
} // namespace

bool CObject::SetProperty(const std::string& path, const std::string& value)
{
    SPathTarget target;
    switch (WalkPath(this, path, false, target))
    {
    case PR_NullObject:
        VeskLog(LOG_General, "SetProperty - Object is NULL for property: %s", path.c_str());
        return false;
    case PR_NotFound:
        VeskLog(LOG_General, "SetProperty - Property not found: %s", path.c_str());
        return false;
    case PR_Found:
        break;
    }
    bool imported = target.property->Import(target.member, value.c_str());
    target.owner->OnPropertyPostChange(target.property);
    return imported;
}

const std::string& CObject::GetProperty(const std::string& path)
{
    SPathTarget target;
    s_PropertyText.clear();
    EPathResult result = WalkPath(this, path, true, target);
    if (result == PR_NullObject)
        VeskLog(LOG_General, "GetProperty - Object is NULL for property: %s", path.c_str());
    if (result == PR_Found)
        target.property->Export(target.member, s_PropertyText);
    return s_PropertyText;
}
