#pragma once
// Points the web rules award (merges, bounces, feeding). The level flow installs the sink that shows the
// floating number and adds to the level score; without one the award is only counted per type.
#include "core/math/Vector3.h"

#include <functional>

class CNode;

struct SWebScoreAward
{
    int m_Points = 0;
    int m_Type = 0;
    Vector3 m_Position;
    CNode* m_Source = nullptr; // the object the number rises from; may be null
};

using WebScoreSink = std::function<void(const SWebScoreAward&)>;

// Replaces the sink (an empty function removes it).
void SetWebScoreSink(WebScoreSink sink);
void AwardWebPoints(int points, int type, const Vector3& position, CNode* source);
