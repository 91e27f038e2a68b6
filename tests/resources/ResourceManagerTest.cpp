/*
 * Checks the resource manager against a private data folder: each test writes files there,
 * requests resources by name and inspects what the manager caches, loads, releases, reloads and
 * saves. DataFile builds the binary form that CTestDataResource reads. Get wraps GetResource for
 * that class and returns null when a load fails. Keys reports which of a fixed set of exact keys
 * the manager still holds, so release tests can compare what survives. Tests set GFrameNr before
 * requests to check last-used frames, and attach a CCountingListener to count release and reload
 * notifications.
 */
#include "ResourcesTestSupport.h"

#include "files/FileManager.h"
#include "files/FilePackZip.h"
#include "resources/FrameCounter.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>
#include <memory>

using namespace ResourcesTest;

namespace
{
// The base binary form (version, header text) followed by the test resource's number.
std::string DataFile(int value, const std::string& header = "hdr")
{
    // Layout: bytes 1 and 0, then the header length in one byte followed by 0, then the header
    // text, then the value in four bytes. The header length must fit in one byte. For example,
    // DataFile(42) is 01 00 03 00 'h' 'd' 'r' 2A 00 00 00, which is 11 bytes, and the first test
    // reads header version 1 back from it.
    std::string bytes;
    bytes += char(1);
    bytes += char(0);
    bytes += char(header.size());
    bytes += char(0);
    bytes += header;
    // The value is written low byte first, so 42 becomes 2A 00 00 00 and matches the four-byte
    // read in CTestDataResource::OnSerialize.
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Counts each OnBeforeRelease and OnResourcesReloaded call, so tests can check how many
// notifications one ReleaseRefCounted or ReloadResources call sends.
class CCountingListener : public IResourceManagerListener
{
public:
    void OnBeforeRelease() override { ++m_Releases; }
    void OnResourcesReloaded() override { ++m_Reloads; }
    int m_Releases = 0;
    int m_Reloads = 0;
};

class ResourceManagerTest : public ResourcesFixture
{
protected:
    CTestDataResource* Get(const std::string& name)
    {
        return m_Resources->GetResource<CTestDataResource>(name);
    }
    void WriteItem(const std::string& relative, int value) { WriteBytes(DataPath(relative), DataFile(value)); }
    // Candidates are probed in list order with the exact-key FindResource, so the result follows
    // this list rather than load order; expected vectors in the tests use the same order.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const char* key : {"$data/a.dat", "$data/b.dat", "$data/c.dat", "$data/p.dat", "$data/s.dat",
                                "$data/t.dat", "$data/item_one.dat", "$data/item_two.dat"})
            if (m_Resources->FindResource(key))
                keys.push_back(key);
        return keys;
    }
};
} // namespace

