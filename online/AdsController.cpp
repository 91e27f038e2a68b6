/*
 * Defines the global ads controller pointer and clears it when that controller is destroyed.
 */
#include "online/AdsController.h"

CAdsController* GAdsController = nullptr;

CAdsController::~CAdsController()
{
    if (GAdsController == this)
        GAdsController = nullptr;
}
