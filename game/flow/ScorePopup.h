#pragma once
#include "core/math/Vector3.h"

#include <string>
#include <vector>

class CNode;

// The floating "p25" that rises where points were awarded: one sprite per character (textures "bon_p",
// "bon_0" … "bon_9"), revealed one after another, with the score type's effect and the flight of the
// points to the panel. Bonus-level food (type 8) flies to the beams counter instead and shows no number.
class CScorePopup
{
public:
    static constexpr int BonusFoodType = 8;
    static constexpr short Layer = 130;
    static constexpr float GlyphGap = 0.022f;
    static constexpr float GlyphReveal = 0.15f; // seconds between characters
    // Layout sizes are design units; on our 13-unit-deep play plane they would be 10-15 px high, so the
    // sprites are drawn this much larger (digits about 30 px at 768 lines).
    static constexpr float Magnify = 2.6f;
    // Each glyph pops in: scaled from 1 - Pop up to 1 + Pop, back, and a smaller second bounce.
    static constexpr float Pop = 0.3f;

    struct SGlyph
    {
        std::string m_Texture;
        float m_X = 0.0f; // centre, relative to the popup's centre
        float m_Width = 0.0f;
        float m_Height = 0.0f;
    };
    // The glyphs of "p<points>" at `scale`, centred on 0.
    static std::vector<SGlyph> Layout(int points, float scale);
    // Size of a popup of that type (plain merges are a little smaller).
    static float ScaleFor(int type) { return type == 0 ? 1.1f : 1.25f; }
    // The effect template shown with a type, or null; and how far below the award it sits.
    static const char* EffectTemplate(int type);
    static float EffectDrop(int type);
    // Types whose popups queue up behind each other when they come at once.
    static bool IsDelayed(int type) { return type >= 1 && type <= 3; }
    // "bonus1" … "bonus4" in turn, from a random start among the first three.
    static std::string NextBonusSound();
    // Where the points fly when the panel's counters cannot be found on screen: the bonus counter,
    // which sits differently on wide screens, and the beams counter.
    static Vector3 BonusCounterTarget(bool wideScreen);
    static Vector3 BeamsCounterTarget() { return Vector3(-4.68f, 1.9f, 0.0f); }
    // The play-plane points under the panel's counters, where the magic dust lands.
    struct STargets
    {
        Vector3 m_Bonus;
        Vector3 m_Beams;
    };

    // The action lines of the popup's own queue (popup handle `self`, effect handle `effect` or 0).
    static std::vector<std::string> PopupLines(int points, int type, float delay, unsigned self, unsigned effect,
                                               unsigned extraEffect);
    // The lines of the points' flight to the panel (types other than 0 and 8).
    static std::vector<std::string> DustLines(int points, float delay, const Vector3& from, const Vector3& to, int kind);
    // The flight of bonus-level food to the beams counter at `to`.
    static std::vector<std::string> BeamLines(int points, const Vector3& from, const Vector3& to, int kind);

    // The hidden glyph sprites of "p<points>" under a new node at the origin (not yet in the world).
    static CNode* MakeNumber(int points, float scale, unsigned short renderPasses);

    // The lines that show glyph `handle` after `wait` seconds with its pop.
    static std::vector<std::string> RevealLines(unsigned handle, float wait);
    // Characters appear one by one from `delay` on.
    static void RevealGlyphs(CNode* popup, float delay);

    // Builds the popup under `parent` at `position` (its glyphs in `renderPasses`) with its effects and
    // queues, the points flying to `targets`; returns the popup node, or null for type 8 (only the
    // flight is queued).
    static CNode* Spawn(int points, const Vector3& position, int type, float delay, CNode* parent,
                        unsigned short renderPasses, const STargets& targets);
};
