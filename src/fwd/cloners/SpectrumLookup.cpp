/*
 * Turns a sound's analysis into a small texture of shaped levels. Data moves in three steps that
 * the owner calls in order: ReadRows fills the caller's array, Step or StepFrame runs that array
 * through the level follower into m_state, and Upload copies m_state.output to the texture.
 * m_state carries over between calls, so each result depends on earlier ones until Clear.
 */
#include "fwd/cloners/SpectrumLookup.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/generators/LevelTexture.h"
#include "fwd/generators/SpectrumBlock.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/devices/AudioNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_spectrumLookupParametersListed =
        Scenegraph::ListParameterTable("SpectrumLookup", kSpectrumLookupParameters);

} // namespace

SpectrumLookup::SpectrumLookup() { Scenegraph::DeclareParameters(*this, kSpectrumLookupParameters); }

SpectrumLookup::~SpectrumLookup()
{
    if (m_texture) m_texture->Release();
}

int32_t SpectrumLookup::ListEnvelopes(Scenegraph::EnvelopeList& out)
{
    return Scenegraph::ListParameters(out, *this, kSpectrumLookupParameters);
}

void SpectrumLookup::ShareTracks(SpectrumLookup& other)
{
    Scenegraph::EnvelopeList mine, theirs;
    ListEnvelopes(mine);
    other.ListEnvelopes(theirs);
    // Envelopes are paired by position, which works because both lists come from the same
    // parameter table.
    for (uint32_t i = 0; i < mine.GetCount() && i < theirs.GetCount(); ++i) mine[i]->ShareTrack(theirs[i]);
}

LevelFollowerSettings SpectrumLookup::GetFollowerSettings() const
{
    LevelFollowerSettings s = ReadFollowerEnvelopes();
    s.changeThreshold = m_changeThreshold.GetValue();
    return s;
}

const Core::AudioAnalysisBuffer* SpectrumLookup::ChooseSource(const Core::AudioAnalysisBuffer* fallback,
                                                              const Scenegraph::NodeInput& sound)
{
    if (sound.GetNumLinks() == 0) return fallback;
    Scenegraph::BaseNode* node = sound.GetNode(0);
    // The type check has to come before the static_cast below, which doesn't verify anything
    // itself.
    if (!node || !node->IsKindOf(Scenegraph::AudioNode::kTypeId)) return fallback;
    // An audio node hands its sound's analysis through m_sound.
    const auto* audio = static_cast<Scenegraph::AudioNode*>(node);
    return audio->m_sound ? static_cast<const Core::AudioAnalysisBuffer*>(audio->m_sound) : fallback;
}

void SpectrumLookup::ReadRows(const Core::AudioAnalysisBuffer* buffer, double seconds, int32_t channel,
                              const float weights[kBands], float raw[kValues])
{
    // Zeroed first, so every early return leaves silence and not stale values.
    std::fill(raw, raw + kValues, 0.0f);
    if (!buffer || !buffer->HasData()) return;
    // The lower bound in the test below leaves room for the history: row 31 subtracts 62 from the
    // frame, and 64 are kept free, so the int32_t subtraction can't overflow.
    int64_t frame = 0;
    // NaN and times beyond any track read nothing.
    if (!SpectrumBlockAt(seconds * 100.0, buffer->GetSampleRate(), frame) || frame < INT32_MIN + 2 * kRows) return;
    const uint32_t mask = SpectrumChannelMask(channel);
    // With frame 100, row 5 reads block 90 and writes its 16 bands from raw[80] on.
    for (int32_t row = 0; row < kRows; ++row)
        buffer->GetSmoothedBands(raw + row * kBands, 2, 0.2f, 0, int32_t(frame) - 2 * row, mask, weights);
}

void SpectrumLookup::Step(float dt, const float raw[kValues])
{
    LevelFollower::Step(GetFollowerSettings(), dt, m_state, raw);
}

void SpectrumLookup::StepFrame(float dt, const float raw[kValues])
{
    LevelFollower::StepFrame(GetFollowerSettings(), dt, m_state, raw);
}

void SpectrumLookup::Clear()
{
    // Resets only the follower's state; the texture shows the old levels until the next Upload.
    m_state.Reset();
}

bool SpectrumLookup::Upload()
{
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!m_texture)
        m_texture = LevelTexture::Create(kBands, kRows, m_state.output, "Cloners\\SpectrumLookup", "Upload",
                                         "spectrum lookup texture");
    if (!m_texture) return false;
    // A failed lock leaves the previous contents.
    LevelTexture::Write(*m_texture, m_state.output, kBands, kRows);
    return true;
}

} // namespace Tessarine::Fwd
