// XML text -> objects and objects -> XML for a document of 2,000 objects with 10 properties each
// (scalars, a name, a text, an enumeration and a structure), held inline by one root object.
#include "reflection/Object.h"
#include "reflection/XMLSerialization.h"
#include "tests/support/CoreTestServices.h"

#include <rapidxml/rapidxml.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// The values 0 to 2 match the EBenchKind(i % 3) casts in MakeDocument.
enum EBenchKind
{
    BK_Food = 0,
    BK_Wall = 1,
    BK_Eater = 2,
};
} // namespace
VESK_DECLARE_ENUM(EBenchKind)

namespace
{
struct SBenchPoint
{
    VESK_DECLARE_STRUCT(SBenchPoint)
    void InitStruct(CPropertyBuilder& builder)
    {
        VESK_PROPERTY(builder, X, IProperty::PF_Editable);
        VESK_PROPERTY(builder, Y, IProperty::PF_Editable);
    }

    float m_X = 0;
    float m_Y = 0;
};

class CBenchItem : public CObject
{
    VESK_DECLARE_CLASS(CBenchItem, CObject)
public:
    // Registers ten properties, all editable, that cover ints, floats, a double, a bool, a name, a
    // text, an enumeration, a structure, an unsigned char and a short.
    void InitClass(CPropertyBuilder& builder)
    {
        using P = IProperty;
        VESK_PROPERTY(builder, Name, P::PF_Editable);
        VESK_PROPERTY(builder, Id, P::PF_Editable);
        VESK_PROPERTY(builder, Value, P::PF_Editable);
        VESK_PROPERTY(builder, Scale, P::PF_Editable);
        VESK_PROPERTY(builder, Enabled, P::PF_Editable);
        VESK_PROPERTY(builder, Label, P::PF_Editable);
        VESK_PROPERTY(builder, Kind, P::PF_Editable);
        VESK_PROPERTY(builder, Position, P::PF_Editable);
        VESK_PROPERTY(builder, Count, P::PF_Editable);
        VESK_PROPERTY(builder, Layer, P::PF_Editable);
    }

    CName m_Name;
    int m_Id = 0;
    float m_Value = 0;
    double m_Scale = 1;
    bool m_Enabled = true;
    std::string m_Label;
    EBenchKind m_Kind = BK_Food;
    SBenchPoint m_Position;
    unsigned char m_Count = 0;
    short m_Layer = 0;
};

class CBenchDocument : public CObject
{
    VESK_DECLARE_CLASS(CBenchDocument, CObject)
public:
    void InitClass(CPropertyBuilder& builder)
    {
        // PF_Inlined puts the items inside the document's own XML.
        VESK_PROPERTY(builder, Items, IProperty::PF_Editable | IProperty::PF_Inlined);
    }
    // The document destroys the items it holds, so destroying the document also takes its 2,000
    // items with it.
    void OnRelease() override
    {
        for (CBenchItem* item : m_Items)
            item->Destroy();
    }

    std::vector<CBenchItem*> m_Items;
};
} // namespace

VESK_IMPLEMENT_ENUM(EBenchKind)
{
    builder.Add("BK_Food", BK_Food).Add("BK_Wall", BK_Wall).Add("BK_Eater", BK_Eater);
}
VESK_IMPLEMENT_STRUCT(SBenchPoint)
VESK_IMPLEMENT_CLASS(CBenchItem, 0)
VESK_IMPLEMENT_CLASS(CBenchDocument, 0)

namespace
{
// Called by both benchmarks; the flag makes the services start, and both classes register, only
// once.
void StartServices()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartCoreTestServices();
    CBenchDocument::GetStaticClass();
    CBenchItem::GetStaticClass();
}

// Every field comes from i. For example, i = 52 gives Id 1924, Value 13.0, Scale 1.052, Enabled
// true, BK_Wall, Position (2, 1), Count 52 and Layer 0.
CBenchDocument* MakeDocument()
{
    auto* document = CObject::CreateObject<CBenchDocument>();
    for (int i = 0; i < 2000; ++i)
    {
        auto* item = CObject::CreateObject<CBenchItem>();
        item->m_Name = CName("Item" + std::to_string(i));
        item->m_Id = i * 37;
        item->m_Value = float(i) * 0.25f;
        item->m_Scale = 1.0 + i / 1000.0;
        item->m_Enabled = i % 3 != 0;
        item->m_Label = "label number " + std::to_string(i);
        item->m_Kind = EBenchKind(i % 3);
        item->m_Position = {float(i % 50), float(i / 50)};
        // Count wraps past 255; for example, i = 300 gives 44.
        item->m_Count = (unsigned char)(i % 256);
        // Layer ranges from -3 to 3.
        item->m_Layer = short(i % 7 - 3);
        document->m_Items.push_back(item);
    }
    return document;
}

std::string SaveToText(CObject* object)
{
    rapidxml::xml_document<char> tree;
    ObjectToXML(object, tree);
    return XMLToString(tree);
}

void BM_XMLToObjects(benchmark::State& state)
{
    StartServices();
    CBenchDocument* source = MakeDocument();
    // The text is made once, and the source is destroyed before timing, so each iteration only
    // loads.
    const std::string text = SaveToText(source);
    source->Destroy();
    CObject::ReleaseDestroyedObjects();
    for (auto _ : state)
    {
        CObject* loaded = ObjectFromXML(text, CBenchDocument::GetStaticClass(), "bench");
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        // The check, the destroy and the release all stay outside the timed region.
        if (!loaded || static_cast<CBenchDocument*>(loaded)->m_Items.size() != 2000)
            state.SkipWithError("the document did not load");
        if (loaded)
            loaded->Destroy();
        CObject::ReleaseDestroyedObjects();
        state.ResumeTiming();
    }
    // Bytes are counted as the length of the XML text parsed per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["document_bytes"] = double(text.size());
}
BENCHMARK(BM_XMLToObjects)->Unit(benchmark::kMillisecond);

void BM_ObjectsToXML(benchmark::State& state)
{
    StartServices();
    CBenchDocument* source = MakeDocument();
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::string text = SaveToText(source);
        // Every save writes the same document, so the size from the last iteration holds for all.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["document_bytes"] = double(bytes);
    // The document is destroyed only after the loop, and its items go with it.
    source->Destroy();
    CObject::ReleaseDestroyedObjects();
}
BENCHMARK(BM_ObjectsToXML)->Unit(benchmark::kMillisecond);
} // namespace
