/*
 * Builds an engine scene archive, or one template file per top-level node, from an indented text
 * source, then reads the output back and checks it. Parse sorts each line into a "world" settings
 * line, a "strand" line or a node line. Node lines hang under the nearest shallower open line
 * (m_Open), assign plain values at once and queue "@" references, which are resolved only after
 * all lines so they can name later nodes. Write runs only when Parse reported no error:
 * RecordExpected stores the engine's text for every assignment, and the files are saved and loaded
 * back. Each node's class, name, assigned values, child order and strands must match, or the build
 * fails. GFileManager is swapped for a local one while the engine reads or writes files, and
 * restored afterwards.
 */
#include "tools/scenebuild/SceneBuilder.h"

#include "core/STLString.h"
#include "files/FileManager.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/Class.h"
#include "reflection/RTTISystem.h"
#include "reflection/XMLSerialization.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/SceneDocument.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tools/common/SourceLine.h"
#include "tools/common/ToolServices.h"
#include "tools/common/ToolFiles.h"
#include "tools/scenebuild/PropertyPath.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Characters that would break archive entry names or dotted node paths.
bool IsBadNameCharacter(char c)
{
    // Node paths split names at '.', and keys split a node path from the property at the last '/'
    // (KeyTarget), so names holding these characters could not be reached again; control
    // characters below 32 are refused too.
    return c == '.' || c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
}
} // namespace

CSceneBuilder::CSceneBuilder(const std::string& sourceName) : m_Diagnostics(sourceName)
{
    // A ".templates" source builds template files; any other extension builds a scene archive.
    m_Templates = fs::path(sourceName).extension() == ".templates";
    m_Game = std::make_unique<CGame>();
    m_Root.m_Node = GWorld ? GWorld->GetRootNode() : nullptr;
    m_Root.m_Indent = -1;
    // Top-level nodes must start in column 0; a built node's child indent is instead fixed by its
    // first child line (ParseNodeLine).
    m_Root.m_ChildIndent = 0;
    if (!s_TemplateFolder.empty() && GWorld)
    {
        // The world caches templates from its file manager's data folder.
        const fs::path data = fs::path(s_TemplateFolder).parent_path();
        CFileManager* savedFiles = GFileManager;
        // The folder is split into a manager name and its parent: for s_TemplateFolder
        // "/proj/data/templates", data is "/proj/data" and the manager is ("data", "/proj").
        CFileManager files(data.filename().string(), data.parent_path().string());
        GFileManager = &files;
        GWorld->CacheTemplates();
        // Restored before `files` goes out of scope, so the global never points at the destroyed
        // local manager.
        GFileManager = savedFiles;
    }
}

CSceneBuilder::~CSceneBuilder()
{
    m_Game.reset();
    // The game goes first so that objects it destroys are among those released here.
    CObject::ReleaseDestroyedObjects();
}

// ---------------------------------------------------------------------------------------------------
// Parsing

bool CSceneBuilder::Parse(const std::string& text)
{
    // Without a world root no node can be attached, so parsing stops before the first line.
    if (!GWorld || !m_Root.m_Node)
    {
        m_Diagnostics.FileError("the engine's world cannot be created (scene classes missing)");
        return false;
    }
    const std::vector<std::string> lines = CSourceLine::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = int(i) + 1;
        CSourceLine source;
        std::string error;
        // A malformed line is reported and skipped, and parsing goes on so that one run lists
        // every bad line.
        if (!source.Parse(lines[i], error))
        {
            m_Diagnostics.Error(line, error);
            continue;
        }
        if (source.IsEmpty())
            continue;
        if (source.GetWords()[0] == "world")
            ParseWorldLine(line, source.GetWords(), source.GetIndent());
        else if (source.GetWords()[0] == "strand")
            ParseStrandLine(line, source.GetWords(), source.GetIndent());
        else
            ParseNodeLine(line, source.GetWords(), source.GetIndent());
    }
    // Only reported when nothing else failed, so a file whose lines all failed does not get a
    // second, misleading message.
    if (m_Nodes.empty() && !m_Diagnostics.HasErrors())
        m_Diagnostics.FileError(m_Templates ? "the file has no templates" : "the scene has no nodes");
    // References and strands wait until every line is read, because an "@" path or a strand end
    // may name a node defined further down.
    ResolveReferences();
    MakeStrands();
    return !m_Diagnostics.HasErrors();
}