// Spellings that differ in case or slash direction resolve to one load key and one object. The
// object keeps the first spelling in m_Path, and each lookup and IsReady call stamps the current
// GFrameNr.
TEST_F(ResourceManagerTest, RequestsDifferingInCaseAndSlashesShareOneObject)
{
    WriteItem("defs/item.dat", 42);
    // Frame 5 is set before the first request, so the new resource's last-used frame is 5.
    GFrameNr = 5;
    CTestDataResource* first = Get("$data/Defs\\Item.DAT");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Value, 42);
    EXPECT_EQ(first->GetHeaderText(), "hdr");
    EXPECT_EQ(first->GetHeaderVersion(), 1);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(first->GetLoadKey(), "$data/defs/item.dat");
    EXPECT_EQ(first->GetLastUsedFrame(), 5u);

    // Frame 9 is set before the repeat requests; the cached object must take the new frame without
    // loading again.
    GFrameNr = 9;
    EXPECT_EQ(Get("$DATA/defs/item.dat"), first);
    EXPECT_EQ(Get("$data/Defs\\Item.DAT"), first) << "found as given";
    EXPECT_EQ(first->m_Path, "$data/Defs\\Item.DAT") << "the first spelling stays";
    EXPECT_EQ(first->m_Loads, 1) << "loaded once";
    EXPECT_EQ(first->GetLastUsedFrame(), 9u);
    EXPECT_EQ(m_Resources->GetNumResources(), 1u);

    GFrameNr = 12;
    EXPECT_TRUE(first->IsReady());
    EXPECT_EQ(first->GetLastUsedFrame(), 12u);
    EXPECT_EQ(first->m_Loads, 1);
    // Unloaded (as a reload does first), the next readiness check loads it again; a file gone by then
    // leaves it not ready.
    first->SetLoaded(false);
    // The file is rewritten with 43 so that the second load can be told apart from the first.
    WriteItem("defs/item.dat", 43);
    EXPECT_TRUE(first->IsReady());
    EXPECT_EQ(first->m_Loads, 2);
    EXPECT_EQ(first->m_Value, 43);
    first->SetLoaded(false);
    // With the file removed, the next readiness check tries to load, fails and reports not ready,
    // but the entry stays under its key.
    fs::remove(DataPath("defs/item.dat"));
    EXPECT_FALSE(first->IsReady());
    EXPECT_EQ(m_Resources->FindResource("$data/defs/item.dat"), first);
    // FindResource does not normalise, so a key differing only in case is not found.
    EXPECT_EQ(m_Resources->FindResource("$data/Defs/item.dat"), nullptr) << "FindResource takes exact keys";
}

// A failed request adds no entry, so a later request with a valid file succeeds. Names that cannot
// be resolved are logged.
TEST_F(ResourceManagerTest, FailedLoadsLeaveNoEntryAndAreTriedAgain)
{
    EXPECT_EQ(Get("$data/later.dat"), nullptr);
    EXPECT_EQ(m_Resources->GetNumResources(), 0u);
    // The first 7 bytes keep the version and "hdr" header but drop the four value bytes. The base
    // part then reads, but the value read gets fewer than 4 bytes and the load fails.
    WriteBytes(DataPath("later.dat"), DataFile(1).substr(0, 7));
    EXPECT_EQ(Get("$data/later.dat"), nullptr) << "a short file is not a resource";
    WriteItem("later.dat", 3);
    CTestDataResource* resource = Get("$data/later.dat");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->m_Value, 3);

    // An empty name and ";" are both rejected before any file is read.
    for (const char* unusable : {"", ";"})
    {
        ClearLog();
        EXPECT_EQ(Get(unusable), nullptr);
        EXPECT_TRUE(Logged("cannot be used")) << "'" << unusable << "'";
    }
}

// A cached object of one class is refused to a request for an unrelated class, with a log line
// naming both classes.
TEST_F(ResourceManagerTest, ANameCachedAsAnotherClassIsNotHandedOut)
{
    WriteItem("item.dat", 1);
    ASSERT_NE(Get("$data/item.dat"), nullptr);
    ClearLog();
    EXPECT_EQ(m_Resources->GetResource<CTestXmlResource>("$data/item.dat"), nullptr);
    EXPECT_TRUE(Logged("is a 'CTestDataResource', not a 'CTestXmlResource'"));
    // Asking for a base class of the cached object returns it.
    EXPECT_NE(m_Resources->GetResource<CResource>("$data/item.dat"), nullptr) << "a base class is fine";
}

