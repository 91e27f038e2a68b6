/*
 * Gives every resource its loading, saving and reference counting. A load key either names a plain
 * file, read through the file manager as XML or in the binary OnSerialize form, or has the form
 * archive.entry.ext, whose entry is read from a zip archive in binary form only. Save mirrors Load
 * on m_Path. The shared binary form is the 2-byte header version followed by the header text, and
 * IsReady loads lazily on first use.
 */
#include "resources/Resource.h"

#include "core/Log.h"
#include "core/STLString.h"
#include "files/FileManager.h"
#include "files/FilePackZip.h"
#include "files/FileWriter.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "reflection/ObjectProperty.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"
#include "resources/FrameCounter.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <memory>
#include <vector>

VESK_IMPLEMENT_CLASS(CResource, 0)

namespace
{
// "archive.entry.ext": the archive path (data directory expanded) + ".pak" and the entry name.
bool SplitArchivePath(const std::string& path, std::string& archive, std::string& entry)
{
    // Example: "maps.level1.xml" gives archive "maps.pak" (after expansion) and entry
    // "level1.xml"; "hero.png" has only two parts and stays a plain file.
    std::vector<std::string> parts = STLString::split(path, ".");
    if (parts.size() < 3)
        return false;
    archive = (GFileManager ? GFileManager->ExpandPath(parts[0]) : parts[0]) + ".pak";
    entry = parts[1] + "." + parts[2];
    return true;
}

bool FileExists(const std::string& path)
{
    // A path counts as existing when a disk reader opens for it; the reader is closed again as the
    // pointer leaves scope.
    std::unique_ptr<IFile> file(CFileManager::OpenDiskReader(path));
    return file != nullptr;
}
} // namespace

CResource::CResource() = default;

void CResource::InitClass(CPropertyBuilder& builder)
{
    builder.add(&m_Path, "Path", "string", "The name the resource was requested by", IProperty::PF_Editable);
}

void CResource::IncRef()
{
    // The count stops at 0xFFFF, the top of its 16 bits, instead of wrapping to zero; the flag is
    // what lets ReleaseRefCounted consider the resource at all.
    if (m_RefCount < 0xFFFF)
        ++m_RefCount;
    SetFlag(RF_RefCounted);
}

void CResource::DecRef()
{
    if (m_RefCount > 0)
        --m_RefCount;
}

bool CResource::IsReady()
{
    // The frame is stamped even when loading failed, and a failed load leaves m_Loaded at zero so
    // the next call tries again.
    if (!m_Loaded)
        Load();
    StampLastUsed();
    return m_Loaded != 0;
}

void CResource::StampLastUsed()
{
    m_LastUsedFrame = GFrameNr;
}

std::string CResource::MakeLoadKey(const std::string& name)
{
    // Example: "Textures\Hero.PNG" becomes "textures/hero.png", so both spellings find the same
    // entry.
    std::string key = STLString::lowercase(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// ---------------------------------------------------------------------------------------------------
// Loading and saving

bool CResource::Load()
{
    std::string archive, entry;
    // Archive entries go straight to OnSerialize, so UseXML only affects plain files.
    if (SplitArchivePath(m_LoadKey, archive, entry))
    {
        CFilePackZip pack;
        if (!FileExists(archive) || !pack.Open(archive))
            return false;
        std::unique_ptr<IFile> file(pack.CreateFileReader(entry));
        if (!file || !OnSerialize(*file))
            return false;
    }
    else
    {
        std::unique_ptr<IFile> file(GFileManager ? GFileManager->CreateFileReader(m_LoadKey) : nullptr);
        if (!file || !LoadFromStream(*file))
            return false;
    }
    m_Loaded = 1;
    return true;
}

bool CResource::LoadFromStream(IFile& file)
{
    if (!UseXML())
        return OnSerialize(file);

    unsigned size = file.GetSize();
    // One extra byte holds the terminator the XML parser needs; an empty file skips the read and
    // parses an empty text.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
    if (!text || (size && file.Serialize(text.get(), size) != size))
        return false;
    text[size] = 0;
    rapidxml::xml_document<char> document;
    if (!ParseXMLDocument(document, text.get(), m_LoadKey.c_str()))
        return false;
    rapidxml::xml_node<char>* element = GetXMLObjectElement(document, true, m_LoadKey.c_str());
    if (!element)
        return false;
    // The document's object is read into this resource, through a root member of its own class.
    std::unique_ptr<CMemoryWriter> binary(XMLToBinary(element, GetClass(), m_LoadKey.c_str()));
    CMemoryReader reader(binary->GetData(), binary->GetSize(), false);
    // Passing a pointer to this lets the inlined root property fill the existing object; if the
    // read put a different object there, the load counts as failed. References are resolved only
    // after the whole object is read.
    CObjectProperty root(CName(), 0, IProperty::PF_Inlined, GetClass());
    CObject* self = this;
    CObjectReferencesMapper mapper;
    bool read = root.Serialize(reader, &self, nullptr, &mapper);
    mapper.Resolve();
    return read && self == this;
}

bool CResource::Save()
{
    std::string archive, entry;
    if (SplitArchivePath(m_Path, archive, entry))
    {
        CFilePackZip pack;
        // A new archive needs its folder, as plain files get theirs from the file manager.
        std::string folder = STLString::folder_part(archive);
        if (!FileExists(archive) && !folder.empty() && GFileManager)
            GFileManager->CreatePath(folder);
        bool opened = FileExists(archive) ? pack.Open(archive) : pack.New(archive);
        if (!opened)
            return false;
        std::unique_ptr<IFile> file(pack.CreateFileWriter(entry));
        if (!file)
            return false;
        OnSerialize(*file);
        // Destroying the entry writer ends that entry before the archive is closed, and Close
        // gives the result.
        file.reset();
        return pack.Close();
    }
    std::unique_ptr<IFile> file(GFileManager ? GFileManager->CreateFileWriter(m_Path) : nullptr);
    if (!file || !SaveToStream(*file))
        return false;
    // The bytes reach the file only when the writer ends, which can fail as well.
    auto* writer = dynamic_cast<CFileWriter*>(file.get());
    return !writer || writer->Commit();
}

bool CResource::SaveToStream(IFile& file)
{
    if (!UseXML())
        return OnSerialize(file);
    rapidxml::xml_document<char> document;
    ObjectToXML(this, document);
    std::string text = XMLToString(document);
    return file.Serialize(text.data(), unsigned(text.size())) == text.size();
}

bool CResource::OnSerialize(IFile& file)
{
    // The same code reads and writes: Serialize moves the 2-byte version in whichever direction
    // the stream runs.
    if (file.Serialize(&m_HeaderVersion, 2) != 2)
        return false;
    if (file.IsWriter())
    {
        file << m_HeaderText;
        return true;
    }
    unsigned short length = 0;
    // A length beyond the bytes left is refused, so a damaged header cannot make resize allocate
    // past the file; a zero length leaves the text empty without a read.
    if (file.Serialize(&length, 2) != 2 || length > file.GetSize() - file.GetOffset())
        return false;
    m_HeaderText.resize(length);
    return length == 0 || file.Serialize(m_HeaderText.data(), length) == length;
}
