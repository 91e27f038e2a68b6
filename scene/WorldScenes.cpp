// CWorld: the scene cache, loading and saving scenes, and node templates.
#include "scene/World.h"

#include "platform/PlatformClock.h"
#include "core/Check.h"
#include "core/STLString.h"
#include "files/FileManager.h"
#include "files/FilePackZip.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/ObjectProperty.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/RTTISystem.h"
#include "reflection/XMLSerialization.h"
#include "scene/Node.h"
#include "scene/NodeTemplate.h"
#include "scene/PhysicsWorld.h"
#include "scene/Scene.h"
#include "scene/SceneDocument.h"
#include "scene/WorldServices.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>

namespace
{
// Uses the global clock when one is set, else a function-local platform clock built on first use,
// so timing still works while GClock is null.
double Seconds()
{
    if (GClock)
        return GClock->GetSeconds();
    static CPlatformClock s_Clock;
    return s_Clock.GetSeconds();
}

// Sizes the buffer to the file's reported size, rewinds and reads in one call. The text is cut to
// the byte count actually read, so a short read gives shorter text. A null file or a zero size
// gives an empty string.
std::string ReadWhole(IFile* file)
{
    std::string text;
    if (!file)
        return text;
    text.resize(file->GetSize());
    file->SetPointer(0);
    const unsigned got = text.empty() ? 0 : file->Serialize(text.data(), unsigned(text.size()));
    text.resize(got);
    return text;
}

// The documents of a scene as (entry name, text): the unpacked folder when packs are mounted, else
// the zip archive. False when neither can be read.
bool ReadSceneDocuments(const std::string& name, std::vector<std::pair<std::string, std::string>>& documents)
{
    if (!GFileManager)
        return false;
    const std::string path = GFileManager->GetDataFilePath("scenes/%s.zip", name.c_str());
    if (path.empty())
        return false;
    if (GFileManager->NumRegisteredPacks() > 0)
    {
        // With packs registered the scene is read from a folder named like the archive minus its
        // four-character extension: ".../scenes/town.zip" gives ".../scenes/town", searched
        // recursively.
        const std::string folder = path.substr(0, path.size() - 4);
        std::vector<std::string> files;
        GFileManager->FindFiles(folder, "*", files, true);
        for (const std::string& file : files)
        {
            std::unique_ptr<IFile> reader(GFileManager->CreateFileReader(file));
            if (reader)
                documents.emplace_back(file, ReadWhole(reader.get()));
            else
                VeskLog(LOG_General, "Scene '%s': entry '%s' cannot be read", name.c_str(), file.c_str());
        }
        // Succeeds when any file was found, even if none could be read. The zip branch below
        // succeeds on any archive that opens, even an empty one.
        return !files.empty();
    }
    CFilePackZip archive;
    if (!archive.Open(path))
        return false;
    std::vector<std::string> entries;
    archive.FindFiles("", "*", entries, true);
    for (const std::string& entry : entries)
    {
        std::unique_ptr<IFile> reader(archive.CreateFileReader(entry));
        if (reader)
            documents.emplace_back(entry, ReadWhole(reader.get()));
        else
            VeskLog(LOG_General, "Scene '%s': entry '%s' cannot be read", name.c_str(), entry.c_str());
    }
    archive.Close();
    return true;
}

// The whole object payload of `node` (id, class, template, records), as a blob.
std::vector<unsigned char> NodeToBlob(CNode* node)
{
    // Serializes the node as an inlined object property of class CNode with no reference mapper.
    // An empty vector means the write failed.
    CObjectProperty root(CName(), 0, IProperty::PF_Inlined, CNode::GetStaticClass());
    CMemoryWriter writer;
    CObject* member = node;
    if (!root.Serialize(writer, &member, nullptr, nullptr))
        return {};
    auto* data = static_cast<const unsigned char*>(writer.GetData());
    return std::vector<unsigned char>(data, data + writer.GetSize());
}

// A file-name-safe form of a scene name for the backup copy.
std::string BackupName(const std::string& name, const char* stamp)
{
    std::string safe = name;
    // Both slash kinds become underscores so the copy lands directly in the backup folder:
    // "maps/town" with stamp S gives "maps_town-S.zip".
    std::replace(safe.begin(), safe.end(), '/', '_');
    std::replace(safe.begin(), safe.end(), '\\', '_');
    return safe + "-" + stamp + ".zip";
}

// Shared by every save and never reset here, so rename suffixes keep rising across saves instead
// of restarting at 1.
unsigned s_SaveNameCounter = 1;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Scene cache

CScene* CWorld::CacheScene(const std::string& name)
{
    // Linear search by exact name. The cache owns its scenes until ClearSceneCache, or a Save
    // under the same name, deletes them.
    for (CScene* scene : s_CachedScenes)
        if (scene->m_Name == name)
            return scene;
    // Cached before reading, so a scene that cannot be opened is not tried again.
    auto* scene = new CScene;
    scene->m_Name = name;
    s_CachedScenes.push_back(scene);

    std::vector<std::pair<std::string, std::string>> documents;
    // On a read failure the scene, already cached with no data, is what is returned, so Load still
    // goes on with an empty world.
    VESK_CHECK_V(ReadSceneDocuments(name, documents), scene, "Scene '%s' cannot be opened; it loads empty",
                 name.c_str());
    for (auto& [entry, text] : documents)
    {
        const std::string source = name + ":" + entry;
        // Entries are told apart by substring: a name containing ".CWorld" is the world document,
        // one containing ".CEntity" is an entity, and any other entry is skipped.
        if (entry.find(".CWorld") != std::string::npos)
        {
            // Only the first world document that converted to non-empty data is kept. An earlier
            // one that converted to nothing does not block a later one.
            if (!scene->m_WorldData.empty())
            {
                VeskLog(LOG_General, "Scene '%s': a second world document '%s' is ignored", name.c_str(),
                        entry.c_str());
                continue;
            }
            scene->m_WorldData = SceneDocument::ToBinary(text, CWorld::GetStaticClass(), source.c_str());
            scene->m_Version = CObject::s_CurObjSerializationVer;
        }
        else if (entry.find(".CEntity") != std::string::npos)
        {
            // Entity documents that fail to convert are dropped without a message. Each kept blob
            // becomes one root node in Load.
            std::vector<unsigned char> blob = SceneDocument::ToBinary(text, CNode::GetStaticClass(), source.c_str());
            if (!blob.empty())
                scene->m_EntityData.push_back(std::move(blob));
        }
    }
    return scene;
}

void CWorld::ClearSceneCache()
{
    // The world's pointer is cleared as well, because it would otherwise point at a deleted scene.
    for (CScene* scene : s_CachedScenes)
        delete scene;
    s_CachedScenes.clear();
    if (GWorld)
        GWorld->m_CurrentScene = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Loading and saving

void CWorld::Load(const std::string& name)
{
    const double start = Seconds();
    // The old world is cleared before anything is read, so unused resources can be released
    // between the two scenes.
    Clear();
    if (m_ReleaseResourcesOnLoad)
        ResourceServices().ReleaseUnused();
    m_SceneName = name;
    CScene* scene = CacheScene(name);
    m_CurrentScene = scene;
    // Stays set until after InitializeNodes, covering the property reads, node adds and reference
    // resolution.
    m_Loading = true;

    // One mapper for the whole load, so references between the entities and the world resolve.
    CObjectReferencesMapper mapper;
    if (!scene->m_WorldData.empty())
    {
        // The world's own properties are read into this object in place through an inlined object
        // property, sharing the mapper with the entities.
        CObjectProperty self(CName(), 0, IProperty::PF_Inlined, CWorld::GetStaticClass());
        CMemoryReader reader(scene->m_WorldData.data(), unsigned(scene->m_WorldData.size()), false);
        CObject* world = this;
        if (!self.Serialize(reader, &world, nullptr, &mapper))
            VeskLog(LOG_General, "Scene '%s': the world's properties could not be read", name.c_str());
    }
    m_SceneName = scene->m_Name;
    // Physics is initialized after the world's properties are read and before any entity node is
    // added.
    if (m_PhysicsWorld)
        m_PhysicsWorld->Initialize();
    for (const std::vector<unsigned char>& blob : scene->m_EntityData)
    {
        // Each blob is read as a CNode. An object of another class is destroyed instead of being
        // added, and a null result is skipped.
        CObject* object = ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), &mapper);
        if (CNode* node = Cast<CNode>(object))
            AddNodeToRoot(node);
        else if (object)
            object->Destroy();
    }
    // Resolved only after every entity is added, so a reference to an entity later in the list
    // still finds its object.
    mapper.Resolve();

