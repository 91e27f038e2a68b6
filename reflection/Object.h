#pragma once
#include "reflection/Class.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class IFile;
class IProperty;
class CObjectReferencesMapper;

// Placement-constructs a T; a class that is abstract in C++ falls back to its base's construct function.
template <class T, class Base>
void TConstructObject(void* memory)
{
    if constexpr (std::is_abstract_v<T>)
        Base::ConstructObject(memory);
    else
        ::new (memory) T();
}

// Declares a reflected class inside its body: the static class getter (which registers the class on
// first use), the construct function and the class pointer. Pair it with VESK_IMPLEMENT_CLASS in the
// source. A class that declares properties adds `void InitClass(CPropertyBuilder& builder);`.
//
//   class CSprite : public CNode
//   {
//       VESK_DECLARE_CLASS(CSprite, CNode)
//   public:
//       void InitClass(CPropertyBuilder& builder);
//       ...
//   };
//   VESK_IMPLEMENT_CLASS(CSprite, CClass::CF_Placeable)
//   void CSprite::InitClass(CPropertyBuilder& builder) { VESK_PROPERTY(builder, Texture, IProperty::PF_Editable); }
//
// A class that is abstract in C++ is registered as abstract, with its nearest ancestor's construct
// function (its default object is an ancestor instance); its properties are declared when its first
// concrete descendant is registered.
#define VESK_DECLARE_CLASS(ThisClass, BaseClass)                                                        \
public:                                                                                                 \
    using Super = BaseClass;                                                                            \
    static CClass* GetStaticClass()                                                                     \
    {                                                                                                   \
        if (!st_class)                                                                                  \
            InitClass##ThisClass(st_class);                                                             \
        return st_class;                                                                                \
    }                                                                                                   \
    static void InitClass##ThisClass(CClass*& out);                                                     \
    static void ConstructObject(void* memory) { TConstructObject<ThisClass, Super>(memory); }           \
                                                                                                        \
private:                                                                                                \
    static CClass* st_class;                                                                            \
                                                                                                        \
public:

#define VESK_IMPLEMENT_CLASS(ThisClass, ClassFlags)                                                     \
    CClass* ThisClass::st_class = nullptr;                                                              \
    void ThisClass::InitClass##ThisClass(CClass*& out)                                                  \
    {                                                                                                   \
        out = new CClass(#ThisClass, sizeof(ThisClass),                                                 \
                         unsigned(ClassFlags) | (std::is_abstract_v<ThisClass> ? CClass::CF_Abstract : 0u), \
                         &ThisClass::ConstructObject, static_cast<CClass::InitClassFn>(&ThisClass::InitClass)); \
        out->SetStaticSlot(&out);                                                                       \
        if (std::is_abstract_v<ThisClass>)                                                              \
            out->MarkWithoutInstances();                                                                \
        out->Initialize(Super::GetStaticClass());                                                       \
    }

// The root of every reflected class. Objects are made by their class (CreateObjectStatic, Clone,
// loaders) on zeroed C-allocated memory and end through the destruction queue (Destroy) or Release,
// never with a plain delete. Main thread only.
class CObject
{
public:
    enum EObjectFlags : unsigned
    {
        OF_DefaultObject = 0x2,    // a class's default object; never gets OnRelease
        OF_Node = 0x8,             // a scene node with a node name
        OF_MarkedToDestroy = 0x10, // queued or released
        OF_Visible = 0x100,        // nodes: effectively visible; cleared when queued for destruction
        OF_NotSaveable = 0x400,    // written as a null object
        OF_Dynamic = 0x1000,       // nodes: created at run time (template instances)
    };

    CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject();

    // Marks and queues; the object stays valid until ReleaseDestroyedObjects. A second call does nothing.
    virtual void Destroy();
    virtual void OnRelease() {}
    virtual void OnPropertyPreChange(IProperty* property) {}
    virtual void OnPropertyPostChange(IProperty* property) {}
    // The object's records through its class; false (and a log line) when writing fails.
    virtual bool OnSerialize(IFile& file, void* defaults, CObjectReferencesMapper* mapper);

