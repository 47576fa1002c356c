/*
 * Turns the spectrum of a sound into band levels and draws them as a 2D or volume pattern. Render
 * and ProcessFrame first call UpdateBands, which samples the sound in small time steps, runs the
 * levels through the follower, writes them to the band texture and updates the history; the base
 * then carries on with its own work, and the emits bind both textures. The follower's state
 * carries over from frame to frame until ResetTime clears it together with the history. The
 * preview curve runs the same sampling and follower on a state of its own, so it does not disturb
 * the live levels.
 */
#include "fwd/generators/FFTTextureGeneratorNode.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/SpectrumBlock.h"
#include "fwd/generators/LevelTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/AudioNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fFTTextureParametersListed =
        Scenegraph::ListParameterTable("FFTTextureGeneratorNode", kFFTTextureParameters);

const char* const kSource = "Generators\\FFTTextureGeneratorNode";

BaseShader* g_fftTextureEffect = nullptr;

} // namespace

FFTTextureGeneratorNode::FFTTextureGeneratorNode()
{
    m_sound.AddAcceptedType(Scenegraph::AudioNode::kPrime);
    Scenegraph::DeclareParameters(*this, kFFTTextureParameters);
}

FFTTextureGeneratorNode::~FFTTextureGeneratorNode()
{
    m_history.Reset();
    if (m_bandTexture) m_bandTexture->Release();
    m_bandTexture = nullptr;
    // Cleared before the release below, because the base destructor still has this pointer.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_fftTextureEffect);
}

BaseShader* FFTTextureGeneratorNode::GetClassEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_fftTextureEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

int32_t FFTTextureGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The sound input goes in ahead of the base's inputs, and the 1 in the result stands for it.
    out.PushBack(&m_sound);
    return 1 + BaseGeneratorNode::GetNodeInputs(out);
}

void FFTTextureGeneratorNode::SetBandWeights(const float* values, int32_t count)
{
    if (!values) return;
    // A short array changes just the leading bands and leaves the other weights as they were;
    // values beyond kBands are ignored.
    for (int32_t i = 0; i < std::min(count, kBands); ++i) m_bandWeights[i] = values[i];
}

LevelFollowerSettings FFTTextureGeneratorNode::GetFollowerSettings() const
{
    LevelFollowerSettings s = ReadFollowerEnvelopes();
    s.offset = m_offset.GetValue();
    s.changeThreshold = m_changeThreshold.GetValue();
    return s;
}

void FFTTextureGeneratorNode::ResetTime()
{
    BaseGeneratorNode::ResetTime();
    m_bands.Reset();
    m_history.Reset();
}

// A linked audio node takes precedence over the buffer and start set on this generator. Its start
// time applies as soon as it is linked, while its analysis replaces the buffer only when the node
// has a sound.
const Core::AudioAnalysisBuffer* FFTTextureGeneratorNode::GetSoundSource(int32_t& start) const
{
    const Core::AudioAnalysisBuffer* buffer = m_soundBuffer;
    start = m_soundStart;
    if (m_sound.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* node = m_sound.GetNode(0); node && node->IsKindOf(Scenegraph::AudioNode::kTypeId)) {
            auto* audio = static_cast<Scenegraph::AudioNode*>(node);
            start = audio->m_startTime;
            // The sound node hands its sound's analysis through m_sound.
            if (audio->m_sound) buffer = static_cast<const Core::AudioAnalysisBuffer*>(audio->m_sound);
        }
    return buffer;
}

void FFTTextureGeneratorNode::SampleBands(const Core::AudioAnalysisBuffer* buffer, int32_t start, float out[kBands],
                                          double time) const
{
    // Cleared first, so each early return below leaves silence rather than old values.
    std::fill(out, out + kBands, 0.0f);
    if (!buffer) return;
    // Times are in hundredths of a second: a time of 250 with a start of 100 reads the sound 1.5
    // seconds in.
    const double x = time - double(start);
    int64_t frame = 0;
    // Times before the start, NaN and times beyond any track read nothing.
    if (!(x >= 0.0) || !buffer->HasData() || !SpectrumBlockAt(x, buffer->GetSampleRate(), frame)) return;
    const uint32_t mask = SpectrumChannelMask(m_channel);
    buffer->GetSmoothedBands(out, 2, 0.2f, 0, int32_t(frame), mask, m_bandWeights);
    // Only the upper end is limited, since band weights can lift a level above 1.
    for (int32_t i = 0; i < kBands; ++i) out[i] = std::min(out[i], 1.0f);
}

void FFTTextureGeneratorNode::StepBands(float dt, FFTBandState& state, const float raw[kBands]) const
{
    LevelFollower::Step(GetFollowerSettings(), dt, state, raw);
}

