/*
 * Bakes every animation of an SRig into one byte block of quad pieces. Bake gets each animation's
 * frame count from its length and the rig's frame rate and asks BakeFrame for the vertices of each
 * frame. It stores a frame's vertices only the first time that exact set appears, and it records
 * for each frame where its pieces start and how many there are. It then writes a header, the frame
 * tables, the vertex values and one record per piece. A coordinate out of range stops the bake at
 * once and is reported to the shared diagnostics.
 */
#include "tools/rigbake/MotionBaker.h"

#include "files/MemoryWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
constexpr float kPi = 3.14159265358979f;

// A part's placement at one moment: its local transform and what holds until the next key.
struct SPose
{
    float x, y, rotation, scaleX, scaleY;
    const SRigKey* held;
};

float Eased(ERigEase ease, float t)
{
    switch (ease)
    {
    case ERigEase::In:
        return t * t;
    case ERigEase::Out:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case ERigEase::InOut:
        return t * t * (3.0f - 2.0f * t);
    case ERigEase::Step:
        return 0.0f;
    case ERigEase::Linear:
        break;
    }
    return t;
}

// The pose of a track at `time`: from the last key at or before it towards the next, held before the
// first and after the last key.
SPose Sample(const std::vector<SRigKey>& keys, float time)
{
    // Needs at least one key. The scan stops at the last key whose time is at or before `time`;
    // with keys at 0 and 1 and time 0.25, Linear gives t = 0.25, a quarter of the way from a to b.
    size_t at = 0;
    while (at + 1 < keys.size() && keys[at + 1].m_Time <= time)
        ++at;
    const SRigKey& a = keys[at];
    // After the last key b is a itself, and before the first key the clamp gives t = 0, so both
    // ends hold a key's values.
    const SRigKey& b = at + 1 < keys.size() ? keys[at + 1] : a;
    float t = 0.0f;
    if (b.m_Time > a.m_Time)
        t = Eased(a.m_Ease, std::fmin(1.0f, std::fmax(0.0f, (time - a.m_Time) / (b.m_Time - a.m_Time))));
    auto lerp = [t](float from, float to) { return from + (to - from) * t; };
    return {lerp(a.m_X, b.m_X),           lerp(a.m_Y, b.m_Y),           lerp(a.m_Rotation, b.m_Rotation),
            lerp(a.m_ScaleX, b.m_ScaleX), lerp(a.m_ScaleY, b.m_ScaleY), &a};
}

