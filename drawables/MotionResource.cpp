/*
 * Loads and saves the motion format. Read takes the resource header, then the optional world scale
 * and divisor, the texture and size fields, and the animations' frame tables. It then reads the
 * raw vertex bytes and the 12-byte piece records. It checks each count against the bytes left, and
 * each piece and frame against the data already read. Any failure logs, clears the resource and
 * returns false. Write emits the same layout at the current version without checks.
 */
#include "drawables/MotionResource.h"

#include "core/Check.h"
#include "files/File.h"
#include "render/RenderTables.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CMotionResource, 0)

namespace
{
constexpr unsigned kPieceRecordSize = 12;

unsigned Remaining(IFile& file)
{
    const unsigned size = file.GetSize(), offset = file.GetOffset();
    // Returns zero, not a wrapped value, when the offset lies past the end.
    return offset < size ? size - offset : 0;
}

bool ReadBytes(IFile& file, void* data, unsigned size)
{
    // Checks the length before reading, so an oversized request reads nothing.
    return size <= Remaining(file) && file.Serialize(data, size) == size;
}

template <class T>
bool ReadValue(IFile& file, T& value)
{
    return ReadBytes(file, &value, sizeof(T));
}

bool ReadString(IFile& file, std::string& text)
{
    // The string is a 16-bit length prefix followed by that many bytes; an empty name reads no
    // data.
    uint16_t length = 0;
    if (!ReadValue(file, length) || length > Remaining(file))
        return false;
    text.resize(length);
    return length == 0 || ReadBytes(file, text.data(), length);
}

// Vertices a piece of `indexCount` indices reaches through the shared quad index list.
// Quad q lists 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3.
unsigned VerticesReached(unsigned indexCount)
{
    if (indexCount == 0)
        return 0;
    static const unsigned kHighestInQuad[6] = {0, 1, 2, 2, 2, 3};
    const unsigned last = indexCount - 1;
    // Six indices: last is 5, giving 0 + 3 + 1 = 4 vertices. Nine indices: last is 8, giving 4 + 2
    // + 1 = 7 vertices, numbered 0 to 6.
    return 4 * (last / 6) + kHighestInQuad[last % 6] + 1;
}
} // namespace

unsigned CMotionResource::VertexStride(uint8_t kind)
{
    return (kind == 0 || kind == 3) ? 8 : 12;
}

int CMotionResource::VertexFormat(uint8_t kind)
{
    return (kind == 0 || kind == 3) ? 5 : 8;
}

bool CMotionResource::HasAnimation(const std::string& name) const
{
    return FindAnimation(name) != nullptr;
}

const CMotionResource::SAnimation* CMotionResource::FindAnimation(const std::string& name) const
{
    for (const SAnimation& animation : m_Animations)
        if (animation.m_Name == name)
            return &animation;
    return nullptr;
}

void CMotionResource::Clear()
{
    m_Animations.clear();
    // shrink_to_fit asks for the memory back, not only the elements, so a failed or released
    // resource holds as little as possible.
    m_Animations.shrink_to_fit();
    m_VertexData.clear();
    m_VertexData.shrink_to_fit();
    m_Pieces.clear();
    m_Pieces.shrink_to_fit();
}

void CMotionResource::OnRelease()
{
    Clear();
    CResource::OnRelease();
}

bool CMotionResource::OnSerialize(IFile& file)
{
    if (file.IsWriter())
    {
        Write(file);
        // Writing reports no failure here; only reading reports damage.
        return true;
    }
    return Read(file);
}

