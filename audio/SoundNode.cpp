/*
 * Drives a scene sound node. Setup is the one rebuild point: it runs on play, on a state change
 * and after any property edit, and it always releases the dedicated sound first. A looped node
 * holds one CSound from the audio system and ticks only when that sound must follow the transform.
 * An interval node holds no sound; OnTick fires pooled one-shot samples each time game time passes
 * m_NextSampleTime. Pause and Resume record m_SoundPaused, so a rebuild during a pause leaves the
 * new loop silent.
 */
#include "audio/SoundNode.h"

#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "core/RandomGenerator.h"
#include "core/STLString.h"
#include "reflection/PropertyBuilder.h"
#include "render/Renderer.h"
#include "scene/Game.h"
#include "scene/Transform.h"

#include <cstdlib>

VESK_IMPLEMENT_CLASS(CSoundNode, 0)

namespace
{
// Uniform in [0, 1).
float UnitRandom()
{
    if (GRand)
        return float(double(GRand->RandomInt()) / 4294967296.0);
    // RAND_MAX + 1 is taken in double, so it cannot overflow when RAND_MAX is INT_MAX, and the
    // result stays below 1.
    return float(double(std::rand()) / (double(RAND_MAX) + 1.0));
}

float GameTime()
{
    // With no game the clock reads 0, so samples are still scheduled but time never reaches them.
    return GGame ? GGame->m_GameTime : 0.0f;
}
} // namespace

CSoundNode::CSoundNode() = default;

void CSoundNode::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    VESK_PROPERTY(builder, State, P::PF_Editable);
    VESK_PROPERTY(builder, Sample, P::PF_Editable);
    VESK_PROPERTY(builder, Volume, P::PF_Editable);
    VESK_PROPERTY(builder, Looped, P::PF_Editable);
    VESK_PROPERTY(builder, Interval, P::PF_Editable);
    VESK_PROPERTY(builder, FallOff, P::PF_Editable);
}

void CSoundNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    Setup();
}

void CSoundNode::OnPlay()
{
    Setup();
}

void CSoundNode::OnChangeState(char state)
{
    CNode::OnChangeState(state);
    m_State = state;
    Setup();
}

void CSoundNode::Setup()
{
    // Releasing first means switching from looped to interval never leaves an old loop playing.
    if (m_Sound && GAudio)
        GAudio->ReleaseSound(m_Sound);
    m_Sound = nullptr;

    if (m_State == 0)
    {
        SetTickable(false);
        return;
    }
    if (!m_Looped)
    {
        SetTickable(true);
        ScheduleNextSample();
        return;
    }
    m_Sound = GAudio ? GAudio->CreateSound(m_Sample.c_str()) : nullptr;
    // With a missing sample or no audio system, the node stays silent and unticked until the next
    // Setup.
    if (!m_Sound)
    {
        SetTickable(false);
        return;
    }
    m_Sound->SetLooping(true);
    // Volume is a percentage: 100 gives gain 1.0 and 50 gives 0.5.
    m_Sound->SetGain(float(m_Volume) / 100.0f);
    // A positional loop follows the node every tick; a plain one needs no ticks.
    const bool positional = HasFallOff() && m_Transform;
    if (positional)
        m_Sound->MakePositional(SoundPosition(), m_FallOff.Min, m_FallOff.Max);
    SetTickable(positional);
    // m_SoundPaused outlives Setup, so a property edit made during a pause builds the loop without
    // starting it; Resume starts it.
    if (!m_SoundPaused)
        m_Sound->Play();
}

void CSoundNode::ScheduleNextSample()
{
    // Example: Interval {2, 4} at game time 10 with a draw of 0.25 gives 10 + 2 + 2 * 0.25 = 12.5.
    m_NextSampleTime = GameTime() + m_Interval.Min + (m_Interval.Max - m_Interval.Min) * UnitRandom();
}

Vector3 CSoundNode::SoundPosition() const
{
    return m_Transform ? m_Transform->GetWorldPosition() : Vector3();
}

std::string CSoundNode::PickSample() const
{
    // A single name is returned without splitting; "a,b" draws one of two names.
    if (m_Sample.find(',') == std::string::npos)
        return m_Sample;
    std::vector<std::string> names = STLString::split(m_Sample, ",");
    if (names.empty())
        return std::string();
    int index = GRand ? GRand->RandomRangeInt(0, int(names.size()) - 1) : std::rand() % int(names.size());
    // Should the drawn index fall outside the list, the first name is used.
    if (index < 0 || index >= int(names.size()))
        index = 0;
    return names[size_t(index)];
}

void CSoundNode::OnTick(float)
{
    // Sounds follow play, not editing.
    if (!GGame || !GGame->m_Playing || !GAudio || m_State == 0)
        return;
    if (m_Looped)
    {
        if (m_Sound)
            m_Sound->SetPosition(SoundPosition());
        return;
    }
    // The next time is counted from now, not from the time that was missed, so a long frame plays
    // at most one sample.
    if (GameTime() < m_NextSampleTime)
        return;
    const std::string sample = PickSample();
    const float gain = float(m_Volume) / 100.0f;
    // A positional one-shot is placed where the node is when it fires and does not follow the node
    // afterwards.
    if (HasFallOff())
        GAudio->PlaySample3DWithRange(sample.c_str(), SoundPosition(), gain, m_FallOff.Min, m_FallOff.Max);
    else
        GAudio->PlaySampleWithVol(sample.c_str(), gain);
    ScheduleNextSample();
}

void CSoundNode::Pause()
{
    m_SoundPaused = true;
    // Only the dedicated loop is paused; pooled interval samples are left alone.
    if (m_Sound)
        m_Sound->Pause();
}

void CSoundNode::Resume()
{
    m_SoundPaused = false;
    if (m_Sound)
        m_Sound->Play();
}

void CSoundNode::OnEditModifiedTransform(CNode*, unsigned char, void*)
{
    if (m_Sound && m_Looped)
        m_Sound->SetPosition(SoundPosition());
}

void CSoundNode::GenerateEditorRenderFragments()
{
    if (!HasFallOff() || !m_Transform || !HasFlag(NF_Selected) || !GRenderer)
        return;
    const Vector3 centre = m_Transform->GetWorldPosition();
    GRenderer->AddCircle(RPASS_MAIN_3D, centre, m_FallOff.Min, Color(0.0f, 1.0f, 0.0f, 0.1f), false, 20);
    GRenderer->AddCircle(RPASS_MAIN_3D, centre, m_FallOff.Max, Color(1.0f, 0.0f, 0.0f, 0.1f), false, 20);
}

void CSoundNode::OnRelease()
{
    // The sound goes back to the audio system before the base release runs.
    if (m_Sound && GAudio)
        GAudio->ReleaseSound(m_Sound);
    m_Sound = nullptr;
    CNode::OnRelease();
}
