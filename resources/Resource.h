#pragma once
#include "reflection/Object.h"

#include <string>

class IFile;

// Something loaded once from a data file and shared by many users: textures, fonts, motion sprites,
// particle definitions, tiled maps, sounds. Resources belong to the resource manager (GResourceManager),
// which creates, loads, caches and releases them; users never release a resource themselves. Main
// thread only.
//
// A user that keeps a resource calls IncRef and later DecRef. The count does not keep a resource alive
// on its own: it only protects it from CResourceManager::ReleaseRefCounted, which releases resources
// that were IncRef-ed at least once and are back at zero. Resources never IncRef-ed, and permanent ones,
// stay until a scene-wide release (ReleaseResources) or the manager's end.
class CResource : public CObject
{
    VESK_DECLARE_CLASS(CResource, CObject)
public:
    // Bits in the object flag word.
    enum EResourceFlags : unsigned
    {
        RF_Permanent = 0x4000,       // kept by ReleaseRefCounted and, unless forced, ReleaseResources
        RF_RefCounted = 0x100000,    // IncRef was called at least once
    };

    CResource();
    void InitClass(CPropertyBuilder& builder);

    void IncRef();
    // Never below zero.
    void DecRef();
    // Loads the resource if it is not loaded and stamps the last-used frame. True when it is loaded.
    bool IsReady();

    // From the load key: a plain path is read through the file manager ("$data/" expanded), either as
    // XML (UseXML) or through OnSerialize; "archive.entry.ext" reads entry.ext from the zip archive
    // "archive.pak". False when the file cannot be opened or read.
    virtual bool Load();
    // The mirror of Load on m_Path. False when no writer could be made or writing failed.
    virtual bool Save();
    // The main-thread finishing step the manager runs from its tick (AddResourceToInitialize).
    virtual void InitializeData() {}
    // True makes Load and Save use the XML object form instead of OnSerialize.
    virtual bool UseXML() { return false; }
    // The binary form in either direction: header version (2 bytes), then the header text. False when
    // the stream ended early.
    using CObject::OnSerialize;
    virtual bool OnSerialize(IFile& file);
    // A resource the scene-wide release must keep while its count is above zero (sounds still playing).
    virtual bool IsKeptWhileReferenced() const { return false; }

    const std::string& GetPath() const { return m_Path; }
    const std::string& GetLoadKey() const { return m_LoadKey; }
    bool IsLoaded() const { return m_Loaded != 0; }
    unsigned GetLastUsedFrame() const { return m_LastUsedFrame; }
    unsigned GetLoadFlags() const { return m_LoadFlags; }
    unsigned short GetRefCount() const { return m_RefCount; }
    bool IsPermanent() const { return HasFlag(RF_Permanent); }
    const std::string& GetHeaderText() const { return m_HeaderText; }
    unsigned short GetHeaderVersion() const { return m_HeaderVersion; }

    // Set by the manager when it creates or registers the resource.
    void SetPath(const std::string& path) { m_Path = path; }
    void SetLoadKey(const std::string& key) { m_LoadKey = key; }
    void SetLoadFlags(unsigned flags) { m_LoadFlags = flags; }
    void SetLoaded(bool loaded) { m_Loaded = loaded ? 1 : 0; }
    void StampLastUsed();

    // Lower case, "\" turned into "/": the key of every lookup.
    static std::string MakeLoadKey(const std::string& name);

    std::string m_Path;

protected:
    std::string m_LoadKey;
    std::string m_HeaderText;
    unsigned short m_HeaderVersion = 1;
    int m_Loaded = 0;
    unsigned m_LastUsedFrame = 0;
    unsigned m_LoadFlags = 0;
    unsigned short m_RefCount = 0;

private:
    bool LoadFromStream(IFile& file);
    bool SaveToStream(IFile& file);
};
