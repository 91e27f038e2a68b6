#pragma once
#include "audio/SoundResource.h"

// An Ogg Vorbis sound ("sounds/<name>.ogg"), decoded whole to 16-bit PCM at load time.
class CSoundResourceOGG : public CSoundResource
{
    VESK_DECLARE_CLASS(CSoundResourceOGG, CSoundResource)
public:
    // False (logged) for a missing file, data the decoder refuses, a decoding error, or no device.
    bool Load() override;
};
