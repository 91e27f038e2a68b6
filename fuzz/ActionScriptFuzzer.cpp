// Action-language lines in node scripts: section lookup, argument parsing, every action the engine
// registers, runners, events raised by scripts and labels jumped to, over a few frames. The script's
// node has a sibling and a child for the lines that name other nodes.
#include "fuzz/FuzzEnvironment.h"

#include "logic/ActionManager.h"
#include "resources/FrameCounter.h"
#include "scene/GameWithInput.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <memory>
#include <string>

namespace
{
struct SScriptHost
{
    SScriptHost()
    {
        CFuzzEnvironment::Get();
        GInput = new CInput;
        manager = std::make_unique<CppActionManager>();
        game = std::make_unique<CGameWithInput>();
        game->OnPlay(false);
    }
    std::unique_ptr<CppActionManager> manager;
    std::unique_ptr<CGameWithInput> game;
};

// A section the input's own text may name, taken from its first "[...]" so scripts reach past ON_INIT.
std::string FirstSection(const std::string& text)
{
    const size_t open = text.find('[');
    const size_t close = open == std::string::npos ? open : text.find(']', open);
    return close == std::string::npos ? std::string() : text.substr(open + 1, std::min<size_t>(close - open - 1, 64));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SScriptHost* s_Host = new SScriptHost;
    const std::string script(reinterpret_cast<const char*>(data), size);

    CNode* node = MakeNodeAt("Scripted", Vector3(1, 2, 0));
    node->m_QuillScript = script;
    MakeNode("Child", node);
    CNode* sibling = MakeNodeAt("Sibling", Vector3(-1, 0, 0));
    AddToWorld({node, sibling});
    const std::string section = FirstSection(script);
    if (!section.empty())
        node->ExecuteQuillScript(section, sibling, false);
    for (int frame = 0; frame < 8; ++frame)
        RunFrame(*s_Host->game, 1.0f / 60.0f, GInput);

    GWorld->Clear();
    CObject::ReleaseDestroyedObjects();
    CNode::s_EventsDelays.clear();
    return 0;
}
