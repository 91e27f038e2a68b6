#pragma once
#include "reflection/Property.h"

#include <cfloat>
#include <string>

// The scalar properties: the member is a plain value moved as raw bytes and shown as text.
template <class T>
class TSimpleProperty : public IProperty
{
public:
    TSimpleProperty(EFieldType type, const CName& name, unsigned offset, unsigned char flags)
        : IProperty(type, name, offset, flags)
    {
    }

    unsigned Size() const override { return sizeof(T); }
    bool Compare(const void* value, const void* other, unsigned mode) const override
    {
        return Value(value) == Value(other);
    }
    void Copy(void* dst, const void* src) const override { Value(dst) = Value(src); }
    void Clean(void* member) const override {}
    void Construct(void* member) const override {}
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override
    {
        return SerializeBytes(file, member, sizeof(T));
    }

protected:
    static T& Value(void* member) { return *static_cast<T*>(member); }
    static const T& Value(const void* member) { return *static_cast<const T*>(member); }
};

// "Int32", "Uint32": "%d".
class CIntProperty final : public TSimpleProperty<int>
{
public:
    CIntProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Int, name, offset, flags)
    {
    }
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};

// "Uint8", "Int8": "%u", the low byte kept.
class CByteProperty final : public TSimpleProperty<unsigned char>
{
public:
    CByteProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Byte, name, offset, flags)
    {
    }
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};

// "Uint16", "Int16": "%d", the low 16 bits kept.
class CShortProperty final : public TSimpleProperty<short>
{
public:
    CShortProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Short, name, offset, flags)
    {
    }
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};

// "true" / "false"; only the exact text "true" reads as true. The byte is normalised on the way in, so
// a stream byte other than 0 or 1 never lands in a bool.
class CBoolProperty final : public TSimpleProperty<bool>
{
public:
    CBoolProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Bool, name, offset, flags)
    {
    }
    bool Compare(const void* value, const void* other, unsigned mode) const override;
    void Copy(void* dst, const void* src) const override;
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};

// "Float": "%g" out, "%f" in. The range is for editors and setters; serializers never clamp.
class CFloatProperty final : public TSimpleProperty<float>
{
public:
    CFloatProperty(const CName& name, unsigned offset, unsigned char flags, float min, float max)
        : TSimpleProperty(FT_Float, name, offset, flags), m_Min(min), m_Max(max)
    {
    }
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;

    float GetMin() const { return m_Min; }
    float GetMax() const { return m_Max; }
    bool IsRangeDefined() const { return m_Min > -FLT_MAX || m_Max < FLT_MAX; }
    float Clamp(float value) const { return value < m_Min ? m_Min : (value > m_Max ? m_Max : value); }

private:
    float m_Min;
    float m_Max;
};

// "Double": "%g" out, "%lf" in.
class CDoubleProperty final : public TSimpleProperty<double>
{
public:
    CDoubleProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Double, name, offset, flags)
    {
    }
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};

// "string": a 16-bit length and the bytes.
class CStringSTLProperty final : public TSimpleProperty<std::string>
{
public:
    CStringSTLProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_String, name, offset, flags)
    {
    }
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    unsigned MinPayloadSize() const override { return 2; }
};

// "CName": the 16-bit index in the stream, the text outside it.
class CNameProperty final : public TSimpleProperty<CName>
{
public:
    CNameProperty(const CName& name, unsigned offset, unsigned char flags)
        : TSimpleProperty(FT_Name, name, offset, flags)
    {
    }
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override;
};
