#pragma once
#include "resources/Resource.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CClass;
class CTexture;

// One packed picture of a texture atlas, as read from the "*.atex" definitions.
struct SAtlasEntry
{
    short x = 0, y = 0, w = 0, h = 0; // the rectangle in the atlas
    short wba = 0, hba = 0;           // the picture's size before trimming
    short ox = 0, oy = 0;             // trim offset
    bool rotated = false;
    std::string atlas;                // the atlas texture's name
};

// A cooking rule for the textures whose source path contains `name`: the pixel format to convert to
// (10 keeps the image's own) and whether to build a full mipmap chain.
struct CookerHint
{
    std::string name;
    unsigned format = 10;
    bool mipmaps = false;
};

// Higher layers that take part in releases and reloads (the audio system drops finished sounds
// before a release; the world rebuilds its editor fragments after a reload) install one of these.
class IResourceManagerListener
{
public:
    virtual ~IResourceManagerListener() = default;
    virtual void OnBeforeRelease() {}
    virtual void OnResourcesReloaded() {}
};

// Keeps every resource by its load key (the requested name lower-cased, "\" turned into "/"), loads
// on first request and hands the same object to every later requester. Failed loads leave no entry,
// so a later request tries again. Also holds the atlas table. One instance, GResourceManager, created
// by the system after the file manager; main thread only.
//
//   CTexture* texture = GResourceManager->GetResource<CTexture>("bg_01", CTexture::TLF_Clamp);
//   texture->IncRef();   // while a node keeps it
//   ...
//   texture->DecRef();   // ReleaseRefCounted may now release it
class CResourceManager
{
public:
    CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;
    // Releases every resource still held.
    ~CResourceManager();

    // Reads the atlas table from every "*.atex" directly in the data directory's "definitions".
    void Initialize();
    // False only when the file cannot be opened; bad entries are skipped with a log line.
    bool LoadAtlasDefinition(const std::string& path);
    const SAtlasEntry* FindAtlasEntry(const std::string& textureName) const;
    // Textures loaded afterwards use their own pictures (benchmarks compare the two).
    void ClearAtlasTable() { m_Atlas.clear(); }
    unsigned GetNumAtlasEntries() const { return unsigned(m_Atlas.size()); }

    // The resource of class T (or derived) requested by `name`, loading it on first request; null when
    // it cannot be loaded or the name is cached as another class.
    template <class T>
    T* GetResource(const std::string& name, unsigned loadFlags = 0)
    {
        return static_cast<T*>(GetResource(T::GetStaticClass(), name, loadFlags));
    }
    CResource* GetResource(CClass* cls, const std::string& name, unsigned loadFlags);

    // Stores `resource` under `key`. A different resource displaced from the key is kept aside (users may
    // still point at it) and released with the manager.
    void Register(const std::string& key, CResource* resource);
    // The resource under exactly this key, or null.
    CResource* FindResource(const std::string& key) const;
    unsigned GetNumResources() const { return unsigned(m_Resources.size()); }

    // InitializeData of these runs on the next tick.
    void AddResourceToInitialize(CResource* resource);
    void OnTick(float step);

    // Releases the resource under `key`; unknown keys are ignored.
    void ReleaseResource(const std::string& key);
    // Releases every resource that was IncRef-ed, is back at zero and is not permanent.
    void ReleaseRefCounted();
    // Releases every resource whose load key contains `filter` (all for an empty filter), except
    // permanent ones unless `force`, and those kept while referenced whose count is above zero.
    void ReleaseResources(const std::string& filter, bool force);

    // Every resource whose class is exactly `cls` (all for null) is released and loaded again / saved.
    void ReloadResources(CClass* cls);
    void SaveResources(CClass* cls);

    // Replaces `out` with the load keys of every texture.
    void GetUsedTexturesPaths(std::vector<std::string>& out) const;

    // Cooking (tools only, never during play). Paths are relative to the working directory: the loose
    // tree "data/", the intermediate "tmp_<class>/" and the packs written to "data_<class>/".
    // CookData unregisters every pack of the file manager, cooks the textures that changed and rebuilds
    // textures.pack, data.pack and music.pack; false when some pack could not be written.
    bool CookData();
    // Cooks one PNG into a ".ilz" file when the source is newer than the destination. True when it
    // wrote the destination (an unreadable source still gives one, with the empty image).
    bool CookTexture(const std::string& source, const std::string& destination);
    const std::string& GetDeviceClass() const { return m_DeviceClass; }
    void SetDeviceClass(const std::string& deviceClass) { m_DeviceClass = deviceClass; }
    std::vector<CookerHint>& GetCookerHints() { return m_CookerHints; }
    // Called before each texture of CookData: (index, count, source path).
    void SetCookProgress(std::function<void(unsigned, unsigned, const std::string&)> progress)
    {
        m_CookProgress = std::move(progress);
    }
    // Data sizes in memory before and after cooking, summed since the last CookData.
    static uint64_t s_CookSizeBefore;
    static uint64_t s_CookSizeAfter;

    void AddListener(IResourceManagerListener* listener);
    void RemoveListener(IResourceManagerListener* listener);

private:
    using ResourceMap = google::dense_hash_map<std::string, CResource*>;

    void NotifyBeforeRelease();
    // Erases first, then releases, so releases that look resources up never see a dying one.
    void ReleaseAll(const std::vector<std::string>& keys);
    static bool IsUsableKey(const std::string& key);

    ResourceMap m_Resources;
    std::vector<CResource*> m_ToInitialize;
    std::vector<CResource*> m_Initializing; // the batch OnTick is running
    google::dense_hash_map<std::string, SAtlasEntry> m_Atlas;
    std::vector<CResource*> m_Displaced;
    std::vector<std::string> m_Loading; // keys whose Load is running (guards against circular atlases)
    std::vector<IResourceManagerListener*> m_Listeners;
    std::string m_DeviceClass = "universal";
    std::vector<CookerHint> m_CookerHints;
    std::function<void(unsigned, unsigned, const std::string&)> m_CookProgress;
};

// Created and deleted by the system (after the file manager, before the renderer); main thread only.
extern CResourceManager* GResourceManager;

// A texture a node keeps for its own drawing: drops the one `held` keeps (if any) and takes a reference
// on the texture `name` (none for an empty name, no manager or a failed load), which `held` then keeps.
void HoldTexture(CTexture*& held, const std::string& name, unsigned loadFlags);