void CSceneBuilder::ParseStrandLine(int line, const std::vector<std::string>& words, int indent)
{
    if (m_Templates)
        m_Diagnostics.Error(line, "strands are made in scenes, not in templates");
    else if (indent != 0)
        m_Diagnostics.Error(line, "\"strand\" lines are not indented");
    else if (words.size() < 3)
        m_Diagnostics.Error(line, "expected \"strand <web object path> <web object path> [<path> ...]\"");
    else
        // A chain: each object is tied to the next.
        for (size_t i = 1; i + 1 < words.size(); ++i)
            m_Strands.push_back({line, words[i], words[i + 1]});
}

CObject* CSceneBuilder::FindNode(const std::string& path, const SBuiltNode* top, std::string& error) const
{
    // In templates a path starts at the referring node's own top-level node, so references stay
    // inside one template; in scenes it starts at the root.
    const SBuiltNode* at = m_Templates ? top : &m_Root;
    if (!path.empty())
        for (const std::string& name : STLString::split(path, "."))
        {
            const std::string key = STLString::lowercase(name);
            const SBuiltNode* next = nullptr;
            for (const SBuiltNode* child : at->m_Children)
                if (STLString::lowercase(child->m_Node->GetName().c_str()) == key)
                    next = child;
            if (!next)
            {
                const std::string where =
                    at == &m_Root ? "at the top level" : "under " + Quoted(at->m_Node->GetName().c_str());
                // For "@Cave.Door" with no Door under Cave this gives: no node "Door" under "Cave"
                // (path "@Cave.Door").
                error = "no node " + Quoted(name) + " " + where + " (path " + Quoted("@" + path) + ")";
                return nullptr;
            }
            at = next;
        }
    // Only a scene with an empty path ends here; in templates an empty path returns the template's
    // top node.
    if (at == &m_Root)
    {
        error = "\"@\" alone names a template's own node; in a scene give a node path";
        return nullptr;
    }
    return at->m_Node;
}

namespace
{
// The node a key's "<path>/" part names (the node itself without one); the rest of the key is left in
// `property`.
CNode* KeyTarget(CNode* node, const std::string& key, std::string& property, std::string& error)
{
    // The last '/' splits the key: "Arm.Hand/Transform.Position" walks Arm then Hand and leaves
    // "Transform.Position" as the property.
    const size_t slash = key.rfind('/');
    if (slash == std::string::npos)
    {
        property = key;
        return node;
    }
    property = key.substr(slash + 1);
    const std::string path = key.substr(0, slash);
    CNode* at = node;
    for (const std::string& name : STLString::split(path, "."))
    {
        CNode* next = nullptr;
        // This walks the engine's node tree, not the built nodes, so it also reaches children a
        // template instance brought with it; the first match stops the loop.
        for (CNode* child = at->GetChildren(); child && !next; child = child->GetNextSibling())
            if (STLString::lowercase(child->GetName().c_str()) == STLString::lowercase(name))
                next = child;
        if (!next)
        {
            error = "no node " + Quoted(name) + " under " + Quoted(at->GetName().c_str()) + " (key " + Quoted(key) + ")";
            return nullptr;
        }
        at = next;
    }
    return at;
}
} // namespace

bool CSceneBuilder::AssignKey(CNode* node, const std::string& key, const std::string& value, std::string& error,
                              const PropertyPath::ReferenceResolver& resolve)
{
    std::string property;
    CNode* target = KeyTarget(node, key, property, error);
    // A failed node lookup leaves KeyTarget's message in `error` and no assignment is tried.
    return target && PropertyPath::Assign(target, property, value, error, resolve);
}

bool CSceneBuilder::ReadKey(CNode* node, const std::string& key, std::string& text, std::string& error)
{
    std::string property;
    CNode* target = KeyTarget(node, key, property, error);
    return target && PropertyPath::Read(target, property, text, error);
}