// Only resources that were counted at some point (RF_RefCounted), are back at zero and are not
// permanent get released. Here a is never counted and stays, b is counted and back at zero and
// goes, c is held at 1 and stays, and p is permanent and stays.
TEST_F(ResourceManagerTest, ReleaseRefCountedReleasesOnlyCountedResourcesBackAtZero)
{
    for (const char* name : {"a", "b", "c", "p"})
        WriteItem(std::string(name) + ".dat", 0);
    CTestDataResource* never = Get("$data/a.dat");
    CTestDataResource* dropped = Get("$data/b.dat");
    CTestDataResource* held = Get("$data/c.dat");
    CTestDataResource* permanent = Get("$data/p.dat");
    dropped->IncRef();
    dropped->DecRef();
    // The extra DecRef is clamped, so the count stays 0 rather than going negative.
    dropped->DecRef(); // never below zero
    EXPECT_EQ(dropped->GetRefCount(), 0);
    held->IncRef();
    held->IncRef();
    held->DecRef();
    permanent->SetFlag(CResource::RF_Permanent);
    permanent->IncRef();
    permanent->DecRef();
    EXPECT_TRUE(held->HasFlag(CResource::RF_RefCounted));
    EXPECT_FALSE(never->HasFlag(CResource::RF_RefCounted));

    CCountingListener listener;
    m_Resources->AddListener(&listener);
    // One OnBeforeRelease is sent per ReleaseRefCounted call.
    m_Resources->ReleaseRefCounted();
    EXPECT_EQ(listener.m_Releases, 1);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"$data/a.dat", "$data/c.dat", "$data/p.dat"}));
    // Once c drops to zero, the next call releases it as well.
    held->DecRef();
    m_Resources->ReleaseRefCounted();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"$data/a.dat", "$data/p.dat"}));
    m_Resources->RemoveListener(&listener);
}

// Each case starts from a fresh manager so earlier releases don't carry over. With an empty filter
// every key is a candidate; "ITEM" releases both item files, so matching ignores case, while
// "item_t" picks only item_two. Force also drops the permanent p, but the referenced sound s
// survives every case, and the sound t, back at zero, goes whenever the filter reaches it.
TEST_F(ResourceManagerTest, SceneWideReleaseKeepsPermanentAndReferencedSounds)
{
    struct Case
    {
        const char* filter;
        bool force;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"", false, {"$data/p.dat", "$data/s.dat"}},
        {"", true, {"$data/s.dat"}},
        {"ITEM", false, {"$data/a.dat", "$data/p.dat", "$data/s.dat", "$data/t.dat"}},
        {"item_t", false, {"$data/a.dat", "$data/item_one.dat", "$data/p.dat", "$data/s.dat", "$data/t.dat"}},
        {"p.dat", true, {"$data/a.dat", "$data/s.dat", "$data/t.dat", "$data/item_one.dat", "$data/item_two.dat"}},
    };
    for (const char* name : {"a", "p", "s", "t", "item_one", "item_two"})
        WriteItem(std::string(name) + ".dat", 0);
    for (const Case& c : cases)
    {
        // The global is pointed at the new manager because resources reach the manager through
        // GResourceManager.
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        for (const char* name : {"$data/a.dat", "$data/p.dat", "$data/item_one.dat", "$data/item_two.dat"})
        {
            ASSERT_NE(Get(name), nullptr);
        }
        Get("$data/p.dat")->SetFlag(CResource::RF_Permanent);
        // Sound resources are requested by their own class, and the pointer is held as the data
        // resource they derive from.
        CTestDataResource* playing = m_Resources->GetResource<CTestSoundResource>("$data/s.dat");
        CTestDataResource* finished = m_Resources->GetResource<CTestSoundResource>("$data/t.dat");
        ASSERT_TRUE(playing && finished);
        playing->IncRef();
        finished->IncRef();
        // Back at zero, t is no longer protected by being referenced.
        finished->DecRef();

        m_Resources->ReleaseResources(c.filter, c.force);
        std::vector<std::string> kept = Keys(), expected = c.kept;
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << "'" << c.filter << "' force " << c.force;
    }
}