void FFTTextureGeneratorNode::UpdateBands(RenderContext* context)
{
    // The history update below needs a shader, and this runs before an emit has had the chance to
    // select one.
    if (!m_currentShader) m_currentShader = GetClassEffect();
    if (!m_bandTexture) {
        const float zeros[kBands] = {};
        m_bandTexture = LevelTexture::Create(kBands, 1, zeros, kSource, "Create", "band texture");
    }
    if (!context) return;

    int32_t start = 0;
    const Core::AudioAnalysisBuffer* buffer = GetSoundSource(start);
    const float dt = context->m_deltaTime;
    const int32_t steps = LevelFollower::StepCount(dt);
    const LevelFollowerSettings settings = GetFollowerSettings();
    // The envelope is in seconds and the sound clock in hundredths, so an offset of 0.5 reads 50
    // units further on.
    const double timeOffset = double(m_timeOffset.GetValue()) * 100.0;
    float raw[kBands];
    float t = 0.0f;
    // The frame is cut into steps of fixed length, each with its own sample of the sound, so the
    // follower's response depends less on the frame rate.
    for (int32_t i = 0; i < steps; ++i, t += LevelFollower::kStep) {
        SampleBands(buffer, start, raw, (double(context->m_time2) + double(t)) * 100.0 + timeOffset);
        LevelFollower::Step(settings, LevelFollower::kStep, m_bands, raw);
    }

    // Written after the last step, so the texture holds the newest levels before the history
    // update, whose callback binds it through SetParameters.
    if (m_bandTexture) LevelTexture::Write(*m_bandTexture, m_bands.output, kBands, 1);
    m_history.Update(context, m_currentShader, dt, m_decay.GetValue(), [&] { SetParameters(context); });
}

// Fills one value per sample, the sum of all band outputs, over the range from start to end. The
// pre-roll samples run before start and are not stored; they let the follower settle so that the
// curve does not begin from an empty state. With start 0, end 1000, 100 samples and a pre-roll of
// 20, each step is 10 units (0.1 seconds), the loop begins at -200 and runs 120 times, and 100
// values come out.
void FFTTextureGeneratorNode::ComputePreviewCurve(float& peak, std::vector<float>& values, double start, double end,
                                                  int32_t samples, int32_t preRoll) const
{
    values.clear();
    peak = 0.0f;
    if (samples <= 0 || preRoll < 0) return;
    int32_t soundStart = 0;
    const Core::AudioAnalysisBuffer* buffer = GetSoundSource(soundStart);
    const double step = (end - start) / double(samples);
    const double first = start - double(preRoll) * step;
    const double timeOffset = double(m_timeOffset.GetValue()) * 100.0;
    const LevelFollowerSettings settings = GetFollowerSettings();
    FFTBandState state;
    float raw[kBands];
    const double span = step * 0.01;
    for (int32_t i = 0; i < samples + preRoll; ++i) {
        const double h = first + double(i) * step;
        // A span of at most a second of steps per sample.
        int32_t count = 0;
        for (double m = 0.0; m < span && count < LevelFollower::kMaxStepsPerFrame; ++count) {
            // The last step is shortened to what is left of the span, so the steps of one sample
            // do not run into the next.
            const double dt = std::min(span - m, double(LevelFollower::kStep));
            SampleBands(buffer, soundStart, raw, timeOffset + h + m * 100.0);
            LevelFollower::Step(settings, float(dt), state, raw);
            m += dt;
        }
        if (i < preRoll) continue;
        float sum = 0.0f;
        for (float v : state.output) sum += v;
        values.push_back(sum);
    }
    // This is the follower's own peak after the last step, not the largest of the stored sums.
    peak = state.peak;
}

void FFTTextureGeneratorNode::SetParameters(RenderContext* context)
{
    BaseShader* shader = m_currentShader;
    // UpdateBands can get here through the history callback without an effect, as when there is no
    // device.
    if (!shader) return;
    SetCommonParameters(context, shader);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("CLEARCOLOUR")) p->SetFloat4(m_baseColour);
    FeedParameters(shader, *this, kFFTTextureParameters);
    shader->SetTexture("BANDTEXTURE", m_bandTexture);
    shader->SetTexture("HISTORYTEXTURE", m_history.GetTexture());
    // Mode 1 uses the generator's own clock; the other modes use the context's time, or 0 without
    // a context.
    const float now = m_timeMode == 1 ? float(m_generationTime) : (context ? context->m_time : 0.0f);
    shader->SetFloat("GENERATIONTIME", now);
}

void FFTTextureGeneratorNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The levels must be current before the base goes on, because the emits bind the band and
    // history textures as they find them.
    UpdateBands(static_cast<RenderContext*>(context));
    BaseGeneratorNode::Render(context, manager);
}

void FFTTextureGeneratorNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    UpdateBands(static_cast<RenderContext*>(context));
    BaseGeneratorNode::ProcessFrame(context, manager);
}

void FFTTextureGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateFFT2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitFFT2D")) return;
    SetParameters(context);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void FFTTextureGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateFFT3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitFFT3D")) return;
    SetParameters(context);
    if (slot && *slot) {
        const auto& desc = (*slot)->GetDesc();
        // The effect gets the size of one grid cell as a fraction of the volume, so 128 slices
        // give 1/128; the lower limit of 1 prevents a division by zero.
        const float inverse[3] = {1.0f / float(std::max(desc.Width, 1u)), 1.0f / float(std::max(desc.Height, 1u)),
                                  1.0f / float(std::max(desc.Depth, 1u))};
        if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    }
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
