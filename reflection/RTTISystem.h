#pragma once
#include "reflection/Field.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

class CStruct;
class CClass;
class CEnum;
class IProperty;
class IVectorAccessor;

// The registry of every reflected structure, class and enumeration, by name (unique across kinds).
// One instance, GRTTI: created first of the engine services and deleted after them, before GNames.
// It owns every registered field. Main thread only, no lock.
class CRTTISystem
{
public:
    CRTTISystem();
    CRTTISystem(const CRTTISystem&) = delete;
    CRTTISystem& operator=(const CRTTISystem&) = delete;
    ~CRTTISystem();

    // A second field under a taken name is reported and replaces the first (which stays alive, since
    // static class pointers may still hold it).
    void RegisterField(IField* field);

    IField* FindField(const CName& name) const;
    IField* FindField(const CName& name, EFieldType kind) const;
    CStruct* FindStruct(const CName& name) const;
    CEnum* FindEnum(const CName& name) const;
    CClass* FindClass(const CName& name) const;
    // Never enters the text into the names table.
    CClass* FindClassByString(const std::string& name) const;

    // Both walk the registry in registration order.
    // `base` and every class derived from it, abstract classes left out.
    void EnumClasses(CClass* base, std::vector<CClass*>& out) const;
    // Classes whose direct base is `base`, abstract ones included.
    void EnumChildClasses(CClass* base, std::vector<CClass*>& out) const;

    // Vector element access by element type name. The first registration of a name wins; the registry
    // takes ownership either way.
    void RegisterVectorAccessor(const std::string& elementType, IVectorAccessor* accessor);
    IVectorAccessor* FindVectorAccessor(const std::string& elementType) const;

    // In-process identities of properties, written into binary records so a reader finds the property
    // without a name lookup. 0 is never a handle.
    unsigned AllocatePropertyHandle(IProperty* property);
    void ReleasePropertyHandle(unsigned handle);
    IProperty* FindPropertyByHandle(unsigned handle) const;

private:
    google::dense_hash_map<CName, IField*> m_Fields;
    std::vector<IField*> m_Order;
    std::vector<IField*> m_Replaced;
    google::dense_hash_map<std::string, IVectorAccessor*> m_VectorAccessors;
    std::vector<IProperty*> m_PropertyHandles;
};

extern CRTTISystem* GRTTI;