// Resources queued while a tick runs wait for the next tick, each queued init runs once, and a
// resource released while waiting is dropped from the queue.
TEST_F(ResourceManagerTest, DeferredInitializationRunsOnTheNextTick)
{
    for (const char* name : {"a", "b", "c"})
        WriteItem(std::string(name) + ".dat", 0);
    CTestDataResource* a = Get("$data/a.dat");
    CTestDataResource* b = Get("$data/b.dat");
    CTestDataResource* c = Get("$data/c.dat");
    // When a is initialised, it queues b during the tick.
    a->m_QueueOnInit = b;
    m_Resources->AddResourceToInitialize(a);
    m_Resources->AddResourceToInitialize(c);
    EXPECT_EQ(a->m_Inits, 0);
    m_Resources->OnTick(0.016f);
    EXPECT_EQ(a->m_Inits, 1);
    EXPECT_EQ(c->m_Inits, 1);
    EXPECT_EQ(b->m_Inits, 0) << "queued during the tick: waits for the next";
    m_Resources->OnTick(0.016f);
    EXPECT_EQ(b->m_Inits, 1);
    m_Resources->OnTick(0.016f);
    EXPECT_EQ(a->m_Inits, 1) << "each runs once";

    // A resource released while it waits is forgotten.
    m_Resources->AddResourceToInitialize(c);
    // c is released while still queued, so the following tick must not initialise it.
    m_Resources->ReleaseResource("$data/c.dat");
    m_Resources->OnTick(0.016f);
    // Releasing an unknown key does nothing; a and b remain.
    m_Resources->ReleaseResource("$data/unknown.dat");
    EXPECT_EQ(m_Resources->GetNumResources(), 2u);
}

// In a name such as "bundle.Level1.dat", the part before the first dot names a .pak archive in the
// same folder and the rest names an entry inside it. A missing entry or a missing archive gives
// null.
TEST_F(ResourceManagerTest, ThreePartNamesReadAnEntryOfAnArchive)
{
    {
        fs::create_directories(DataPath("maps"));
        CFilePackZip zip;
        ASSERT_TRUE(zip.New(DataPath("maps/bundle.pak")));
        std::unique_ptr<IFile> writer(zip.CreateFileWriter("level1.dat"));
        std::string bytes = DataFile(77, "zip");
        writer->Serialize(bytes.data(), unsigned(bytes.size()));
        // The entry writer is closed before the archive itself is closed.
        writer.reset();
        ASSERT_TRUE(zip.Close());
    }
    CTestDataResource* resource = Get("$data/maps/bundle.Level1.dat");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->m_Value, 77);
    EXPECT_EQ(resource->GetHeaderText(), "zip");
    EXPECT_EQ(Get("$data/maps/bundle.missing.dat"), nullptr);
    EXPECT_EQ(Get("$data/maps/nothing.level1.dat"), nullptr);

    // Saving mirrors it: the entry is added to the archive, which is created (with its folder) when missing.
    resource->m_Value = 78;
    // Pointing m_Path at a folder and archive that don't exist makes Save create both.
    resource->m_Path = "$data/maps/new/saved.level2.dat";
    ASSERT_TRUE(resource->Save());
    CFilePackZip zip;
    ASSERT_TRUE(zip.Open(DataPath("maps/new/saved.pak")));
    std::unique_ptr<IFile> reader(zip.CreateFileReader("level2.dat"));
    ASSERT_NE(reader, nullptr);
    // The saved entry is 11 bytes, the same size as DataFile(78, "zip"): four header bytes, three
    // of text and four of value.
    EXPECT_EQ(reader->GetSize(), DataFile(78, "zip").size());
}

// An object saved as XML loads back with the same property values; a truncated document or one
// with no object gives null.
TEST_F(ResourceManagerTest, XmlResourcesRoundTripThroughTheirDocument)
{
    // This object is created outside the manager and is not registered, so it is released by hand
    // after saving.
    auto* source = CObject::CreateObject<CTestXmlResource>();
    source->m_Path = "$data/defs/thing.xml";
    source->m_Amount = 42;
    // The ampersand checks that text escaping survives the round trip.
    source->m_Label = "web & berries";
    ASSERT_TRUE(source->Save());
    source->Release();
    std::string text = ReadBytes(DataPath("defs/thing.xml"));
    EXPECT_NE(text.find("Amount"), std::string::npos) << text;

    auto* loaded = m_Resources->GetResource<CTestXmlResource>("$data/defs/thing.xml");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Amount, 42);
    EXPECT_EQ(loaded->m_Label, "web & berries");
    EXPECT_TRUE(loaded->IsLoaded());

    WriteBytes(DataPath("defs/broken.xml"), "<serialization><object class='CTestXmlResource'");
    EXPECT_EQ(m_Resources->GetResource<CTestXmlResource>("$data/defs/broken.xml"), nullptr);
    WriteBytes(DataPath("defs/empty.xml"), "<serialization/>");
    EXPECT_EQ(m_Resources->GetResource<CTestXmlResource>("$data/defs/empty.xml"), nullptr);
}

