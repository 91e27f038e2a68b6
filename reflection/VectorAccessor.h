#pragma once
#include <type_traits>
#include <vector>

// Element access to a std::vector<T> whose T is known only by its type name at run time. One accessor
// per element type name, owned by the registry; vector properties do every element operation here.
class IVectorAccessor
{
public:
    virtual ~IVectorAccessor() = default;

    virtual unsigned GetCount(const void* vector) const = 0;
    virtual void Clear(void* vector) const = 0;
    // Null past the end.
    virtual void* GetElement(void* vector, unsigned index) const = 0;
    virtual const void* GetElement(const void* vector, unsigned index) const = 0;
    // Inserts a value-initialised element at `index` (-1 appends); the new index, or -1 when out of range.
    virtual int Insert(void* vector, int index) const = 0;
    virtual bool Erase(void* vector, int index) const = 0;
    virtual void Resize(void* vector, unsigned count) const = 0;
    virtual unsigned GetElementSize() const = 0;
};

template <class T>
class TVectorAccessor final : public IVectorAccessor
{
    // std::vector<bool> has no addressable elements.
    static_assert(!std::is_same_v<T, bool>, "vectors of bool cannot be reflected");
    using Vector = std::vector<T>;

public:
    unsigned GetCount(const void* vector) const override { return unsigned(Get(vector).size()); }
    void Clear(void* vector) const override { Get(vector).clear(); }
    void* GetElement(void* vector, unsigned index) const override
    {
        Vector& v = Get(vector);
        return index < v.size() ? &v[index] : nullptr;
    }
    const void* GetElement(const void* vector, unsigned index) const override
    {
        const Vector& v = Get(vector);
        return index < v.size() ? &v[index] : nullptr;
    }
    int Insert(void* vector, int index) const override
    {
        Vector& v = Get(vector);
        if (index < 0)
        {
            v.emplace_back();
            return int(v.size() - 1);
        }
        if (size_t(index) > v.size())
            return -1;
        v.emplace(v.begin() + index);
        return index;
    }
    bool Erase(void* vector, int index) const override
    {
        Vector& v = Get(vector);
        if (index < 0 || size_t(index) >= v.size())
            return false;
        v.erase(v.begin() + index);
        return true;
    }
    void Resize(void* vector, unsigned count) const override { Get(vector).resize(count); }
    unsigned GetElementSize() const override { return sizeof(T); }

private:
    static Vector& Get(void* vector) { return *static_cast<Vector*>(vector); }
    static const Vector& Get(const void* vector) { return *static_cast<const Vector*>(vector); }
};
