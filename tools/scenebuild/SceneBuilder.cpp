#include "tools/scenebuild/SceneBuilder.h"

#include "core/STLString.h"
#include "files/FileManager.h"
#include "reflection/Class.h"
#include "reflection/RTTISystem.h"
#include "reflection/XMLSerialization.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tools/common/SourceLine.h"
#include "tools/common/ToolServices.h"
#include "tools/scenebuild/PropertyPath.h"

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
    return c == '.' || c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
}
} // namespace

CSceneBuilder::CSceneBuilder(const std::string& sourceName) : m_Diagnostics(sourceName)
{
    m_Game = std::make_unique<CGame>();
    m_Root.m_Node = GWorld ? GWorld->GetRootNode() : nullptr;
    m_Root.m_Indent = -1;
    m_Root.m_ChildIndent = 0;
}

CSceneBuilder::~CSceneBuilder()
{
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
}

// ---------------------------------------------------------------------------------------------------
// Parsing

bool CSceneBuilder::Parse(const std::string& text)
{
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
        if (!source.Parse(lines[i], error))
        {
            m_Diagnostics.Error(line, error);
            continue;
        }
        if (source.IsEmpty())
            continue;
        if (source.GetWords()[0] == "world")
            ParseWorldLine(line, source.GetWords(), source.GetIndent());
        else
            ParseNodeLine(line, source.GetWords(), source.GetIndent());
    }
    if (m_Nodes.empty() && !m_Diagnostics.HasErrors())
        m_Diagnostics.FileError("the scene has no nodes");
    return !m_Diagnostics.HasErrors();
}

bool CSceneBuilder::SplitAssignment(int line, const std::string& word, std::string& key, std::string& value)
{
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
        if (!PropertyPath::Assign(GWorld, key, value, error))
            m_Diagnostics.Error(line, error);
        else
            m_WorldAssignments.push_back({line, key, std::string()});
    }
}

CNode* CSceneBuilder::CreateNode(int line, const std::string& className)
{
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
    for (const auto& [other, otherLine] : parent.m_ChildNames)
        if (other == key)
        {
            const std::string where =
                &parent == &m_Root ? "at the top level" : "under " + Quoted(parent.m_Node->GetName().c_str());
            m_Diagnostics.Error(line, "duplicate node name " + Quoted(name) + " " + where + " (first at line " +
                                          std::to_string(otherLine) + "; case does not count)");
            return false;
        }
    parent.m_ChildNames.emplace_back(key, line);
    return true;
}

void CSceneBuilder::ParseNodeLine(int line, const std::vector<std::string>& words, int indent)
{
    if (words.size() < 2 || words[1].find('=') != std::string::npos)
    {
        m_Diagnostics.Error(line, "expected \"ClassName NodeName property=value ...\"");
        return;
    }
    while (!m_Open.empty() && m_Open.back()->m_Indent >= indent)
        m_Open.pop_back();
    SBuiltNode& parent = m_Open.empty() ? m_Root : *m_Open.back();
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
    CNode* node = CreateNode(line, words[0]);
    // The properties of a class that could not be made would only repeat the error.
    const bool standIn = m_Diagnostics.GetLines().size() != errorsBefore;
    node->m_Name = CName(words[1]);
    CheckName(line, words[1], parent);
    parent.m_Node->AddChild(node);
    m_Nodes.push_back(SBuiltNode());
    SBuiltNode& built = m_Nodes.back();
    built.m_Node = node;
    built.m_Line = line;
    built.m_Indent = indent;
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
        if (!PropertyPath::Assign(node, key, value, error))
            m_Diagnostics.Error(line, error);
        else
            built.m_Assignments.push_back({line, key, std::string()});
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing and checking

void CSceneBuilder::RecordExpected()
{
    std::string error;
    for (SAssignment& assignment : m_WorldAssignments)
        PropertyPath::Read(GWorld, assignment.m_Path, assignment.m_Expected, error);
    for (SBuiltNode& built : m_Nodes)
        for (SAssignment& assignment : built.m_Assignments)
            PropertyPath::Read(built.m_Node, assignment.m_Path, assignment.m_Expected, error);
}

bool CSceneBuilder::Write(const std::string& output)
{
    if (m_Diagnostics.HasErrors())
        return false;
    const fs::path target(output);
    const std::string sceneName = target.stem().string();
    const fs::path work = fs::path(output + ".work");
    std::error_code code;
    fs::remove_all(work, code);
    fs::create_directories(work / "data" / "scenes", code);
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
    if (!written)
        for (const std::string& line : CToolServices::GetLogLines())
            m_Diagnostics.FileError("engine: " + line);
    fs::remove_all(work, code);
    return written;
}

bool CSceneBuilder::VerifyArchive(const std::string& sceneName)
{
    CScene* scene = GWorld->CacheScene(sceneName);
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
    world->Release();

    if (scene->m_EntityData.size() != m_Root.m_Children.size())
    {
        m_Diagnostics.FileError("read back, the archive holds " + std::to_string(scene->m_EntityData.size()) +
                                " top-level nodes instead of " + std::to_string(m_Root.m_Children.size()));
        return false;
    }
    // Entities come back in archive order, which is the order they were saved in.
    for (size_t i = 0; i < m_Root.m_Children.size(); ++i)
    {
        const std::vector<unsigned char>& blob = scene->m_EntityData[i];
        CObject* object = ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), nullptr);
        CNode* loaded = Cast<CNode>(object);
        same = CompareNode(*m_Root.m_Children[i], loaded) && same;
        if (object)
            object->Destroy();
    }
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
        PropertyPath::Read(loaded, assignment.m_Path, text, error);
        if (text != assignment.m_Expected)
        {
            m_Diagnostics.Error(assignment.m_Line, "read back, " + name + "." + assignment.m_Path + " is " + Quoted(text) +
                                                       " instead of " + Quoted(assignment.m_Expected));
            same = false;
        }
    }
    CNode* child = loaded->GetChildren();
    for (const SBuiltNode* builtChild : built.m_Children)
    {
        same = CompareNode(*builtChild, child) && same;
        child = child ? child->GetNextSibling() : nullptr;
    }
    if (child)
    {
        m_Diagnostics.Error(built.m_Line, "read back, node " + Quoted(name) + " has more children than were built");
        same = false;
    }
    return same;
}