void CSceneBuilder::ResolveReferences()
{
    for (const SReference& reference : m_References)
    {
        const SBuiltNode* top = reference.m_Node->m_Top;
        // The resolver captures the referring node's top so that FindNode resolves template paths
        // relative to that template.
        auto resolve = [this, top](const std::string& path, std::string& error) { return FindNode(path, top, error); };
        std::string error;
        if (!AssignKey(reference.m_Node->m_Node, reference.m_Path, reference.m_Value, error, resolve))
            m_Diagnostics.Error(reference.m_Line, error);
        else
            reference.m_Node->m_Assignments.push_back({reference.m_Line, reference.m_Path, std::string()});
    }
}

void CSceneBuilder::MakeStrands()
{
    for (const SStrand& strand : m_Strands)
    {
        std::string error;
        CGOWebObject* ends[2] = {};
        const std::string* paths[2] = {&strand.m_A, &strand.m_B};
        for (int i = 0; i < 2; ++i)
        {
            // The leading "@" is optional for strand ends.
            const std::string path = PropertyPath::IsReference(*paths[i]) ? paths[i]->substr(1) : *paths[i];
            // No top node is needed: strands exist only in scenes, where FindNode starts at the
            // root.
            CObject* found = FindNode(path, nullptr, error);
            ends[i] = Cast<CGOWebObject>(found);
            // A node that exists but has the wrong class gets its own message; when nothing was
            // found, FindNode's message is kept.
            if (found && !ends[i])
                error = Quoted(*paths[i]) + " is a " + found->GetClass()->GetName().c_str() + ", not a web object";
            if (!ends[i])
                break;
        }
        if (!ends[0] || !ends[1])
            m_Diagnostics.Error(strand.m_Line, error);
        else if (!CGOWebLink::LinkObjects(ends[0], ends[1], 0.0f))
            m_Diagnostics.Error(strand.m_Line, "no strand between " + Quoted(strand.m_A) + " and " + Quoted(strand.m_B) +
                                                   ": the same object, already tied, or one that never carries strands");
    }
}

