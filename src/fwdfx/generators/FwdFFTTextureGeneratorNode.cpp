/*
 * Feeds a sound's spectrum settings and analysis to the run-time texture generator. The
 * constructor registers two row tables with the band gains between them, and ApplyProperties
 * pushes them in that same order. Each Update then looks up the sound and stores its analysis and
 * start in the embedded node, while OnEvent resets that node's time when the history has to go.
 * Property requests about the band gains, the waveform and the preview curve are answered here
 * before the base is asked.
 */
#include "fwdfx/generators/FwdFFTTextureGeneratorNode.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/base/SoundSource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cmath>

namespace Tessarine::FwdFX {

namespace {

using FFTTextureRequest = FXBase::PropertyRequest;
constexpr const char* kAttributes = "Attributes";
constexpr const char* kBandEQ = "Band EQ";
constexpr const char* kWaveform = "Waveform";
using FFTRow = FXBase::PropertyRow<Fwd::FFTTextureGeneratorNode, FwdFFTTextureGeneratorNode>;

} // namespace

FwdFFTTextureGeneratorNode::FwdFFTTextureGeneratorNode()
{
    using N = Fwd::FFTTextureGeneratorNode;
    using T = FwdFFTTextureGeneratorNode;
    using F = FollowerSetting;
    // Built once, on the first construction, and shared by all instances, which works because the
    // rows hold member pointers and not addresses within one object. The table sits inside the
    // constructor because m_soundResource is private and could not be named at namespace scope.
    static const FFTRow kSource[] = {
            FFTRow{kAttributes, "Sound", "0"}.Keeps(&T::m_soundResource).Accepts(kSoundResourceTypes),
            FFTRow{kAttributes, "Looping", "1"}.Copies(&N::m_looping).Widget(FFTTextureRequest::WIDGET_CHECKBOX),
            FFTRow{kAttributes, "Channel", "0"}.Copies(&N::m_channel).NumberedChoices(kSoundChannels),
    };
    static const FFTRow kFollower[] = {
            FFTRow::Of(kAttributes, Fwd::kFFTTextureParameters, &N::m_timeOffset),
            FFTRow::Of(kAttributes, Fwd::kFFTTextureParameters, &N::m_changeThreshold),
            FollowerRow<N, T>(F::kAttack, "0.5"),
            FollowerRow<N, T>(F::kDecay, "0.5"),
            FollowerRow<N, T>(F::kMinValue, "0"),
            FollowerRow<N, T>(F::kMaxValue, "1"),
            FollowerRow<N, T>(F::kMaxClamp, "100"),
            FollowerRow<N, T>(F::kSpikiness, "1.0"),
            FollowerRow<N, T>(F::kScale, "1"),
            FFTRow::Of(kAttributes, Fwd::kFFTTextureParameters, &N::m_offset),
            FollowerRow<N, T>(F::kSmoothness, "0"),
            FFTRow::Of(kAttributes, Fwd::kFFTTextureParameters, &N::m_falloffRange),
            FFTRow{kAttributes, kWaveform, "0"}.Kind(FXBase::kRowInt).Widget(FFTTextureRequest::WIDGET_WAVEFORM),
    };
    m_source = &FXBase::AddPropertyRows(*this, kSource);
    // Sixteen channels, more than a row keeps.
    AddFloatProperty(kAttributes, kBandEQ, "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1", m_bandEQ);
    m_follower = &FXBase::AddPropertyRows(*this, kFollower);
    // Has to follow the kFollower rows, the first of which declares the time offset.
    LetTimeOffsetStartEarly(*this);
}

void FwdFFTTextureGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::FFTTextureGeneratorNode* typed =
            dynamic_cast<Fwd::FFTTextureGeneratorNode*>(Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target)));
    // A target that is null or of another type makes the cast give null, and the values then go to
    // the node's own generator.
    Fwd::FFTTextureGeneratorNode& node = typed ? *typed : m_node;
    m_source->ApplyTo(*this, node);
    node.SetBandWeights(m_bandEQ, 16);
    m_follower->ApplyTo(*this, node);
}

const Core::AudioAnalysisBuffer* FwdFFTTextureGeneratorNode::FindSoundSource(int32_t& start) const
{
    return FwdFX::FindSoundSource(*this, m_soundResource, start);
}

void FwdFFTTextureGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseGeneratorNode::Update(context);
    // The call fills m_soundStart through its reference parameter, so buffer and start come from
    // the same lookup. With no sound to follow the buffer becomes null.
    m_node.m_soundBuffer = FindSoundSource(m_node.m_soundStart);
}

void FwdFFTTextureGeneratorNode::OnEvent(FXBase::Event& event)
{
    // Brings the properties to their values at time 0 before the reset and before the base handles
    // the event.
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ResetTime();
    FwdBaseGeneratorNode::OnEvent(event);
}

bool FwdFFTTextureGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Both properties hold values that cannot be keyframed, so the two requests below are refused
    // for them alone; other codes carry on down the chain.
    const bool bandsOrWaveform =
            FXBase::PropertyChoices::IsFor(request, kBandEQ) || FXBase::PropertyChoices::IsFor(request, kWaveform);
    if (bandsOrWaveform && request.m_code == FFTTextureRequest::REQUEST_ANIMATABLE) {
        request.m_animatable = false;
        return true;
    }
    if (bandsOrWaveform && request.m_code == FFTTextureRequest::REQUEST_FLAG15) {
        request.m_flag15 = false;
        return true;
    }
    // No property name is tested, so a samples request for any property of this node gets the
    // follower's preview curve, with the curve's peak as the upper end of the range.
    if (request.m_code == FFTTextureRequest::REQUEST_SAMPLES) {
        float peak = 0.0f;
        m_node.ComputePreviewCurve(peak, request.m_samples, request.m_sampleStart, request.m_sampleEnd, kPreviewSamples,
                                   kPreviewPreRoll);
        request.m_rangeMax = peak;
        return true;
    }
    if (FXBase::PropertyChoices::Asks(request, FFTTextureRequest::REQUEST_WIDGET_KIND, kBandEQ))
        return FXBase::PropertyChoices::AnswerWidget(request, FFTTextureRequest::WIDGET_EQUALISER);
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
