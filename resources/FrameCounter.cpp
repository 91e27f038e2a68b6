/*
 * Defines the shared count of completed frames, which starts at zero.
 */
#include "resources/FrameCounter.h"

unsigned GFrameNr = 0;