bool CMotionResource::Fail(const char* reason)
{
    VeskLog(LOG_General, "Motion sprite '%s' is damaged: %s", m_LoadKey.c_str(), reason);
    Clear();
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool CMotionResource::Read(IFile& file)
{
    // Starts empty, so every Fail leaves no partly read data behind.
    Clear();
    if (!CResource::OnSerialize(file))
        return Fail("the header is cut short");
    if (m_HeaderVersion < 1 || m_HeaderVersion > CurrentVersion)
        return Fail("unknown version");
    // Version 1 files carry neither value; version 2 adds the world scale and version 3 the
    // divisor.
    m_WorldScale = 1.0f;
    m_Divisor = 30;
    if (m_HeaderVersion > 1 && !ReadValue(file, m_WorldScale))
        return Fail("the world scale is missing");
    if (m_HeaderVersion > 2 && !ReadValue(file, m_Divisor))
        return Fail("the coordinate divisor is missing");
    // Both divide every position.
    if (m_Divisor == 0 || !(m_WorldScale != 0.0f))
        return Fail("zero scale or divisor");
    if (!ReadString(file, m_TextureName) || !ReadValue(file, m_Width) || !ReadValue(file, m_Height) ||
        !ReadValue(file, m_Fps))
        return Fail("the motion's header is cut short");

    uint32_t animations = 0;
    if (!ReadValue(file, animations))
        return Fail("the animation count is missing");
    // Each animation takes at least its name's length and its frame count.
    if (animations > Remaining(file) / 6)
        return Fail("more animations than the file holds");
    m_Animations.resize(animations);
    for (SAnimation& animation : m_Animations)
    {
        uint32_t frames = 0;
        if (!ReadString(file, animation.m_Name) || !ReadValue(file, frames))
            return Fail("an animation is cut short");
        // Each frame entry is four bytes.
        if (frames > Remaining(file) / 4)
            return Fail("more frames than the file holds");
        animation.m_Frames.resize(frames);
        // Frame entries are copied as raw bytes, in the same form Write emits them.
        if (frames && !ReadBytes(file, animation.m_Frames.data(), frames * 4))
            return Fail("the frames are cut short");
    }

    uint32_t vertexSize = 0;
    uint16_t pieces = 0;
    if (!ReadValue(file, vertexSize) || !ReadValue(file, pieces))
        return Fail("the vertex and piece counts are missing");
    // vertexSize is checked first, so the subtraction cannot wrap, and the 64-bit product cannot
    // overflow.
    if (vertexSize > Remaining(file) || uint64_t(pieces) * kPieceRecordSize > Remaining(file) - vertexSize)
        return Fail("more vertex data or pieces than the file holds");
    m_VertexData.resize(vertexSize);
    if (vertexSize && !ReadBytes(file, m_VertexData.data(), vertexSize))
        return Fail("the vertex data is cut short");
    m_Pieces.resize(pieces);
    for (SPiece& piece : m_Pieces)
    {
        uint8_t record[kPieceRecordSize];
        if (!ReadBytes(file, record, kPieceRecordSize))
            return Fail("the pieces are cut short");
        // Byte 0 is the kind, bytes 4 to 7 the offset and bytes 8 to 9 the index count, each low
        // byte first; the other bytes are not read.
        piece.m_Kind = record[0];
        piece.m_Offset = uint32_t(record[4]) | uint32_t(record[5]) << 8 | uint32_t(record[6]) << 16 |
                         uint32_t(record[7]) << 24;
        piece.m_IndexCount = uint16_t(record[8] | record[9] << 8);
        // Every index of the piece must exist in the shared list it is drawn with.
        if (piece.m_IndexCount > g_Indices.size())
            return Fail("a piece has more indices than the shared quad list");
        // For example, offset 16 with kind 0 and six indices ends at 16 + 4 * 8 = 48, which must
        // not pass vertexSize.
        const uint64_t end = uint64_t(piece.m_Offset) + uint64_t(VerticesReached(piece.m_IndexCount)) *
                                                            VertexStride(piece.m_Kind);
        if (end > vertexSize)
            return Fail("a piece's vertices lie outside the vertex data");
    }
    for (const SAnimation& animation : m_Animations)
        for (uint32_t entry : animation.m_Frames)
            if ((entry & 0xFFFF) + (entry >> 16) > pieces)
                return Fail("a frame names pieces that do not exist");
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Writing

void CMotionResource::Write(IFile& file)
{
    // Always written as the current version, whatever version was read.
    m_HeaderVersion = CurrentVersion;
    CResource::OnSerialize(file);
    file << m_WorldScale << m_Divisor << m_TextureName << m_Width << m_Height << m_Fps;
    uint32_t animations = uint32_t(m_Animations.size());
    file << animations;
    for (SAnimation& animation : m_Animations)
    {
        uint32_t frames = uint32_t(animation.m_Frames.size());
        file << animation.m_Name << frames;
        if (frames)
            file.Serialize(animation.m_Frames.data(), frames * 4);
    }
    uint32_t vertexSize = uint32_t(m_VertexData.size());
    // At most 0xFFFF pieces fit the 16-bit count, and only that many records follow.
    uint16_t pieces = uint16_t(std::min<size_t>(m_Pieces.size(), 0xFFFF));
    file << vertexSize << pieces;
    if (vertexSize)
        file.Serialize(m_VertexData.data(), vertexSize);
    for (uint16_t i = 0; i < pieces; ++i)
    {
        const SPiece& piece = m_Pieces[i];
        uint8_t record[kPieceRecordSize] = {};
        record[0] = piece.m_Kind;
        for (int b = 0; b < 4; ++b)
            record[4 + b] = uint8_t(piece.m_Offset >> (8 * b));
        record[8] = uint8_t(piece.m_IndexCount);
        record[9] = uint8_t(piece.m_IndexCount >> 8);
        file.Serialize(record, kPieceRecordSize);
    }
}