// Registering a new object under a taken key displaces the old one without destroying it. An
// object already registered under one key is refused under another.
TEST_F(ResourceManagerTest, RegisteringKeepsDisplacedResourcesAlive)
{
    auto* first = CObject::CreateObject<CTestDataResource>();
    auto* second = CObject::CreateObject<CTestDataResource>();
    m_Resources->Register("res:screen", first);
    EXPECT_EQ(m_Resources->FindResource("res:screen"), first);
    EXPECT_EQ(first->GetLoadKey(), "res:screen");
    m_Resources->Register("res:screen", second);
    EXPECT_EQ(m_Resources->FindResource("res:screen"), second);
    EXPECT_EQ(first->GetLoadKey(), "res:screen") << "still a valid object for whoever holds it";
    ClearLog();
    // second is already registered as "res:screen", so this is logged and nothing is added.
    m_Resources->Register("res:other", second);
    EXPECT_TRUE(Logged("already registered"));
    EXPECT_EQ(m_Resources->FindResource("res:other"), nullptr);
    // Re-registering the same object under the same key keeps the count at 1.
    m_Resources->Register("res:screen", second); // the same again changes nothing
    EXPECT_EQ(m_Resources->GetNumResources(), 1u);
    // The displaced one may come back under another key; it is then released once, with the map.
    m_Resources->Register("res:old", first);
    EXPECT_EQ(m_Resources->FindResource("res:old"), first);
    EXPECT_EQ(m_Resources->GetNumResources(), 2u);
    // Both are released by the manager (the leak check of the sanitizer build would see otherwise).
}

// Reloading and saving act only on resources of the given class; every ReloadResources call
// notifies listeners.
TEST_F(ResourceManagerTest, ReloadAndSaveByClass)
{
    WriteItem("a.dat", 1);
    auto* data = Get("$data/a.dat");
    auto* source = CObject::CreateObject<CTestXmlResource>();
    source->m_Path = "$data/x.xml";
    source->m_Amount = 5;
    ASSERT_TRUE(source->Save());
    source->Release();
    auto* xml = m_Resources->GetResource<CTestXmlResource>("$data/x.xml");
    ASSERT_TRUE(data && xml);

    CCountingListener listener;
    m_Resources->AddListener(&listener);
    WriteItem("a.dat", 2);
    // Only the XML class is reloaded, so the data resource keeps its single load even though its
    // file changed.
    m_Resources->ReloadResources(CTestXmlResource::GetStaticClass());
    EXPECT_EQ(data->m_Loads, 1) << "another class";
    m_Resources->ReloadResources(CTestDataResource::GetStaticClass());
    EXPECT_EQ(data->m_Value, 2);
    // Two reload calls give two notifications.
    EXPECT_EQ(listener.m_Reloads, 2);

    xml->m_Amount = 6;
    // The in-memory 6 is written to disk; the forced release then empties the cache, so the next
    // request must read the 6 from the file.
    m_Resources->SaveResources(CTestXmlResource::GetStaticClass());
    m_Resources->ReleaseResources("", true);
    xml = m_Resources->GetResource<CTestXmlResource>("$data/x.xml");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->m_Amount, 6);
    m_Resources->RemoveListener(&listener);
}

// Only textures are listed, under their normalised keys ("Zeta" becomes "zeta", and the grayscale
// suffix stays). They come back in name order, and the vector's old content is replaced.
TEST_F(ResourceManagerTest, UsedTexturePathsListTexturesOnly)
{
    for (const char* name : {"zeta", "alpha"})
    {
        auto picture = MakePattern(4, 4, 4);
        WriteTexturePng(name, *picture);
    }
    WriteItem("a.dat", 0);
    ASSERT_NE(Get("$data/a.dat"), nullptr);
    ASSERT_NE(m_Resources->GetResource<CTexture>("Zeta"), nullptr);
    ASSERT_NE(m_Resources->GetResource<CTexture>("alpha:grayscale"), nullptr);
    std::vector<std::string> paths = {"stale"};
    m_Resources->GetUsedTexturesPaths(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"alpha:grayscale", "zeta"}));
}

