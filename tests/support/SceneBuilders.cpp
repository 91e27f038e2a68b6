/*
 * Adds batches of nodes to the world's root and runs frames in the order the system runs them.
 */
#include "SceneBuilders.h"

#include "resources/FrameCounter.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/World.h"

void AddToWorld(std::initializer_list<CNode*> nodes)
{
    for (CNode* node : nodes)
        GWorld->AddNodeToRoot(node);
    // The batch is initialized once, after all of its nodes are added.
    GWorld->InitializeNodes();
}

void RunFrame(CGame& game, float dt, CInput* input)
{
    if (input)
        input->OnTick(dt);
    game.OnTick(dt);
    // Objects destroyed during the input and game ticks are released before the frame counter
    // advances.
    CObject::ReleaseDestroyedObjects();
    ++GFrameNr;
}
