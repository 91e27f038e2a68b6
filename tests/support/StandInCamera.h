#pragma once
// Stands in for the render layer's camera in binaries that do not link it: the world makes its default
// camera of a class it finds by name (CWorld::SetDefaultCameraClass points it here).
#include "scene/Node.h"

class CStandInCamera : public CNode
{
    VESK_DECLARE_CLASS(CStandInCamera, CNode)
};