    PlaceDefaultCamera();
    InitializeNodes();
    m_Loading = false;
    if (m_Fading)
    {
        // With fading on, the fade value restarts at 1 and a speed of -8 drives it down.
        m_FadeValue = 1.0f;
        m_FadeSpeed = -8.0f;
    }
    RenderServices().ResetStatistics();
    Event_OnWorldLoaded.Emit(this);
    Event_OnEntitiesListChanged.Emit(this);
    // Measured from before Clear to after both events have run.
    m_LoadDuration = float(Seconds() - start);
}

bool CWorld::Save(const std::string& name)
{
    m_Saving = true;
    // The default camera's pose is copied into the view fields before the world is written.
    if (m_DefaultCamera && m_DefaultCamera->GetTransform())
    {
        m_ViewPosition = m_DefaultCamera->GetTransform()->GetPosition();
        m_ViewRotation = m_DefaultCamera->GetTransform()->GetRotation();
    }
    // Saving changes the live world: dynamic and not-saveable nodes are deleted, and destroyed
    // objects released, before anything is written.
    DeleteDynamicEntities();
    DeleteNotSaveablesNodes();
    ReleaseDestroyedObjects();
    m_SceneName = name;

    const std::string target = GFileManager ? GFileManager->GetDataFilePath("scenes/%s.zip", name.c_str()) : "";
    // With no file manager or no path nothing is written and the call fails. m_Saving is reset on
    // each early return.
    if (target.empty())
    {
        VeskLog(LOG_General, "Scene '%s' cannot be saved: no place to write it", name.c_str());
        m_Saving = false;
        return false;
    }
    GFileManager->CreatePath(STLString::folder_part(target));
    // Only a non-empty existing archive is backed up. A failed copy is logged and the save goes
    // on.
    if (GFileManager->GetFileSize(target) > 0)
    {
        const std::string backupFolder = GFileManager->GetDataFilePath("scenes/_Backup_");
        GFileManager->CreatePath(backupFolder);
        const std::string stamp =
            CPlatformClock::FormatTimeStamp(uint32_t(std::time(nullptr)), true);
        const std::string backup = backupFolder + "/" + BackupName(name, stamp.c_str());
        if (!GFileManager->CopyFileA(target, backup, true))
            VeskLog(LOG_General, "Scene '%s': the previous archive could not be copied to '%s'", name.c_str(),
                    backup.c_str());
    }

    CFilePackZip archive;
    // If the archive cannot be created, the save fails before any node name is changed.
    if (!archive.New(target))
    {
        VeskLog(LOG_General, "Scene '%s' cannot be saved: '%s' cannot be created", name.c_str(), target.c_str());
        m_Saving = false;
        return false;
    }
    // Entry names are matched without case in the archive, so names are kept apart the same way.
    std::vector<std::string> used;
    // Compares lowercase forms, so "Door" is taken once "door" is used.
    auto taken = [&used](const CName& candidate) {
        return std::find(used.begin(), used.end(), STLString::lowercase(candidate.c_str())) != used.end();
    };
    bool written = true;
    // Only direct children of the root are visited, and each kept one is written as its own entry.
    for (CNode* child = m_RootNode ? m_RootNode->GetChildren() : nullptr; child; child = child->GetNextSibling())
    {
        if (child->HasFlag(CNode::NF_Dynamic) || child->HasFlag(CNode::NF_NotSaveable))
            continue;
        const std::string first = child->m_Name.c_str();
        // Clashes rename the node itself. With "Door" saved and the counter at 1, a second "door"
        // becomes "door1"; if that is taken too, the counter moves on and the next suffix is tried
        // on the original name.
        while (taken(child->m_Name))
            child->m_Name = CName(first + std::to_string(s_SaveNameCounter++));
        used.push_back(STLString::lowercase(child->m_Name.c_str()));
        // The result is combined after the call, so every entry is still attempted after one
        // fails.
        written = SceneDocument::WriteEntry(archive, std::string(child->m_Name.c_str()) + ".CEntity", child) && written;
    }
    // This entry name is what CacheScene later recognizes by its ".CWorld" part.
    written = SceneDocument::WriteEntry(archive, "Scene.CWorld", this) && written;
    written = archive.Close() && written;
    if (!written)
        VeskLog(LOG_General, "Scene '%s' could not be written completely to '%s'", name.c_str(), target.c_str());
    // Tiled maps are saved even when the archive was not written completely.
    ResourceServices().SaveModifiedTiledMaps();

    // The cached copy is out of date now; the next load reads what was just written.
    for (auto it = s_CachedScenes.begin(); it != s_CachedScenes.end(); ++it)
        if ((*it)->m_Name == name)
        {
            // The current scene pointer is cleared before the cached copy it points at is deleted.
            if (m_CurrentScene == *it)
                m_CurrentScene = nullptr;
            delete *it;
            s_CachedScenes.erase(it);
            break;
        }
    // The world counts as unmodified and the saved event fires even after an incomplete write;
    // only the return value tells the two apart.
    m_Modified = false;
    m_Saving = false;
    Event_OnWorldSaved.Emit(this);
    return written;
}

