#pragma once
// A cut-out animation rig as read from its source: rectangles of one atlas texture ("parts"), each
// with a pivot, moved by key frames per animation. Motion units are atlas pixels, y pointing down.
#include <string>
#include <vector>

struct SRigPart
{
    std::string m_Name;
    int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0; // rectangle in the atlas picture, pixels
    float m_PivotX = 0.0f, m_PivotY = 0.0f;          // inside the rectangle, from its top-left corner
    // A part with a parent is keyed in the parent's frame: (0, 0) is the parent's pivot.
    int m_Parent = -1;
    std::string m_ParentName;
    int m_Line = 0;
};

// How the values run from one key to the next.
enum class ERigEase
{
    Linear,
    In,    // slow start
    Out,   // slow end
    InOut, // slow at both ends
    Step,  // held until the next key
};

struct SRigKey
{
    float m_Time = 0.0f; // seconds from the start of the animation
    float m_X = 0.0f, m_Y = 0.0f;
    float m_Rotation = 0.0f; // degrees, clockwise on screen
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
    ERigEase m_Ease = ERigEase::Linear;
    // Held until the next key: the part whose picture is drawn (-1: its own), its draw layer, hiding.
    int m_Image = -1;
    int m_Layer = 0;
    bool m_Hidden = false;
    // Made by a "pose" line; a key of the part itself at the same time replaces it.
    bool m_FromPose = false;
    int m_Line = 0;
};

// The keys of one part in one animation, in time order.
struct SRigTrack
{
    int m_Part = 0;
    std::vector<SRigKey> m_Keys;
};

struct SRigAnimation
{
    std::string m_Name;
    float m_Length = 0.0f; // seconds
    std::vector<SRigTrack> m_Tracks;
    int m_Line = 0;
};

// A named set of part keys (without times) that animations place with "pose" lines.
struct SRigPose
{
    struct SEntry
    {
        int m_Part = 0;
        SRigKey m_Key;
    };
    std::string m_Name;
    std::vector<SEntry> m_Entries;
    int m_Line = 0;

    SEntry* Find(int part)
    {
        for (SEntry& entry : m_Entries)
            if (entry.m_Part == part)
                return &entry;
        return nullptr;
    }
};

struct SRig
{
    std::string m_Atlas;
    int m_AtlasWidth = 0, m_AtlasHeight = 0; // the picture's size in pixels
    float m_Width = 0.0f, m_Height = 0.0f;   // the motion's size, motion units
    int m_Fps = 0;
    float m_WorldScale = 1.0f;
    std::vector<SRigPart> m_Parts; // drawing order: later parts on top (within one layer)
    std::vector<SRigPose> m_Poses;
    std::vector<SRigAnimation> m_Animations;

    int FindPart(const std::string& name) const
    {
        for (size_t i = 0; i < m_Parts.size(); ++i)
            if (m_Parts[i].m_Name == name)
                return int(i);
        return -1;
    }
    int FindPose(const std::string& name) const
    {
        for (size_t i = 0; i < m_Poses.size(); ++i)
            if (m_Poses[i].m_Name == name)
                return int(i);
        return -1;
    }
};
