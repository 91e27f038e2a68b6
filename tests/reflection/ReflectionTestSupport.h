#pragma once
// Shared by the reflection tests: the services environment, the log recorder and the reflected test
// classes (one of every property type, a small node tree with its scene-layer bridge, templates).
#include "reflection/NodeBridge.h"
#include "reflection/Object.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Every object a test makes is queued or released before the next test (ASan's leak check runs at exit).
void ReleaseAll();

// Serialization tests: the classes a document may name are registered before it is read (a class
// registers itself on first use), and every object goes after the test.
class SerializationFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { ReleaseAll(); }
};

// ---------------------------------------------------------------------------------------------------
// Test types

enum ETestColor
{
    TC_Red = 1,
    TC_Green = 2,
    TC_Blue = 4,
};
VESK_DECLARE_ENUM(ETestColor)

struct STestPoint
{
    VESK_DECLARE_STRUCT(STestPoint)
    void InitStruct(CPropertyBuilder& builder);

    float m_X = 0;
    float m_Y = 0;
};

struct STestShape
{
    VESK_DECLARE_STRUCT(STestShape)
    void InitStruct(CPropertyBuilder& builder);

    STestPoint m_Center;
    std::string m_Label = "shape";
    std::vector<STestPoint> m_Corners;
};

class CTestItem : public CObject
{
    VESK_DECLARE_CLASS(CTestItem, CObject)
public:
    void InitClass(CPropertyBuilder& builder);

    int m_Value = 0;
    std::string m_Text;
    CTestItem* m_Peer = nullptr; // reference
};

// Declares no InitClass: inherits CTestItem's properties only.
class CTestQuietItem : public CTestItem
{
    VESK_DECLARE_CLASS(CTestQuietItem, CTestItem)
};

// One property of every type.
class CTestThing : public CObject
{
    VESK_DECLARE_CLASS(CTestThing, CObject)
public:
    CTestThing();
    ~CTestThing() override;
    void InitClass(CPropertyBuilder& builder);
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;

    int m_Int = 7;
    unsigned char m_Byte = 200;
    short m_Short = -300;
    bool m_Bool = true;
    float m_Float = 0.5f;
    double m_Double = 2.25;
    std::string m_String = "default";
    CName m_Name;
    ETestColor m_Color = TC_Green;
    unsigned short m_Flags = 0; // bit set over "EFlags"
    STestPoint m_Point;
    STestShape m_Shape;
    STestShape* m_Extra = nullptr; // by pointer, owned
    CTestItem* m_Child = nullptr;  // inlined
    CTestItem* m_Link = nullptr;   // reference
    CObjectReference<CTestItem> m_Smart;
    std::vector<int> m_Numbers;
    std::vector<std::string> m_Words;
    std::vector<STestPoint> m_Path;
    std::vector<CTestItem*> m_Items; // inlined
    std::vector<CTestItem*> m_Refs;  // references
    float m_Transient = 1.0f;
    int m_Empty = 0; // "@Int32": an empty fixed array over this member

    // Last property passed to OnPropertyPostChange.
    IProperty* m_LastChanged = nullptr;
    static int s_Releases;
};

// Adds a property on top of CTestThing (base properties come first).
class CTestBigThing : public CTestThing
{
    VESK_DECLARE_CLASS(CTestBigThing, CTestThing)
public:
    void InitClass(CPropertyBuilder& builder);

    int m_Extra2 = 0;
};

// A small node: a name, a template name and children through sibling links the bridge walks.
class CTestNode : public CObject
{
    VESK_DECLARE_CLASS(CTestNode, CObject)
public:
    CTestNode();
    void InitClass(CPropertyBuilder& builder);
    void OnRelease() override;
    void AddChild(CTestNode* child);
    std::vector<CTestNode*> GetChildren() const;

    CName m_Name;
    int m_Size = 1;
    CTestNode* m_Children = nullptr; // first child (node list)
    CTestNode* m_Target = nullptr;   // reference
    CTestNode* m_Next = nullptr;     // not reflected
    CTestNode* m_Parent = nullptr;   // not reflected
    CName m_TemplateName;            // not reflected
    const CTestNode* m_Prototype = nullptr;
};

// Abstract in C++: registered abstract, with CTestNode's construct function.
class CTestAbstractNode : public CTestNode
{
    VESK_DECLARE_CLASS(CTestAbstractNode, CTestNode)
public:
    virtual int Kind() const = 0;
};

class CTestLeafNode : public CTestAbstractNode
{
    VESK_DECLARE_CLASS(CTestLeafNode, CTestAbstractNode)
public:
    void InitClass(CPropertyBuilder& builder);
    int Kind() const override { return 1; }

    float m_Weight = 2.0f;
};

// The scene-layer bridge over CTestNode, with a table of named templates (prototypes).
class CTestNodeBridge : public INodeBridge
{
public:
    CTestNodeBridge();
    ~CTestNodeBridge() override;

    bool KnowsNodes() const override { return true; }
    CObject* GetNextSibling(const CObject* node) const override;
    void AddChild(CObject* parent, CObject* child) override;
    CName GetNodeName(const CObject* node) const override;
    CName GetTemplateName(const CObject* node) const override;
    const CObject* GetTemplatePrototype(const CObject* node) const override;
    CObject* CreateTemplateInstance(const CName& templateName) override;

    // Takes ownership of the prototype.
    void AddTemplate(const std::string& name, CTestNode* prototype);

private:
    std::map<std::string, CTestNode*> m_Templates;
};

// A CTestThing with every property away from its default, inner references included (Link to the
// second item, Smart to the child, Refs to the first item and the child, the child's Peer to the
// first item). Its transient property is 3.
CTestThing* MakeRichThing();
// Every reflected value equal, and the inner references pointing at the same places of each tree.
void ExpectSameThing(const CTestThing& expected, const CTestThing& actual);

// Raw bytes of a stream built by hand: records of name, handle 0, type, size and payload.
class CRecords
{
public:
    template <class T>
    CRecords& Raw(T value)
    {
        auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    CRecords& Name(const char* name) { return Raw<unsigned short>(CName(name).GetIndex()); }
    CRecords& Text(const std::string& text)
    {
        Raw<unsigned short>((unsigned short)text.size());
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A record whose size field says `4 + payload + sizeDelta`.
    CRecords& Record(const char* name, unsigned type, const CRecords& payload, int sizeDelta = 0)
    {
        Name(name).Raw<unsigned>(0).Raw<unsigned>(type);
        Raw<unsigned>(unsigned(4 + int(payload.m_Bytes.size()) + sizeDelta));
        m_Bytes.insert(m_Bytes.end(), payload.m_Bytes.begin(), payload.m_Bytes.end());
        return *this;
    }
    CRecords& End() { return Raw<unsigned short>(0); }
    // An inlined object payload: id, class, template, then `records` (which carry their own end).
    CRecords& Object(unsigned id, const char* cls, const CRecords& records)
    {
        Raw(id).Name(cls).Raw<unsigned short>(0);
        m_Bytes.insert(m_Bytes.end(), records.m_Bytes.begin(), records.m_Bytes.end());
        return *this;
    }

    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

private:
    std::vector<unsigned char> m_Bytes;
};

// The bytes an object's records take (OnSerialize on a memory writer).
std::vector<unsigned char> WriteRecords(CObject* object, CObject* defaults = nullptr);
// Reads records into an object, resolving references in the same pass.
void ReadRecords(CObject* object, const std::vector<unsigned char>& bytes);