// ---------------------------------------------------------------------------------------------------
// Templates

NodeTemplate* CWorld::NewTemplateRecord()
{
    // Records are owned here and never removed in this file, so a record pointer stays valid after
    // retirement and after ReleaseTemplates. Growing the vector moves only the unique_ptrs.
    m_TemplateRecords.push_back(std::make_unique<NodeTemplate>());
    return m_TemplateRecords.back().get();
}

void CWorld::RetireTemplate(NodeTemplate* entry)
{
    // Null is ignored. Otherwise it leaves an emptied record that CreateTemplateInstance refuses
    // to instantiate.
    if (!entry)
        return;
    if (entry->m_Prototype)
        entry->m_Prototype->Destroy();
    entry->m_Prototype = nullptr;
    // Swapping with an empty vector frees the capacity too, not just the contents.
    std::vector<unsigned char>().swap(entry->m_Data);
}

void CWorld::CacheTemplates()
{
    // Every template is retired and forgotten before the folder is scanned again, recursively, for
    // *.CNode files.
    ReleaseTemplates();
    if (!GFileManager)
        return;
    const std::string folder = GFileManager->GetDataFilePath("templates");
    if (folder.empty())
        return;
    std::vector<std::string> files;
    GFileManager->FindFiles(folder, "*.CNode", files, true);
    for (const std::string& file : files)
        LoadTemplate(file, false);
}