bool CSceneBuilder::SplitAssignment(int line, const std::string& word, std::string& key, std::string& value)
{
    // The split is at the first '=', so "Text=a=b" gives key "Text" and value "a=b"; a word with
    // no key ("=5") or no '=' ("Scale") is rejected.
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
    {
        m_Diagnostics.Error(line, "expected property=value, got " + Quoted(word));
        return false;
    }
    key = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

void CSceneBuilder::ParseWorldLine(int line, const std::vector<std::string>& words, int indent)
{
    if (m_Templates)
    {
        m_Diagnostics.Error(line, "\"world\" settings belong to scenes, not templates");
        return;
    }
    if (indent != 0)
    {
        m_Diagnostics.Error(line, "\"world\" settings are not indented");
        return;
    }
    for (size_t i = 1; i < words.size(); ++i)
    {
        std::string key, value, error;
        if (!SplitAssignment(line, words[i], key, value))
            continue;
        // World values go straight into the live world, with no reference resolver; successful
        // keys are kept for read-back.
        if (!PropertyPath::Assign(GWorld, key, value, error))
            m_Diagnostics.Error(line, error);
        else
            m_WorldAssignments.push_back({line, key, std::string()});
    }
}

CNode* CSceneBuilder::CreateNode(int line, const std::string& className, size_t& templateChildren)
{
    templateChildren = 0;
    // "<Crate>" names the template Crate; the size test sends "<>" to the class lookup instead.
    if (className.size() > 2 && className.front() == '<' && className.back() == '>')
    {
        const std::string name = className.substr(1, className.size() - 2);
        CNode* instance = GWorld->FindTemplate(name) ? GWorld->CreateTemplateInstance(name, false) : nullptr;
        if (instance)
        {
            // A placed instance belongs to the scene and is saved with it.
            instance->ClearFlag(CNode::NF_Dynamic);
            for (CNode* child = instance->GetChildren(); child; child = child->GetNextSibling())
                ++templateChildren;
            return instance;
        }
        m_Diagnostics.Error(line, "unknown template " + Quoted(name) +
                                      (s_TemplateFolder.empty() ? " (no template folder given)"
                                                                : " in " + s_TemplateFolder));
        // Even for an unknown template a plain node is returned, so the caller never gets null.
        return CObject::CreateObject<CNode>();
    }
    // A class is accepted only when it exists, is based on CNode and is not abstract; each failure
    // has its own message.
    CClass* cls = GRTTI->FindClassByString(className);
    if (!cls)
        m_Diagnostics.Error(line, "unknown class " + Quoted(className));
    else if (!cls->IsBasedOn(CNode::GetStaticClass()))
        m_Diagnostics.Error(line, "class " + className + " is no node class");
    else if (cls->IsAbstract())
        m_Diagnostics.Error(line, "class " + className + " is abstract");
    else if (CNode* node = Cast<CNode>(CObject::CreateObjectStatic(cls, nullptr, 0, true)))
        return node;
    // A stand-in keeps the children of a bad line checkable.
    return CObject::CreateObject<CNode>();
}

bool CSceneBuilder::CheckName(int line, const std::string& name, SBuiltNode& parent)
{
    for (char c : name)
        if (IsBadNameCharacter(c))
        {
            m_Diagnostics.Error(line, "node name " + Quoted(name) + " may not contain '.', '/', '\\' or ':'");
            return false;
        }
    // Top-level names become archive entries, which are matched without case; keep all names apart
    // the same way so paths never depend on case.
    const std::string key = STLString::lowercase(name);
    // The line of the first use is kept with each name, so a duplicate can point back to it.
    for (const auto& [other, otherLine] : parent.m_ChildNames)
        if (other == key)
        {
            const std::string where =
                &parent == &m_Root ? "at the top level" : "under " + Quoted(parent.m_Node->GetName().c_str());
            m_Diagnostics.Error(line, "duplicate node name " + Quoted(name) + " " + where + " (first at line " +
                                          std::to_string(otherLine) + "; case does not count)");
            return false;
        }
    // Only names that pass are recorded; the node itself is attached by the caller either way.
    parent.m_ChildNames.emplace_back(key, line);
    return true;
}

void CSceneBuilder::ParseNodeLine(int line, const std::vector<std::string>& words, int indent)
{
    // A second word holding '=' means the node name is missing.
    if (words.size() < 2 || words[1].find('=') != std::string::npos)
    {
        m_Diagnostics.Error(line, "expected \"ClassName NodeName property=value ...\"");
        return;
    }
    // Open nodes at the same or a deeper indent are closed: with lines "A" (0), "B" (2), "C" (2),
    // reaching C pops B, so A becomes C's parent.
    while (!m_Open.empty() && m_Open.back()->m_Indent >= indent)
        m_Open.pop_back();
    SBuiltNode& parent = m_Open.empty() ? m_Root : *m_Open.back();
    // The first child fixes the indent of all its siblings; a child of A at 4 spaces followed by
    // one at 2 is reported as "indented by 4 spaces, this line by 2".
    if (parent.m_ChildIndent < 0)
        parent.m_ChildIndent = indent;
    if (indent != parent.m_ChildIndent)
    {
        if (&parent == &m_Root)
            m_Diagnostics.Error(line, "bad indentation: top-level nodes start in the first column");
        else
            m_Diagnostics.Error(line, "bad indentation: the children of " + Quoted(parent.m_Node->GetName().c_str()) +
                                          " are indented by " + std::to_string(parent.m_ChildIndent) + " spaces, this line by " +
                                          std::to_string(indent));
        return;
    }

    const size_t errorsBefore = m_Diagnostics.GetLines().size();
    size_t templateChildren = 0;
    CNode* node = CreateNode(line, words[0], templateChildren);
    // The properties of a class that could not be made would only repeat the error.
    const bool standIn = m_Diagnostics.GetLines().size() != errorsBefore;
    node->m_Name = CName(words[1]);
    CheckName(line, words[1], parent);
    parent.m_Node->AddChild(node);
    // Pointers to this entry are kept in m_Children, m_Open and m_References, so m_Nodes must keep
    // its elements in place when it grows.
    m_Nodes.push_back(SBuiltNode());
    SBuiltNode& built = m_Nodes.back();
    built.m_Node = node;
    built.m_Line = line;
    built.m_Indent = indent;
    // A top-level node is its own top; deeper nodes share their parent's, which FindNode uses as
    // the start of template paths.
    built.m_Top = &parent == &m_Root ? &built : parent.m_Top;
    built.m_TemplateChildren = templateChildren;
    parent.m_Children.push_back(&built);
    m_Open.push_back(&built);

    for (size_t i = 2; i < words.size() && !standIn; ++i)
    {
        std::string key, value, error;
        if (!SplitAssignment(line, words[i], key, value))
            continue;
        if (key == "Name")
        {
            m_Diagnostics.Error(line, "the node's name comes right after its class, not as Name=");
            continue;
        }
        // "@" values are queued with the built node and assigned in ResolveReferences, once every
        // node exists.
        if (PropertyPath::IsReference(value))
            m_References.push_back({&built, line, key, value});
        else if (!AssignKey(node, key, value, error))
            m_Diagnostics.Error(line, error);
        else
            built.m_Assignments.push_back({line, key, std::string()});
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing and checking

void CSceneBuilder::RecordExpected()
{
    // The expected values are the engine's own text forms, read after every assignment including
    // references, so read-back compares the same formatting.
    std::string error;
    for (SAssignment& assignment : m_WorldAssignments)
        PropertyPath::Read(GWorld, assignment.m_Path, assignment.m_Expected, error);
    for (SBuiltNode& built : m_Nodes)
        for (SAssignment& assignment : built.m_Assignments)
            ReadKey(built.m_Node, assignment.m_Path, assignment.m_Expected, error);
}

bool CSceneBuilder::Write(const std::string& output)
{
    if (m_Diagnostics.HasErrors())
        return false;
    // Any error from parsing stops writing, so nothing is written for a source that failed.
    return m_Templates ? WriteTemplates(output) : WriteScene(output);
}

bool CSceneBuilder::WriteTemplates(const std::string& output)
{
    // `output` is a list file; the templates are written beside it as "<Name>.CNode".
    const fs::path list(output);
    const fs::path folder = list.parent_path();
    std::error_code code;
    fs::create_directories(folder, code);
    RecordExpected();
    // The log is cleared so a failed comparison reports only this build's engine messages.
    CToolServices::ClearLog();

    std::vector<std::string> written;
    std::vector<CNode*> loadedTops;
    CObjectReferencesMapper mapper;
    bool same = true;
    for (SBuiltNode* top : m_Root.m_Children)
    {
        const std::string file = std::string(top->m_Node->GetName().c_str()) + ".CNode";
        rapidxml::xml_document<char> document;
        ObjectToXML(top->m_Node, document);
        const std::string text = XMLToString(document);
        std::string error;
        if (!ToolFiles::WriteReplacing((folder / file).string(), text.data(), unsigned(text.size()), error))
        {
            m_Diagnostics.Error(top->m_Line, error);
            return false;
        }
        written.push_back(file);
        // Read back as the world reads templates.
        const std::vector<unsigned char> blob = SceneDocument::ToBinary(text, CNode::GetStaticClass(), file.c_str());
        CObject* object =
            blob.empty() ? nullptr : ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), &mapper);
        loadedTops.push_back(Cast<CNode>(object));
        // Each template is loaded on its own, so its references are resolved and the mapper
        // emptied before the next one.
        mapper.Resolve();
        mapper.Reset();
    }
    for (size_t i = 0; i < loadedTops.size(); ++i)
        same = CompareNode(*m_Root.m_Children[i], loadedTops[i]) && same;
    for (CNode* loaded : loadedTops)
        if (loaded)
            loaded->Destroy();
    CObject::ReleaseDestroyedObjects();
    if (!same)
    {
        for (const std::string& line : CToolServices::GetLogLines())
            m_Diagnostics.FileError("engine: " + line);
        return false;
    }

    // Templates dropped from the source since the last build go with their files.
    std::string previous;
    // Names from the previous list that were not written now are deleted; only bare ".CNode" names
    // are touched, so the list cannot remove files outside the folder.
    if (ToolFiles::ReadText(output, previous))
        for (const std::string& old : CSourceLine::SplitLines(previous))
            if (!old.empty() && std::find(written.begin(), written.end(), old) == written.end() &&
                old.find('/') == std::string::npos && fs::path(old).extension() == ".CNode")
                fs::remove(folder / old, code);
    std::string listText;
    for (const std::string& file : written)
        listText += file + "\n";
    std::string error;
    // The list is written last, after all templates were written and checked.
    if (!ToolFiles::WriteReplacing(output, listText.data(), unsigned(listText.size()), error))
    {
        m_Diagnostics.FileError(error);
        return false;
    }
    return true;
}

bool CSceneBuilder::WriteScene(const std::string& output)
{
    const fs::path target(output);
    const std::string sceneName = target.stem().string();
    // For output "out/cave.zip" the scene is "cave", the work folder is "out/cave.zip.work", and
    // the archive is moved from work/data/scenes/cave.zip.
    const fs::path work = fs::path(output + ".work");
    std::error_code code;
    fs::remove_all(work, code);
    fs::create_directories(work / "data" / "scenes", code);
    // Only the creation result is checked; a failed removal of an earlier work folder is
    // overwritten by the creation code.
    if (code)
    {
        m_Diagnostics.FileError("cannot create " + work.string() + ": " + code.message());
        return false;
    }

    // The world writes below its file manager's data folder: point one at the work folder.
    CFileManager* savedFiles = GFileManager;
    CFileManager files("data", work.string());
    GFileManager = &files;

    // Saving takes the view from the default camera, so the camera is put where the source says.
    if (CNode* camera = GWorld->GetDefaultCamera())
        if (CTransform* transform = camera->CreateTransform())
        {
            transform->m_Position = GWorld->m_ViewPosition;
            transform->m_Rotation = GWorld->m_ViewRotation;
        }
    RecordExpected();
    CToolServices::ClearLog();
    bool written = GWorld->Save(sceneName);
    if (!written)
        m_Diagnostics.FileError("the engine could not write the scene archive");
    else
        written = VerifyArchive(sceneName);
    // The scene cache is cleared while the work manager is still in place.
    CWorld::ClearSceneCache();
    GFileManager = savedFiles;

    if (written)
    {
        fs::rename(work / "data" / "scenes" / (sceneName + ".zip"), target, code);
        if (code)
        {
            m_Diagnostics.FileError("cannot move the archive to " + output + ": " + code.message());
            written = false;
        }
    }
    // On any failure the engine's log lines follow the builder's own messages.
    if (!written)
        for (const std::string& line : CToolServices::GetLogLines())
            m_Diagnostics.FileError("engine: " + line);
    // The work folder is removed on success and on failure alike.
    fs::remove_all(work, code);
    return written;
}

bool CSceneBuilder::VerifyArchive(const std::string& sceneName)
{
    CScene* scene = GWorld->CacheScene(sceneName);
    // CacheScene reads the archive back from the work folder that Save just wrote.
    if (scene->m_WorldData.empty())
    {
        m_Diagnostics.FileError("read back, the archive has no world document");
        return false;
    }
    bool same = true;
    auto* world = Cast<CWorld>(ObjectFromBinary(scene->m_WorldData.data(), unsigned(scene->m_WorldData.size()),
                                                CWorld::GetStaticClass(), nullptr));
    if (!world)
    {
        m_Diagnostics.FileError("read back, the world document cannot be read");
        return false;
    }
    for (const SAssignment& assignment : m_WorldAssignments)
    {
        std::string text, error;
        PropertyPath::Read(world, assignment.m_Path, text, error);
        if (text != assignment.m_Expected)
        {
            m_Diagnostics.Error(assignment.m_Line, "read back, world " + assignment.m_Path + " is " + Quoted(text) +
                                                       " instead of " + Quoted(assignment.m_Expected));
            same = false;
        }
    }
    // The world copy is released before the entities are loaded.
    world->Release();

    // Entities are matched to top-level nodes by position, so a count mismatch stops the
    // comparison.
    if (scene->m_EntityData.size() != m_Root.m_Children.size())
    {
        m_Diagnostics.FileError("read back, the archive holds " + std::to_string(scene->m_EntityData.size()) +
                                " top-level nodes instead of " + std::to_string(m_Root.m_Children.size()));
        return false;
    }
    // Entities come back in archive order, which is the order they were saved in; one mapper for all,
    // as the world loads them, so references between entities resolve.
    CObjectReferencesMapper mapper;
    std::vector<CNode*> loadedTops;
    for (const std::vector<unsigned char>& blob : scene->m_EntityData)
        loadedTops.push_back(
            Cast<CNode>(ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), &mapper)));
    mapper.Resolve();
    for (size_t i = 0; i < m_Root.m_Children.size(); ++i)
        same = CompareNode(*m_Root.m_Children[i], loadedTops[i]) && same;
    same = CompareStrands(loadedTops) && same;
    for (CNode* loaded : loadedTops)
        if (loaded)
            loaded->Destroy();
    CObject::ReleaseDestroyedObjects();
    return same;
}

