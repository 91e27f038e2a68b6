#pragma once

class CObject;

// A plain pointer to an object that neither owns nor counts it.
class CNonTypedObjectReference
{
public:
    void Assign(CObject* object) { m_Object = object; }
    CObject* Get() const { return m_Object; }
    CObject** GetSlot() { return &m_Object; }

private:
    CObject* m_Object = nullptr;
};

// The polymorphic holder behind smart-pointer properties ("$" + class name).
class CObjectReferenceBase
{
public:
    virtual ~CObjectReferenceBase() = default;

    CNonTypedObjectReference& GetReference() { return m_Reference; }
    const CNonTypedObjectReference& GetReference() const { return m_Reference; }

protected:
    CNonTypedObjectReference m_Reference;
};

// Typed access on top; adds no data, so a smart-pointer property handles every T alike.
template <class T>
class CObjectReference : public CObjectReferenceBase
{
public:
    CObjectReference() = default;
    CObjectReference(T* object) { m_Reference.Assign(object); }
    CObjectReference& operator=(T* object)
    {
        m_Reference.Assign(object);
        return *this;
    }

    T* Get() const { return static_cast<T*>(m_Reference.Get()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return m_Reference.Get() != nullptr; }
};