NodeTemplate* CWorld::LoadTemplate(const std::string& path, bool replace)
{
    std::unique_ptr<IFile> file(GFileManager ? GFileManager->CreateFileReader(path) : nullptr);
    if (!file)
        return nullptr;
    const std::string text = ReadWhole(file.get());
    file.reset();
    const std::string base = STLString::basename_part(STLString::filename_part(path));
    // The key is lowercased, so "Crate" and "crate" in different folders share one key.
    const std::string key = STLString::lowercase(base);
    if (key.empty())
        return nullptr;
    // Both names are checked before CName(path) and CName(base) are made below. Failing either
    // leaves the template out.
    VESK_CHECK_V(CName::CanEnterFromData(path) && CName::CanEnterFromData(base), nullptr,
                 "Template '%s' is left out: the names table is full for data", path.c_str());
    std::vector<unsigned char> blob = SceneDocument::ToBinary(text, CNode::GetStaticClass(), path.c_str());
    VESK_CHECK_V(!blob.empty(), nullptr, "Template '%s' could not be read and is left out", path.c_str());

    NodeTemplate* entry = nullptr;
    auto found = m_Templates.find(key);
    // With replace, the existing record is refilled in place, so instances pointing at it see the
    // new data. Otherwise a duplicate key retires the old record and a new one takes the key,
    // leaving older instances with the emptied record.
    if (found != m_Templates.end() && replace)
        entry = found->second;
    else
    {
        if (found != m_Templates.end())
        {
            VeskLog(LOG_General, "Template '%s' is defined twice; '%s' is used", key.c_str(), path.c_str());
            RetireTemplate(found->second);
        }
        entry = NewTemplateRecord();
        m_Templates[key] = entry;
    }
    // The old prototype is no prototype of the new one.
    RetireTemplate(entry);
    entry->m_Data = std::move(blob);
    // The prototype is made while m_Prototype is still null, so it gets no m_Template or
    // m_BaseTemplate link to its own record.
    entry->m_Prototype = CreateTemplateInstance(entry, false);
    // The record is named by the full path and the prototype by the base name. Instances later
    // take that base name as their m_BaseTemplate.
    entry->m_Name = CName(path);
    if (entry->m_Prototype)
        entry->m_Prototype->m_Name = CName(base);
    return entry;
}

