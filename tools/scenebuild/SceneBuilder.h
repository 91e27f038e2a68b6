#pragma once
#include "tools/common/Diagnostics.h"
#include "tools/scenebuild/PropertyPath.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CGame;
class CObject;
class CNode;

// Compiles a scene source into the engine's scene archive. The source, one node per line:
//
//   # comment
//   world ClearColor=0.1,0.2,0.3,1 ViewPosition=0,0,15 Music=forest
//   CNode Panel RenderPasses=GUI2D Transform.Position=512,384,0
//       CNode Icon Layer=2 Transform.Scale=-1,1,1
//
// "world" lines set the world's properties; every other line is a class name, a node name and its
// properties (see PropertyPath.h for paths and values). A line indented deeper than the one before is
// its child; siblings share one indentation. Every class and property is looked up in the type
// registry, so a wrong name fails the build with "file:line: ...".
//
// A reference property takes "@" and a node path: in a scene the path starts at a top-level node
// ("Body1=@Spider.Body"), in a template file at the template's own node ("Body1=@Body"; "@" alone is
// the template itself). References are resolved once every node is built, so they may point ahead.
// A scene line "strand A B" ties the web objects at the paths A and B with a strand, as the level
// editor links them; "strand A B C" ties A to B and B to C.
//
// A class word in angle brackets makes the node an instance of a node template ("<rowan> Rowan1"):
// it is saved as the template's name and what differs from it. A property key may start with the
// path of a node inside, up to a "/" ("Body/Transform.Position=1,2,0" sets the position of the child
// "Body"; "Body.Sprite/Texture=honey" goes two levels down). Templates are read from the folder given
// with SetTemplateFolder (scenebuild --templates <folder>).
//
// A source named "*.templates" holds node templates instead of a scene: each top-level node is written
// as "<Name>.CNode" beside the output, which lists the files written (a later build removes the ones
// no longer listed). "world" and "strand" lines belong to scenes only.
//
// The nodes are built in a world of the builder's own and written with the world's own saver, then
// the output is read back through the engine's reader and compared with what was built.
// Needs CToolServices; one builder per source, main thread only.
class CSceneBuilder
{
public:
    explicit CSceneBuilder(const std::string& sourceName);
    ~CSceneBuilder();

    // Builds the nodes and world settings of `text`. False when the source has errors.
    bool Parse(const std::string& text);
    // Writes the archive to `output` (its base name is the scene name) through a temporary folder
    // beside it, verifies it and renames it into place. False (with diagnostics) on any failure.
    bool Write(const std::string& output);

    const CDiagnostics& GetDiagnostics() const { return m_Diagnostics; }

    // The built "templates" folder of the data tree that "<name>" lines instantiate from; empty: none.
    static void SetTemplateFolder(const std::string& folder) { s_TemplateFolder = folder; }

private:
    struct SBuiltNode;
    struct SAssignment
    {
        int m_Line = 0;
        std::string m_Path;
        std::string m_Expected; // the engine's text form once built
    };
    struct SReference
    {
        SBuiltNode* m_Node = nullptr;
        int m_Line = 0;
        std::string m_Path;
        std::string m_Value;
    };
    struct SStrand
    {
        int m_Line = 0;
        std::string m_A, m_B;
    };
    struct SBuiltNode
    {
        CNode* m_Node = nullptr;
        int m_Line = 0;
        int m_Indent = 0;
        int m_ChildIndent = -1;
        std::vector<SAssignment> m_Assignments;
        std::vector<SBuiltNode*> m_Children;
        std::vector<std::pair<std::string, int>> m_ChildNames; // lower-cased name, line
        SBuiltNode* m_Top = nullptr;                            // its top-level node
        size_t m_TemplateChildren = 0;                          // children that came with its template
    };

    void ParseWorldLine(int line, const std::vector<std::string>& words, int indent);
    void ParseNodeLine(int line, const std::vector<std::string>& words, int indent);
    void ParseStrandLine(int line, const std::vector<std::string>& words, int indent);
    // The node at `path` (see above); null with `error` set.
    CObject* FindNode(const std::string& path, const SBuiltNode* top, std::string& error) const;
    void ResolveReferences();
    void MakeStrands();
    bool WriteScene(const std::string& output);
    bool WriteTemplates(const std::string& output);
    // The strands read back: both ends hold their link to each other.
    bool CompareStrands(const std::vector<CNode*>& loadedTops);
    CNode* CreateNode(int line, const std::string& className, size_t& templateChildren);
    // Sets or reads a key that may start with "<node path>/" (see above).
    bool AssignKey(CNode* node, const std::string& key, const std::string& value, std::string& error,
                   const PropertyPath::ReferenceResolver& resolve = {});
    static bool ReadKey(CNode* node, const std::string& key, std::string& text, std::string& error);
    bool CheckName(int line, const std::string& name, SBuiltNode& parent);
    // Splits "key=value"; false (reported) when the word is no assignment.
    bool SplitAssignment(int line, const std::string& word, std::string& key, std::string& value);
    void RecordExpected();
    bool VerifyArchive(const std::string& sceneName);
    bool CompareNode(const SBuiltNode& built, CNode* loaded);

    CDiagnostics m_Diagnostics;
    std::unique_ptr<CGame> m_Game;
    SBuiltNode m_Root;
    std::deque<SBuiltNode> m_Nodes;
    std::vector<SBuiltNode*> m_Open; // the nodes a deeper line may belong to, outermost first
    std::vector<SAssignment> m_WorldAssignments;
    std::vector<SReference> m_References;
    std::vector<SStrand> m_Strands;
    bool m_Templates = false;
    static inline std::string s_TemplateFolder;
};