// Initialize reads every .atex file directly in "definitions", not in subfolders and not other
// extensions. Keys are lowercased. Entries with zero size, a size over 16 bits (70000 is above
// 65535) or no filename are skipped and logged, which leaves acorn and knot.
TEST_F(ResourceManagerTest, AtlasDefinitionsFillTheAtlasTable)
{
    WriteBytes(DataPath("definitions/objects.atex"),
               "<image filename='Food/Acorn' atlas='objects_00' x='2' y='4' w='30' h='20' wba='32' hba='24' ox='1' oy='3' r='0'/>\n"
               "<image filename='knot' atlas='objects_00' x='40' y='0' w='10' h='16' r='1'/>\n"
               "<image filename='nothing' atlas='objects_00' x='0' y='0' w='0' h='5'/>\n"
               "<image filename='far' atlas='objects_00' x='0' y='0' w='70000' h='5'/>\n"
               "<image atlas='objects_00' x='0' y='0' w='5' h='5'/>\n");
    WriteBytes(DataPath("definitions/wrapped.atex"),
               "<atlas><image filename='KNOT' atlas='gui_00' x='1' y='1' w='8' h='8' r='true'/></atlas>");
    WriteBytes(DataPath("definitions/sub/hidden.atex"), "<image filename='hidden' atlas='a' x='0' y='0' w='1' h='1'/>");
    WriteBytes(DataPath("definitions/notes.txt"), "<image filename='note' atlas='a' x='0' y='0' w='1' h='1'/>");
    WriteBytes(DataPath("definitions/broken.atex"), "<image filename='x' atlas='a");

    ClearLog();
    m_Resources->Initialize();
    EXPECT_EQ(m_Resources->GetNumAtlasEntries(), 2u);
    const SAtlasEntry* acorn = m_Resources->FindAtlasEntry("food/acorn");
    ASSERT_NE(acorn, nullptr);
    EXPECT_EQ(acorn->atlas, "objects_00");
    EXPECT_EQ(acorn->x, 2);
    EXPECT_EQ(acorn->y, 4);
    EXPECT_EQ(acorn->w, 30);
    EXPECT_EQ(acorn->h, 20);
    EXPECT_EQ(acorn->wba, 32);
    EXPECT_EQ(acorn->hba, 24);
    EXPECT_EQ(acorn->ox, 1);
    EXPECT_EQ(acorn->oy, 3);
    EXPECT_FALSE(acorn->rotated);
    // "wrapped" is read after "objects" and replaces its knot; "r" counts only when it starts with 1.
    const SAtlasEntry* knot = m_Resources->FindAtlasEntry("knot");
    ASSERT_NE(knot, nullptr);
    EXPECT_EQ(knot->atlas, "gui_00");
    EXPECT_FALSE(knot->rotated);
    EXPECT_EQ(m_Resources->FindAtlasEntry("hidden"), nullptr) << "not recursive";
    EXPECT_EQ(m_Resources->FindAtlasEntry("note"), nullptr);
    EXPECT_EQ(CountLogged("skipped"), 3u) << "zero size, beyond 16 bits, no name";

    // A missing file returns false; the truncated file still returns true.
    EXPECT_FALSE(m_Resources->LoadAtlasDefinition(DataPath("definitions/none.atex")));
    EXPECT_TRUE(m_Resources->LoadAtlasDefinition(DataPath("definitions/broken.atex")));
    // A second Initialize rebuilds the table rather than adding to it.
    m_Resources->Initialize();
    EXPECT_EQ(m_Resources->GetNumAtlasEntries(), 2u) << "the table starts over";
}