// x' = a x + c y + e, y' = b x + d y + f.
struct SAffine
{
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static SAffine Of(const SPose& pose)
    {
        const float angle = pose.rotation * kPi / 180.0f;
        const float cosine = std::cos(angle), sine = std::sin(angle);
        // With y pointing down this turns clockwise on screen for positive angles.
        return {cosine * pose.scaleX, sine * pose.scaleX, -sine * pose.scaleY, cosine * pose.scaleY, pose.x, pose.y};
    }
    // Returns this transform applied after inner. With a parent at (10, 0) and a child keyed at
    // (5, 0), and no rotation or scale, the child's origin lands at x = 15.
    SAffine Then(const SAffine& inner) const
    {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
};

unsigned NextPowerOfTwo(unsigned value)
{
    unsigned power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

bool ToShort(float value, short& out)
{
    // lround rounds halves away from zero; a value outside the short range is refused instead of
    // wrapping.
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

    const size_t partCount = rig.m_Parts.size();
    // Indexed by part; a part with no track in this animation keeps nullptr and is not drawn.
    std::vector<const SRigTrack*> tracks(partCount, nullptr);
    for (const SRigTrack& track : animation.m_Tracks)
        tracks[size_t(track.m_Part)] = &track;
    std::vector<SPose> poses(partCount);
    for (size_t p = 0; p < partCount; ++p)
        if (tracks[p])
            poses[p] = Sample(tracks[p]->m_Keys, time);

    struct SDrawn
    {
        size_t part;
        int layer;
        SAffine transform;
    };
    std::vector<SDrawn> drawn;
    for (size_t p = 0; p < partCount; ++p)
    {
        if (!tracks[p] || poses[p].held->m_Hidden)
            continue;
        // The parser refused cycles, so the walk up ends; a part under an unkeyed one is not drawn.
        SAffine transform = SAffine::Of(poses[p]);
        bool placed = true;
        // Each keyed ancestor is applied outside the transform built so far, so the root's
        // placement comes last.
        for (int up = rig.m_Parts[p].m_Parent; up >= 0 && placed; up = rig.m_Parts[size_t(up)].m_Parent)
        {
            placed = tracks[size_t(up)] != nullptr;
            if (placed)
                transform = SAffine::Of(poses[size_t(up)]).Then(transform);
        }
        if (placed)
            drawn.push_back({p, poses[p].held->m_Layer, transform});
    }
    // stable_sort keeps the part order within a layer, so later parts still draw on top.
    std::stable_sort(drawn.begin(), drawn.end(), [](const SDrawn& x, const SDrawn& y) { return x.layer < y.layer; });

    for (const SDrawn& piece : drawn)
    {
        const SRigTrack* track = tracks[piece.part];
        const int image = poses[piece.part].held->m_Image;
        // A key may draw another part's picture; that part's rectangle, size and pivot are used,
        // while the transform stays this part's own.
        const SRigPart& part = rig.m_Parts[image >= 0 ? size_t(image) : piece.part];
        const SAffine& m = piece.transform;
        for (const auto& corner : s_Corners)
        {
            const float localX = corner[0] * float(part.m_Width) - part.m_PivotX;
            const float localY = corner[1] * float(part.m_Height) - part.m_PivotY;
            const float x = m.a * localX + m.c * localY + m.e;
            const float y = m.b * localX + m.d * localY + m.f;
            const float u = float(part.m_X) + corner[0] * float(part.m_Width);
            const float v = float(part.m_Y) + corner[1] * float(part.m_Height);
            short packed[4];
            // Positions are stored in 1/30 units, so x = 12.5 gives 375. A position past the short
            // range fails the whole bake.
            if (!ToShort(x * CoordinateDivisor, packed[0]) || !ToShort(y * CoordinateDivisor, packed[1]))
            {
                m_Diagnostics.Error(track->m_Keys.front().m_Line,
                                    "part \"" + rig.m_Parts[piece.part].m_Name + "\" of animation \"" +
                                        animation.m_Name + "\" leaves the coordinate range (|x|, |y| up to " +
                                        std::to_string(32767 / CoordinateDivisor) + " units)");
                return false;
            }
            // u is the atlas pixel over the padded width, in 2048ths: pixel 128 of an atlas padded
            // to 512 gives 512. v is flipped, so the picture's top row gives 2048.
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
        // 2 s at 24 fps gives 48 frames, sampled at 0, 1/24 … 47/24 s; a length of 0 still gives
        // one frame, at time 0.
        const long frames = long(exactFrames);
        for (long f = 0; f < frames; ++f)
        {
            std::vector<short> frame;
            if (!BakeFrame(rig, animation, float(f) / float(rig.m_Fps), frame))
                return false;
            // Each piece is 16 shorts: four vertices of x, y, u, v.
            const unsigned count = unsigned(frame.size() / 16);
            // The whole frame's vertex list is the key, so pieces are shared only by identical
            // frames, in the same animation or across animations.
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
            // The first piece goes in the low 16 bits and the count in the high ones: first 5 with
            // count 3 gives 5 | 3 << 16 = 196613.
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
        // Pieces sit back to back, four vertices of BytesPerVertex bytes each, so piece 2 starts
        // at byte 64.
        unsigned offset = piece * 4 * BytesPerVertex;
        unsigned short indices = IndicesPerQuad, tail = 0;
        writer << kind << unused << unused << unused << offset << indices << tail;
    }
    const auto* data = static_cast<const unsigned char*>(writer.GetData());
    bytes.assign(data, data + writer.GetSize());
    return true;
}