bool CSceneBuilder::CompareNode(const SBuiltNode& built, CNode* loaded)
{
    const std::string name = built.m_Node->GetName().c_str();
    if (!loaded)
    {
        m_Diagnostics.Error(built.m_Line, "read back, node " + Quoted(name) + " is missing");
        return false;
    }
    // Class and name must both match; the name is compared with case, unlike path lookups.
    if (loaded->GetClass() != built.m_Node->GetClass() || name != loaded->GetName().c_str())
    {
        m_Diagnostics.Error(built.m_Line, "read back, node " + Quoted(name) + " came back as " +
                                              loaded->GetClass()->GetName().c_str() + " " +
                                              Quoted(loaded->GetName().c_str()));
        return false;
    }
    bool same = true;
    for (const SAssignment& assignment : built.m_Assignments)
    {
        std::string text, error;
        ReadKey(loaded, assignment.m_Path, text, error);
        if (text != assignment.m_Expected)
        {
            m_Diagnostics.Error(assignment.m_Line, "read back, " + name + "." + assignment.m_Path + " is " + Quoted(text) +
                                                       " instead of " + Quoted(assignment.m_Expected));
            same = false;
        }
    }
    // The children its template brought come first; the source's own follow.
    CNode* child = loaded->GetChildren();
    for (size_t i = 0; i < built.m_TemplateChildren && child; ++i)
        child = child->GetNextSibling();
    for (const SBuiltNode* builtChild : built.m_Children)
    {
        same = CompareNode(*builtChild, child) && same;
        // A missing loaded child reaches CompareNode as null and is reported once per built child.
        child = child ? child->GetNextSibling() : nullptr;
    }
    // Any loaded child left after all built ones means the archive holds nodes the source did not
    // make.
    if (child)
    {
        m_Diagnostics.Error(built.m_Line, "read back, node " + Quoted(name) + " has more children than were built");
        same = false;
    }
    return same;
}

