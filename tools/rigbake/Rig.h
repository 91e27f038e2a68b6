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
    int m_Line = 0;
};

struct SRigKey
{
    float m_Time = 0.0f; // seconds from the start of the animation
    float m_X = 0.0f, m_Y = 0.0f;
    float m_Rotation = 0.0f; // degrees, clockwise on screen
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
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

struct SRig
{
    std::string m_Atlas;
    int m_AtlasWidth = 0, m_AtlasHeight = 0; // the picture's size in pixels
    float m_Width = 0.0f, m_Height = 0.0f;   // the motion's size, motion units
    int m_Fps = 0;
    float m_WorldScale = 1.0f;
    std::vector<SRigPart> m_Parts; // drawing order: later parts on top
    std::vector<SRigAnimation> m_Animations;

    int FindPart(const std::string& name) const
    {
        for (size_t i = 0; i < m_Parts.size(); ++i)
            if (m_Parts[i].m_Name == name)
                return int(i);
        return -1;
    }
};