void CWorld::ReleaseTemplates()
{
    // m_Clearing is forced on while prototypes are destroyed and then restored, so a call made
    // during a clear leaves it set. Only the map is emptied; the records remain.
    const bool clearing = m_Clearing;
    m_Clearing = true;
    for (auto& [key, entry] : m_Templates)
        RetireTemplate(entry);
    m_Templates.clear();
    m_Clearing = clearing;
}

NodeTemplate* CWorld::FindTemplate(const std::string& name) const
{
    // Keys are lowercase, so lookup ignores case. An empty name finds nothing.
    const std::string key = STLString::lowercase(name);
    if (key.empty())
        return nullptr;
    auto found = m_Templates.find(key);
    return found == m_Templates.end() ? nullptr : found->second;
}

CNode* CWorld::FindTemplateNode(const std::string& name) const
{
    NodeTemplate* entry = FindTemplate(name);
    // Gives the prototype itself, not a new instance. Null when the template is unknown or its
    // prototype could not be made.
    return entry ? entry->m_Prototype : nullptr;
}

CNode* CWorld::CreateTemplateInstance(const std::string& name, bool attach)
{
    NodeTemplate* entry = FindTemplate(name);
    if (!entry)
    {
        // A missing template is reported on the console, which writes to the log by default.
        ConsoleServices().Print(STLString::format("Template not found: %s", name.c_str()));
        return nullptr;
    }
    return CreateTemplateInstance(entry, attach);
}

CNode* CWorld::CreateTemplateInstance(NodeTemplate* entry, bool attach)
{
    if (!entry || entry->m_Data.empty())
        return nullptr;
    // m_Instantiating is a stack of templates being read. A template met again while its own data
    // is still being read, such as A holding an instance of A, gives null for the inner instance
    // instead of being read again.
    VESK_CHECK_V(std::find(m_Instantiating.begin(), m_Instantiating.end(), entry) == m_Instantiating.end(), nullptr,
                 "Template '%s' contains itself; the inner instance is left out", entry->m_Name.c_str());
    m_Instantiating.push_back(entry);
    // Each instance gets its own mapper, resolved before returning, so references are resolved
    // within this read alone.
    CObjectReferencesMapper mapper;
    CObject* object =
        ObjectFromBinary(entry->m_Data.data(), unsigned(entry->m_Data.size()), CNode::GetStaticClass(), &mapper);
    mapper.Resolve();
    // Instances made while this one was read are done by now.
    VESK_ASSERT(!m_Instantiating.empty() && m_Instantiating.back() == entry,
                "template '%s': instances finish out of order", entry->m_Name.c_str());
    m_Instantiating.pop_back();
    CNode* node = Cast<CNode>(object);
    if (!node)
    {
        if (object)
            object->Destroy();
        return nullptr;
    }
    if (node->m_Transform)
        node->m_Transform->m_Owner = node;
    // The dynamic flag makes Save skip the instance when it sits under the root.
    node->SetFlag(CNode::NF_Dynamic);
    // Only when a prototype exists is the instance linked to its record and given the prototype's
    // name as m_BaseTemplate.
    if (entry->m_Prototype)
    {
        node->m_Template = entry;
        node->m_BaseTemplate = entry->m_Prototype->m_Name;
    }
    if (attach)
        AddNodeToRoot(node);
    return node;
}

NodeTemplate* CWorld::PrepareDynamicTemplate(CNode* node, const std::string& name)
{
    if (name.empty())
        return nullptr;
    // The name is used as the key exactly as given, while FindTemplate lowercases its argument. An
    // existing key returns its record, and `node` is then not used.
    auto found = m_Templates.find(name);
    if (found != m_Templates.end())
        return found->second;
    if (!node)
        return nullptr;
    NodeTemplate* entry = NewTemplateRecord();
    m_Templates[name] = entry;
    // The flag is cleared on the caller's node itself, before it is serialized.
    node->ClearFlag(CNode::NF_NotSaveable);
    entry->m_Data = NodeToBlob(node);
    entry->m_Prototype = CreateTemplateInstance(entry, false);
    entry->m_Name = CName(name);
    // The prototype takes the template's name, unlike in LoadTemplate, where it takes the file's
    // base name.
    if (entry->m_Prototype)
        entry->m_Prototype->m_Name = entry->m_Name;
    return entry;
}
