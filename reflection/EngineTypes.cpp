/*
 * Registers the reflected layouts of the engine's math types in GRTTI. Each block describes one
 * type through a TEngineStruct, which holds a local instance of the type and passes to the builder
 * the address of that instance and of each member added. Members are added in the data format's
 * order, so the order of the Add calls is part of the format. The check at the top makes
 * registration happen once per registry.
 */
#include "reflection/EngineTypes.h"

#include "reflection/PropertyBuilder.h"
#include "reflection/RTTISystem.h"
#include "reflection/Struct.h"

#include <string>

namespace
{
// Describes one math type against a local instance; members are added in the data format's order.
template <class T>
class TEngineStruct : public CStructBuilder
{
public:
    explicit TEngineStruct(const char* name) : CStructBuilder(name, &m_Instance, sizeof(T))
    {
        GetStruct()->SetCreator(&TCreateInstance<T>);
    }

    // The property's type name comes from TTypeName of the member's C++ type, so each member type
    // must have one. The description is left empty and each member gets PF_Editable. Returning
    // *this lets calls chain.
    template <class M>
    TEngineStruct& Add(const M& member, const std::string& name)
    {
        add(&member, name, TTypeName<M>::Get(), std::string(), IProperty::PF_Editable);
        return *this;
    }

    // Public so the registration code can name its members. Each builder has one instance.
    T m_Instance;
};

// Min, Max and (for control values) Time, the one layout the ranges share.
template <class T>
void AddRange(TEngineStruct<T>& builder)
{
    // Control values add Time after these two, so Time always follows Max.
    builder.Add(builder.m_Instance.Min, "Min").Add(builder.m_Instance.Max, "Max");
}
} // namespace

void RegisterEngineStructures()
{
    // Returns early when there is no registry, or when "Vector2" is already registered, which is
    // taken to mean the whole set was. A second call therefore adds no duplicates.
    if (!GRTTI || GRTTI->FindStruct(CName::Find("Vector2")))
        return;

    {
        // Each type gets its own scope, so only one builder and its instance exist at a time.
        TEngineStruct<Vector2> s("Vector2");
        s.Add(s.m_Instance.x, "X").Add(s.m_Instance.y, "Y");
    }
    {
        TEngineStruct<Vector3> s("Vector3");
        s.Add(s.m_Instance.x, "X").Add(s.m_Instance.y, "Y").Add(s.m_Instance.z, "Z");
    }
    {
        TEngineStruct<FRect> s("FRect");
        // X, Y, Width, Height: the same order as IRect below.
        s.Add(s.m_Instance.x, "X").Add(s.m_Instance.y, "Y").Add(s.m_Instance.width, "Width").Add(s.m_Instance.height, "Height");
    }
    {
        TEngineStruct<IRect> s("IRect");
        s.Add(s.m_Instance.x, "X").Add(s.m_Instance.y, "Y").Add(s.m_Instance.width, "Width").Add(s.m_Instance.height, "Height");
    }
    {
        TEngineStruct<AxisAlignedBox> s("AxisAlignedBox");
        AddRange(s);
    }
    {
        TEngineStruct<Color> s("Color");
        s.Add(s.m_Instance.r, "Red").Add(s.m_Instance.g, "Green").Add(s.m_Instance.b, "Blue").Add(s.m_Instance.a, "Alpha");
    }
    {
        TEngineStruct<ColorRGB> s("ColorRGB");
        s.Add(s.m_Instance.r, "r").Add(s.m_Instance.g, "g").Add(s.m_Instance.b, "b");
    }
    {
        TEngineStruct<ColorRGBA> s("ColorRGBA");
        s.Add(s.m_Instance.r, "r").Add(s.m_Instance.g, "g").Add(s.m_Instance.b, "b").Add(s.m_Instance.a, "a");
    }
    {
        // Only the first twelve elements are reflected; the last row is always 0, 0, 0, 1 in use.
        TEngineStruct<Matrix> s("Matrix");
        // The names run from "M[0]" to "M[11]" and are built from the loop index.
        for (int i = 0; i < 12; ++i)
            s.Add(s.m_Instance.m[i], "M[" + std::to_string(i) + "]");
    }
    {
        TEngineStruct<FloatRange> s("FloatRange");
        AddRange(s);
    }
    {
        TEngineStruct<IntRange> s("IntRange");
        AddRange(s);
    }
    {
        TEngineStruct<FloatControlVal> s("FloatControlVal");
        AddRange(s);
        // Time goes after the range members, the layout shared by all four control values.
        s.Add(s.m_Instance.Time, "Time");
    }
    {
        TEngineStruct<VectorControlVal> s("VectorControlVal");
        AddRange(s);
        s.Add(s.m_Instance.Time, "Time");
    }
    {
        TEngineStruct<Vector2ControlVal> s("Vector2ControlVal");
        AddRange(s);
        s.Add(s.m_Instance.Time, "Time");
    }
    {
        TEngineStruct<ColorControlVal> s("ColorControlVal");
        AddRange(s);
        s.Add(s.m_Instance.Time, "Time");
    }
    {
        TEngineStruct<ColorFRange> s("ColorFRange");
        AddRange(s);
    }
    {
        TEngineStruct<Vector2Range> s("Vector2Range");
        AddRange(s);
    }
    {
        TEngineStruct<VectorRange> s("VectorRange");
        AddRange(s);
    }
}
