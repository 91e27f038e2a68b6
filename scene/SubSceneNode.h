#pragma once
#include "scene/Node.h"

// Pulls the top-level nodes of another scene (property "Scene", through the configuration's
// substitutions) in as its own children when it initializes. They are ordinary nodes of the world,
// never saved with the enclosing scene. The game hangs its level content below one.
class CSubSceneNode : public CNode
{
    VESK_DECLARE_CLASS(CSubSceneNode, CNode)
public:
    CSubSceneNode();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    // Resources only the sub-scene used are released in the next tick.
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;

    std::string m_Scene;
};
