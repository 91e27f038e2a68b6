/*
 * Keeps every resource in a hash map from load key to object and is where they are created,
 * registered and released. GetResource looks a name up and, on a miss, creates an object of the
 * class, loads it and registers it, refusing a key that is still loading. Register keeps any
 * object it displaces until the destructor. ReleaseAll takes resources out of the map and out of
 * the initialization lists that OnTick works through before releasing them. A second map holds
 * atlas entries read from the .atex files of the definitions folder.
 */
#include "resources/ResourceManager.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "files/FileManager.h"
#include "reflection/XMLSerialization.h"
#include "resources/Image.h"
#include "resources/Texture.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

CResourceManager* GResourceManager = nullptr;

namespace
{
// The map's reserved keys; neither can name a resource.
const char kEmptyKey[] = "";
// Both keys mark empty and erased slots in the hash map, so IsUsableKey refuses them before any
// lookup or insert.
const char kDeletedKey[] = ";";

const char* Attribute(rapidxml::xml_node<char>* node, const char* name)
{
    rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    // A missing attribute reads as an empty string, so its number reads as 0 and its flag as
    // unset.
    return attribute ? attribute->value() : "";
}

// atoi as the files were written, refused when it does not fit the entry's 16 bits.
bool ReadShort(rapidxml::xml_node<char>* node, const char* name, short& out)
{
    // Example: "40000" is refused, while text that is not a number gives 0 and is accepted.
    long value = std::atol(Attribute(node, name));
    if (value < SHRT_MIN || value > SHRT_MAX)
        return false;
    out = short(value);
    return true;
}
} // namespace

CResourceManager::CResourceManager()
{
    m_Resources.set_empty_key(kEmptyKey);
    m_Resources.set_deleted_key(kDeletedKey);
    m_Atlas.set_empty_key(kEmptyKey);
    m_Atlas.set_deleted_key(kDeletedKey);
}

CResourceManager::~CResourceManager()
{
    // Keys are collected first and ReleaseAll erases them from that list, so the map is not
    // changed while it is walked.
    std::vector<std::string> keys;
    for (const auto& entry : m_Resources)
        keys.push_back(entry.first);
    ReleaseAll(keys);
    // Displaced resources are outside the map and are released only here.
    for (CResource* resource : m_Displaced)
        resource->Release();
    m_Displaced.clear();
    m_Atlas.clear();
    // Images read from the pack keep its mapping alive on their own.
    Image::CloseTexturePack();
}

bool CResourceManager::IsUsableKey(const std::string& key)
{
    return !key.empty() && key != kDeletedKey;
}

// ---------------------------------------------------------------------------------------------------
// Atlas table

void CResourceManager::Initialize()
{
    // The table starts empty each time, so removed definitions do not linger; a later entry
    // replaces an earlier one with the same key.
    m_Atlas.clear();
    if (!GFileManager)
        return;
    std::vector<std::string> files;
    GFileManager->FindFiles(GFileManager->GetDataDirectory() + "definitions", "*.atex", files, false);
    for (const std::string& path : files)
        LoadAtlasDefinition(path);
}

bool CResourceManager::LoadAtlasDefinition(const std::string& path)
{
    std::unique_ptr<IFile> file(GFileManager ? GFileManager->CreateFileReader(path) : nullptr);
    // Only a file that cannot be opened gives false; text that cannot be read or parsed is logged
    // and still gives true.
    VESK_CHECK_V(file, false, "Atlas definition '%s' cannot be opened", path.c_str());
    unsigned size = file->GetSize();
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
    VESK_CHECK_V(text && (size == 0 || file->Serialize(text.get(), size) == size), true,
                 "Atlas definition '%s' cannot be read", path.c_str());
    text[size] = 0;
    rapidxml::xml_document<char> document;
    if (!ParseXMLDocument(document, text.get(), path.c_str()))
        return true;

    // Entries are the top-level elements; a wrapping root element is looked through.
    std::vector<rapidxml::xml_node<char>*> elements;
    for (auto* node = document.first_node(); node; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element)
            continue;
        // Example: <set><tex filename="a.png" .../></set> yields the tex element; an element with
        // a filename, or one without element children, is taken itself and skipped below if it has
        // no name.
        bool wrapper = false;
        if (!node->first_attribute("filename"))
            for (auto* child = node->first_node(); child; child = child->next_sibling())
                if (child->type() == rapidxml::node_element)
                {
                    elements.push_back(child);
                    wrapper = true;
                }
        if (!wrapper)
            elements.push_back(node);
    }

    for (rapidxml::xml_node<char>* element : elements)
    {
        std::string name = Attribute(element, "filename");
        SAtlasEntry entry;
        entry.atlas = Attribute(element, "atlas");
        // All eight numbers must fit in 16 bits; since missing ones read as 0, a missing w or h
        // fails the checks below while a missing x, y or offset passes as 0.
        bool numbers = ReadShort(element, "x", entry.x) && ReadShort(element, "y", entry.y) &&
                       ReadShort(element, "w", entry.w) && ReadShort(element, "h", entry.h) &&
                       ReadShort(element, "wba", entry.wba) && ReadShort(element, "hba", entry.hba) &&
                       ReadShort(element, "ox", entry.ox) && ReadShort(element, "oy", entry.oy);
        // Only a value starting with '1' marks the picture rotated.
        entry.rotated = Attribute(element, "r")[0] == '1';
        // An entry that cannot describe a picture would only give nonsense coordinates.
        if (name.empty() || entry.atlas.empty() || !numbers || entry.x < 0 || entry.y < 0 || entry.w <= 0 ||
            entry.h <= 0)
        {
            VeskLog(LOG_General, "Atlas definition '%s': entry '%s' skipped (no name, no atlas or a bad rectangle)",
                    path.c_str(), name.c_str());
            continue;
        }
        // Keys go through MakeLoadKey, so FindAtlasEntry expects a name already in that form.
        std::string key = CResource::MakeLoadKey(name);
        if (IsUsableKey(key))
            m_Atlas[key] = entry;
    }
    return true;
}

