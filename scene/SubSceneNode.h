#pragma once
#include "scene/Node.h"

// Pulls the top-level nodes of another scene (property "Scene", through the configuration's
// substitutions) in as its own children when it initializes. They are ordinary nodes of the world,
// never saved with the enclosing scene. The game hangs its level content below one.
class CSubSceneNode : public CNode
{
    VESK_DECLARE_CLASS(CSubSceneNode, CNode)
public:
    // Most sub-scenes inside one another; a deeper one stays empty.
    static constexpr unsigned MaxNesting = 16;
    // Most nodes sub-scenes may bring into one load (one initialization pass), whatever their nesting.
    static constexpr unsigned MaxNodesPerLoad = 50000;

    CSubSceneNode();
    // `name` with "/" separators and without "." segments, empty segments or "folder/.." pairs. Scene
    // names are compared in lower case on top of this: the data were authored where file names ignore case.
    static std::string CleanSceneName(const std::string& name);
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    // Resources only the sub-scene used are released in the next tick.
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;

    std::string m_Scene;
};