    static CClass* GetStaticClass();
    static void InitClassCObject(CClass*& out);
    static void ConstructObject(void* memory);
    void InitClass(CPropertyBuilder& builder) {}

    CClass* GetClass() const { return m_Class; }
    bool IsA(const CClass* cls) const { return m_Class && m_Class->IsBasedOn(cls); }
    template <class T>
    bool IsA() const
    {
        return IsA(T::GetStaticClass());
    }

    unsigned GetIndex() const { return m_Index; }
    unsigned GetFlags() const { return m_Flags; }
    bool HasFlag(unsigned mask) const { return (m_Flags & mask) != 0; }
    void SetFlag(unsigned mask) { m_Flags |= mask; }
    void ClearFlag(unsigned mask) { m_Flags &= ~mask; }
    bool IsMarkedToDestroy() const { return HasFlag(OF_MarkedToDestroy); }

    // Zeroed memory of the class size, class and flags set, constructed (when asked) and given an
    // index. Abstract or missing classes give null with a log line. `outer` is not used.
    static CObject* CreateObjectStatic(CClass* cls, CObject* outer, unsigned flags, bool construct);
    // A new object of the registered class of that name; null (logged) when there is none.
    static CObject* CreateObject(const std::string& className);
    template <class T>
    static T* CreateObject()
    {
        return static_cast<T*>(CreateObjectStatic(T::GetStaticClass(), nullptr, 0, true));
    }
    // Used by CClass::Initialize.
    static CObject* CreateDefaultObject(CClass* cls);
    // Used by CClass::ConstructObject: the header the constructor takes over when none is pending
    // (null clears what is left pending).
    static void KeepHeaderForConstruction(CObject* memory);

    // Immediate destruction: OnRelease (not for default objects), the index back to the free list,
    // the destructor, the memory.
    void Release();
    // Releases every queued object in queue order, including objects queued meanwhile. The system
    // calls it once per frame after rendering. A call made from an OnRelease continues the running pass.
    static void ReleaseDestroyedObjects();
    // Counts the release passes that freed anything. A walk over object pointers taken before it changed
    // (a world's message, tick or timer walk) must stop: the objects may be gone.
    static unsigned GetReleaseCount() { return s_ReleaseCount; }

    // Dotted path of property names; an array property takes the next piece as an element index.
    // Imports `value` into the last property and calls OnPropertyPostChange on the object owning it.
    bool SetProperty(const std::string& path, const std::string& value);
    // The exported text of the property at `path` ("" when it does not resolve); valid until the next call.
    const std::string& GetProperty(const std::string& path);

    // A deep copy through the binary stream; transient properties keep their constructed values.
    CObject* Clone();

    static unsigned s_MaxIndex;
    static std::vector<unsigned> s_FreeIndices;
    static std::vector<CObject*> s_ObjectsToDestroy;
    static inline unsigned s_ReleaseCount = 0;
    // Version of the object data being read (the "version" of an XML object document).
    static unsigned short s_CurObjSerializationVer;

protected:
    // Memory comes from the C allocator through the class; only the object itself gives it back.
    static void operator delete(void* memory) { std::free(memory); }

private:
    static void* operator new(std::size_t) = delete;
    static unsigned AllocateIndex();
    static CObject* Allocate(CClass* cls, unsigned flags, unsigned index, bool construct);

    unsigned m_Flags;
    CClass* m_Class;
    unsigned m_Index;

    static CClass* st_class;
};

// The object as a T when it is one, else null.
template <class T>
T* Cast(CObject* object)
{
    return object && object->IsA(T::GetStaticClass()) ? static_cast<T*>(object) : nullptr;
}

#include "reflection/PropertyBuilder.h"