const SAtlasEntry* CResourceManager::FindAtlasEntry(const std::string& textureName) const
{
    if (!IsUsableKey(textureName))
        return nullptr;
    auto it = m_Atlas.find(textureName);
    return it == m_Atlas.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------------
// Requests

CResource* CResourceManager::GetResource(CClass* cls, const std::string& name, unsigned loadFlags)
{
    if (!cls)
        return nullptr;
    // The name is tried as given first, which finds resources registered under keys MakeLoadKey
    // would not produce; the normalized key comes second.
    CResource* resource = FindResource(name);
    std::string key = CResource::MakeLoadKey(name);
    if (!resource)
    {
        VESK_CHECK_V(IsUsableKey(key), nullptr, "Resource name '%s' cannot be used", name.c_str());
        resource = FindResource(key);
    }
    if (!resource)
    {
        VESK_CHECK_V(cls->IsBasedOn(CResource::GetStaticClass()), nullptr, "Class '%s' is not a resource ('%s')",
                     cls->GetName().c_str(), name.c_str());
        // An atlas naming itself (directly or through others) would load forever.
        VESK_CHECK_V(std::find(m_Loading.begin(), m_Loading.end(), key) == m_Loading.end(), nullptr,
                     "Resource '%s' is requested while it loads (circular reference)", name.c_str());
        resource = static_cast<CResource*>(CObject::CreateObjectStatic(cls, nullptr, 0, true));
        if (!resource)
            return nullptr;
        // Path, key and flags are set before Load, which reads the load key; the key stays on
        // m_Loading during Load so nested requests for it are refused.
        resource->SetPath(name);
        resource->SetLoadKey(key);
        resource->SetLoadFlags(loadFlags);
        m_Loading.push_back(key);
        bool loaded = resource->Load();
        m_Loading.pop_back();
        // A failed resource is released unregistered, so the next request for the name tries
        // again.
        if (!loaded)
        {
            resource->Release();
            return nullptr;
        }
        Register(key, resource);
    }
    // A cached resource of another class under the same key is refused, not replaced.
    VESK_CHECK_V(resource->IsA(cls), nullptr, "Resource '%s' is a '%s', not a '%s'", name.c_str(),
                 resource->GetClass()->GetName().c_str(), cls->GetName().c_str());
    resource->StampLastUsed();
    return resource;
}

void CResourceManager::Register(const std::string& key, CResource* resource)
{
    if (!resource || !IsUsableKey(key))
        return;
    const std::string& own = resource->GetLoadKey();
    if (!own.empty() && own != key && FindResource(own) == resource)
    {
        // One object under two keys would be released twice.
        VeskLog(LOG_General, "Resource '%s' is already registered as '%s'", key.c_str(), own.c_str());
        return;
    }
    // Back in the map, a displaced resource must not be released twice.
    m_Displaced.erase(std::remove(m_Displaced.begin(), m_Displaced.end(), resource), m_Displaced.end());
    // operator[] inserts an empty slot for a new key; a different older occupant moves to
    // m_Displaced instead of being released.
    CResource*& slot = m_Resources[key];
    if (slot && slot != resource)
        m_Displaced.push_back(slot);
    slot = resource;
    // An empty load key or path is filled from the registration key, so Save has a path to write
    // to.
    if (own.empty())
        resource->SetLoadKey(key);
    if (resource->m_Path.empty())
        resource->SetPath(key);
}

CResource* CResourceManager::FindResource(const std::string& key) const
{
    if (!IsUsableKey(key))
        return nullptr;
    auto it = m_Resources.find(key);
    return it == m_Resources.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------------
// Deferred initialization

void CResourceManager::AddResourceToInitialize(CResource* resource)
{
    if (resource)
        m_ToInitialize.push_back(resource);
}

void CResourceManager::OnTick(float)
{
    if (m_ToInitialize.empty())
        return;
    // Resources added meanwhile wait for the next tick; ones released meanwhile are skipped.
    m_Initializing.swap(m_ToInitialize);
    // After the swap m_ToInitialize is empty for additions made by InitializeData; ReleaseAll only
    // nulls entries of m_Initializing, so its size stays fixed during this index loop.
    for (size_t i = 0; i < m_Initializing.size(); ++i)
        if (CResource* resource = m_Initializing[i])
            resource->InitializeData();
    m_Initializing.clear();
}

// ---------------------------------------------------------------------------------------------------
// Releasing

void CResourceManager::NotifyBeforeRelease()
{
    for (IResourceManagerListener* listener : m_Listeners)
        listener->OnBeforeRelease();
}

void CResourceManager::ReleaseAll(const std::vector<std::string>& keys)
{
    // Every entry leaves the map before any release; a key that is missing, or named twice, is
    // skipped after its first removal.
    std::vector<CResource*> doomed;
    for (const std::string& key : keys)
    {
        auto it = m_Resources.find(key);
        if (it == m_Resources.end())
            continue;
        doomed.push_back(it->second);
        m_Resources.erase(it);
    }
    for (CResource* resource : doomed)
    {
        // A released object is removed from the waiting list and nulled in the running one, so
        // OnTick never calls InitializeData on it.
        m_ToInitialize.erase(std::remove(m_ToInitialize.begin(), m_ToInitialize.end(), resource), m_ToInitialize.end());
        std::replace(m_Initializing.begin(), m_Initializing.end(), resource, static_cast<CResource*>(nullptr));
        resource->Release();
    }
}

void CResourceManager::ReleaseResource(const std::string& key)
{
    if (FindResource(key))
        ReleaseAll({key});
}

void CResourceManager::ReleaseRefCounted()
{
    NotifyBeforeRelease();
    std::vector<std::string> keys;
    // Only resources that were IncRef-ed at least once, are not permanent and are back at zero
    // qualify; never-counted ones stay.
    for (const auto& [key, resource] : m_Resources)
        if (!resource->IsPermanent() && resource->HasFlag(CResource::RF_RefCounted) && resource->GetRefCount() == 0)
            keys.push_back(key);
    ReleaseAll(keys);
}

void CResourceManager::ReleaseResources(const std::string& filter, bool force)
{
    std::string lowered = STLString::lowercase(filter);
    NotifyBeforeRelease();
    std::vector<std::string> keys;
    for (const auto& [key, resource] : m_Resources)
    {
        if (resource->IsPermanent() && !force)
            continue;
        // The filter is a substring of the key, matched in lower case, and an empty filter matches
        // every key; force also takes permanent resources.
        if (!lowered.empty() && key.find(lowered) == std::string::npos)
            continue;
        if (resource->IsKeptWhileReferenced() && resource->GetRefCount() > 0)
            continue;
        keys.push_back(key);
    }
    ReleaseAll(keys);
}

// ---------------------------------------------------------------------------------------------------
// Editor operations and queries

void CResourceManager::ReloadResources(CClass* cls)
{
    // Collected first: a load may add resources (an atlas) to the map.
    std::vector<CResource*> matching;
    // Only the exact class matches, not classes derived from it; a null class matches all.
    for (const auto& entry : m_Resources)
        if (!cls || entry.second->GetClass() == cls)
            matching.push_back(entry.second);
    for (CResource* resource : matching)
    {
        // Each resource drops its data with OnRelease and reads itself again into the same object.
        resource->OnRelease();
        resource->Load();
    }
    // Listeners hear of the reload once, after every matching resource was loaded again.
    for (IResourceManagerListener* listener : m_Listeners)
        listener->OnResourcesReloaded();
}

void CResourceManager::SaveResources(CClass* cls)
{
    std::vector<CResource*> matching;
    for (const auto& entry : m_Resources)
        if (!cls || entry.second->GetClass() == cls)
            matching.push_back(entry.second);
    for (CResource* resource : matching)
        resource->Save();
}

void CResourceManager::GetUsedTexturesPaths(std::vector<std::string>& out) const
{
    out.clear();
    // The load key is reported, not the path the texture was requested by.
    for (const auto& [key, resource] : m_Resources)
        if (resource->IsA<CTexture>())
            out.push_back(resource->GetLoadKey());
    // The map's order is arbitrary; a sorted list reads the same on every run.
    std::sort(out.begin(), out.end());
}

void CResourceManager::AddListener(IResourceManagerListener* listener)
{
    // Null and duplicates are ignored, so each listener is called once per event.
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void CResourceManager::RemoveListener(IResourceManagerListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void HoldTexture(CTexture*& held, const std::string& name, unsigned loadFlags)
{
    // The old texture is DecRef-ed before the new one is fetched, so holding the same name again
    // leaves its count unchanged; an empty name or no manager leaves the holder null.
    if (held)
        held->DecRef();
    held = nullptr;
    if (!name.empty() && GResourceManager)
    {
        held = GResourceManager->GetResource<CTexture>(name, loadFlags);
        if (held)
            held->IncRef();
    }
}
