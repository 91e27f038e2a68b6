/*
 * Adds this recorder to GLog's outputs on construction and removes it on destruction.
 */
#include "LogCapture.h"

#include "core/Log.h"

CLogCapture::CLogCapture()
{
    GLog->AddOutput(this);
}

CLogCapture::~CLogCapture()
{
    GLog->RemoveOutput(this);
}
