#include "tools/rigbake/MotionBaker.h"

#include "files/MemoryWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
constexpr float kPi = 3.14159265358979f;

struct SPose
{
    float x, y, rotation, scaleX, scaleY;
};

// The pose of a track at `time`: linear between keys, held before the first and after the last.
SPose Sample(const std::vector<SRigKey>& keys, float time)
{
    const SRigKey* a = &keys.front();
    const SRigKey* b = a;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        b = &keys[i];
        if (keys[i].m_Time >= time)
            break;
        a = b;
    }
    float t = 0.0f;
    if (b->m_Time > a->m_Time)
        t = std::fmin(1.0f, std::fmax(0.0f, (time - a->m_Time) / (b->m_Time - a->m_Time)));
    auto lerp = [t](float from, float to) { return from + (to - from) * t; };
    return {lerp(a->m_X, b->m_X), lerp(a->m_Y, b->m_Y), lerp(a->m_Rotation, b->m_Rotation),
            lerp(a->m_ScaleX, b->m_ScaleX), lerp(a->m_ScaleY, b->m_ScaleY)};
}

unsigned NextPowerOfTwo(unsigned value)
{
    unsigned power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

bool ToShort(float value, short& out)
{
    const long rounded = std::lround(value);
    if (rounded < -32768 || rounded > 32767)
        return false;
    out = short(rounded);
    return true;
}

void WriteString(CMemoryWriter& writer, const std::string& text)
{
    std::string copy = text;
    writer << copy;
}
} // namespace

bool CMotionBaker::BakeFrame(const SRig& rig, const SRigAnimation& animation, float time, std::vector<short>& vertices)
{
    // Textures are padded to powers of two and flipped when uploaded: v runs up from the picture's bottom.
    const float textureWidth = float(NextPowerOfTwo(unsigned(rig.m_AtlasWidth)));
    const float textureHeight = float(NextPowerOfTwo(unsigned(rig.m_AtlasHeight)));
    // Corners in the shared quad order (as the 2D unit quad): bottom-right, bottom-left, top-right,
    // top-left, so the index list 0 1 2, 2 1 3 covers the rectangle.
    static const float s_Corners[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};

    for (size_t partIndex = 0; partIndex < rig.m_Parts.size(); ++partIndex)
    {
        const SRigTrack* track = nullptr;
        for (const SRigTrack& candidate : animation.m_Tracks)
            if (candidate.m_Part == int(partIndex))
                track = &candidate;
        if (!track)
            continue;
        const SRigPart& part = rig.m_Parts[partIndex];
        const SPose pose = Sample(track->m_Keys, time);
        const float angle = pose.rotation * kPi / 180.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        for (const auto& corner : s_Corners)
        {
            const float localX = (corner[0] * float(part.m_Width) - part.m_PivotX) * pose.scaleX;
            const float localY = (corner[1] * float(part.m_Height) - part.m_PivotY) * pose.scaleY;
            // With y pointing down this turns clockwise on screen for positive angles.
            const float x = pose.x + localX * c - localY * s;
            const float y = pose.y + localX * s + localY * c;
            const float u = float(part.m_X) + corner[0] * float(part.m_Width);
            const float v = float(part.m_Y) + corner[1] * float(part.m_Height);
            short packed[4];
            if (!ToShort(x * CoordinateDivisor, packed[0]) || !ToShort(y * CoordinateDivisor, packed[1]))
            {
                m_Diagnostics.Error(track->m_Keys.front().m_Line,
                                    "part \"" + part.m_Name + "\" of animation \"" + animation.m_Name +
                                        "\" leaves the coordinate range (|x|, |y| up to " +
                                        std::to_string(32767 / CoordinateDivisor) + " units)");
                return false;
            }
            ToShort(u / textureWidth * TexCoordUnits, packed[2]);
            ToShort((1.0f - v / textureHeight) * TexCoordUnits, packed[3]);
            vertices.insert(vertices.end(), packed, packed + 4);
        }
    }
    return true;
}

bool CMotionBaker::Bake(const SRig& rig, std::vector<unsigned char>& bytes)
{
    std::vector<short> vertices;
    std::vector<std::vector<unsigned>> entries(rig.m_Animations.size());
    // Pieces of a frame already baked, by the frame's vertex values.
    std::map<std::vector<short>, unsigned> seen;
    for (size_t a = 0; a < rig.m_Animations.size(); ++a)
    {
        const SRigAnimation& animation = rig.m_Animations[a];
        // In double first: a length of 1e30 seconds must not overflow the count.
        const double exactFrames = std::max(1.0, std::round(double(animation.m_Length) * rig.m_Fps));
        if (exactFrames > double(MaxFramesPerAnimation))
        {
            char count[64];
            std::snprintf(count, sizeof(count), "%.0f", exactFrames);
            m_Diagnostics.Error(animation.m_Line, "animation \"" + animation.m_Name + "\" would have " + count +
                                                      " frames; at most " + std::to_string(MaxFramesPerAnimation) +
                                                      " (shorten it or lower the frame rate)");
            return false;
        }
        const long frames = long(exactFrames);
        for (long f = 0; f < frames; ++f)
        {
            std::vector<short> frame;
            if (!BakeFrame(rig, animation, float(f) / float(rig.m_Fps), frame))
                return false;
            const unsigned count = unsigned(frame.size() / 16);
            auto found = seen.find(frame);
            unsigned first = 0;
            if (found != seen.end())
                first = found->second;
            else
            {
                first = unsigned(vertices.size() / 16);
                vertices.insert(vertices.end(), frame.begin(), frame.end());
                seen.emplace(frame, first);
            }
            if (vertices.size() / 16 > 0xFFFF)
            {
                m_Diagnostics.Error(animation.m_Line, "too many pieces: a motion holds at most 65535");
                return false;
            }
            entries[a].push_back(first | (count << 16));
        }
    }

    CMemoryWriter writer;
    unsigned short version = Version;
    float worldScale = rig.m_WorldScale;
    unsigned short divisor = CoordinateDivisor;
    float width = rig.m_Width, height = rig.m_Height;
    unsigned char fps = (unsigned char)(rig.m_Fps);
    unsigned animationCount = unsigned(rig.m_Animations.size());
    writer << version;
    WriteString(writer, "skeinly rig");
    writer << worldScale << divisor;
    WriteString(writer, rig.m_Atlas);
    writer << width << height << fps << animationCount;
    for (size_t a = 0; a < rig.m_Animations.size(); ++a)
    {
        WriteString(writer, rig.m_Animations[a].m_Name);
        unsigned frameCount = unsigned(entries[a].size());
        writer << frameCount;
        for (unsigned entry : entries[a])
            writer << entry;
    }
    unsigned vertexBytes = unsigned(vertices.size() * sizeof(short));
    unsigned short pieceCount = (unsigned short)(vertices.size() / 16);
    writer << vertexBytes << pieceCount;
    for (short value : vertices)
        writer << value;
    for (unsigned piece = 0; piece < pieceCount; ++piece)
    {
        unsigned char kind = 0, unused = 0;
        unsigned offset = piece * 4 * BytesPerVertex;
        unsigned short indices = IndicesPerQuad, tail = 0;
        writer << kind << unused << unused << unused << offset << indices << tail;
    }
    const auto* data = static_cast<const unsigned char*>(writer.GetData());
    bytes.assign(data, data + writer.GetSize());
    return true;
}
