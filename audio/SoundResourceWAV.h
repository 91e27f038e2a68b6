#pragma once
#include "audio/SoundResource.h"

// A PCM WAV sound ("sounds/<name>", the name with its ".wav"): 8 or 16 bits, mono or stereo.
class CSoundResourceWAV : public CSoundResource
{
    VESK_DECLARE_CLASS(CSoundResourceWAV, CSoundResource)
public:
    // False (logged) for a missing file, a damaged or unsupported header, or no device.
    bool Load() override;
};
