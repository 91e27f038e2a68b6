#include "StandInCamera.h"

// Implements the reflection class that the world's default camera is made from in binaries without
// the render layer.
VESK_IMPLEMENT_CLASS(CStandInCamera, 0)
