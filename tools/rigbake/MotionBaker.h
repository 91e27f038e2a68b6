#pragma once
#include "tools/common/Diagnostics.h"
#include "tools/rigbake/Rig.h"

#include <vector>

// Bakes a rig into the motion sprite file the engine's motion resource reads (version 3): every frame
// of every animation sampled at the frame rate, each drawn part one quad piece (kind 0, vertex format 5:
// 16-bit position in 1/30 motion units, 16-bit texture coordinates in 1/2048), four corners in the
// order of the shared quad index list. A frame equal to an earlier one reuses its pieces.
class CMotionBaker
{
public:
    static constexpr unsigned short Version = 3;
    static constexpr unsigned short CoordinateDivisor = 30;
    static constexpr int TexCoordUnits = 2048;
    static constexpr unsigned BytesPerVertex = 8;
    static constexpr unsigned short IndicesPerQuad = 6;
    // Minutes of cut-out animation at a high frame rate; a longer one is a typing slip, and baking it
    // would take the build minutes and the game megabytes.
    static constexpr long MaxFramesPerAnimation = 4096;

    explicit CMotionBaker(CDiagnostics& diagnostics) : m_Diagnostics(diagnostics) {}

    // False (reported at the key or part that leaves the 16-bit range) when the rig cannot be baked.
    bool Bake(const SRig& rig, std::vector<unsigned char>& bytes);

    // Appends the pieces of the frame at `time` (four vertices x, y, u, v each) to `vertices`; false when
    // a coordinate does not fit.
    bool BakeFrame(const SRig& rig, const SRigAnimation& animation, float time, std::vector<short>& vertices);

private:
    CDiagnostics& m_Diagnostics;
};