bool CSceneBuilder::CompareStrands(const std::vector<CNode*>& loadedTops)
{
    auto find = [&loadedTops](const std::string& path) -> CGOWebObject* {
        // Paths are resolved in the loaded tree, first among the loaded top-level nodes, then down
        // through children, without case; the last match wins.
        const std::vector<std::string> names = STLString::split(PropertyPath::IsReference(path) ? path.substr(1) : path, ".");
        CNode* at = nullptr;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const std::string key = STLString::lowercase(names[i]);
            CNode* next = nullptr;
            if (i == 0)
            {
                for (CNode* top : loadedTops)
                    if (top && STLString::lowercase(top->GetName().c_str()) == key)
                        next = top;
            }
            else
                for (CNode* child = at->GetChildren(); child; child = child->GetNextSibling())
                    if (STLString::lowercase(child->GetName().c_str()) == key)
                        next = child;
            if (!next)
                return nullptr;
            at = next;
        }
        return Cast<CGOWebObject>(at);
    };
    // A strand counts as held only when `a` keeps a link from a to b with m_CreateJoint set and
    // `b` keeps a link from b to a with it clear.
    auto holds = [](CGOWebObject* from, CGOWebObject* to, bool joint) {
        for (CGOWebLink* link : from->m_Links)
            if (link && link->m_WebObjectA == from && link->m_WebObjectB == to && link->m_CreateJoint == joint)
                return true;
        return false;
    };
    bool same = true;
    for (const SStrand& strand : m_Strands)
    {
        CGOWebObject* a = find(strand.m_A);
        CGOWebObject* b = find(strand.m_B);
        if (!a || !b || !holds(a, b, true) || !holds(b, a, false))
        {
            m_Diagnostics.Error(strand.m_Line, "read back, the strand between " + Quoted(strand.m_A) + " and " +
                                                   Quoted(strand.m_B) + " is not held at both ends");
            same = false;
        }
    }
    return same;
}
