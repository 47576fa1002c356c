/*
 * Keeps a shared sound resource in step with a time segment. Render does the continuous work: it
 * starts the sound inside the segment, stops it outside, sets the volume and passes the analysis
 * to the run-time node. OnEvent handles the jumps between frames, such as seeks, pauses and time
 * loops. Both go by the owner recorded on the sound, which Render sets when it starts playback, so
 * that nodes sharing one resource do not disturb each other. Timeline values are hundredths of a
 * second, while sound positions and the time offset are seconds.
 */
#include "fxbase/effect/PlaySoundA.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LayerVisibleEvent.h"
#include "fxbase/application/Sound.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/PropertyChoices.h"

#include <algorithm>

namespace Tessarine::FXBase {

PlaySoundA::PlaySoundA()
{
    AddResourceProperty("Attributes", "Sound", "0", &m_soundResource);
    AddFloatProperty("Attributes", "Volume Control", "1", &m_volumeControl);
    AddIntProperty("Attributes", "Looping", "0", &m_looping);
    AddFloatProperty("Attributes", "Time Offset", "0.0", &m_timeOffset);
    // Bound to no member; DescribeProperty answers for it with the waveform widget.
    AddIntProperty("Attributes", "Waveform", "0", nullptr);
}

Sound* PlaySoundA::GetSound() const
{
    // An unset resource, or one of another type, yields null here, so callers must test the
    // result.
    auto* resource = dynamic_cast<SoundResource*>(m_soundResource);
    return resource ? resource->GetSound() : nullptr;
}

double PlaySoundA::ComputeStartOffset() const
{
    int32_t start = m_time.GetStart();
    // The node's start is local to its layer and is converted to document time first; without a
    // layer it is used as it stands.
    if (m_layer) start = m_layer->GetTime().LocalToGlobal(start, 0, nullptr);
    // With an offset of 2 seconds and a start of 500 this gives 200 - 500 = -300. Adding document
    // time 800 gives 500, which is 5 seconds into the sound.
    return double(m_timeOffset) * 100.0 - double(start);
}

bool PlaySoundA::MayDrive(const Sound* sound) const
{
    // Reads the sound without a null test, so callers check the pointer first.
    return sound->GetOwner() == this || sound->GetOwner() == nullptr;
}

bool PlaySoundA::IsLayerVisible() const
{
    return !m_layer || m_layer->GetVisible();
}

void PlaySoundA::SeekTo(Sound* sound, double eventTime) const
{
    // With an offset of 2 and an event time of 300 the sound moves to 5 seconds; with an offset of
    // -2 it moves to 3.
    sound->SetPosition(float(std::max(double(m_timeOffset), 0.0) + eventTime / 100.0));
}

void PlaySoundA::ApplyProperties(RuntimeNode* /*node*/)
{
    BindEnvelope("Attributes", "Volume Control", 0, &m_runtime.m_volumeControl);
    // Evaluates at once so that the volume Render reads through GetValue reflects the new binding.
    m_runtime.m_volumeControl.Evaluate(0.0f);
}

int PlaySoundA::OnPropertyChanged(Property* property)
{
    const int result = Node::OnPropertyChanged(property);
    ApplyProperties(GetSceneNode());
    // The time offset may be what changed, so the sound's start offset is computed again after the
    // property has been handled.
    if (Sound* sound = GetSound()) sound->SetStartOffset(ComputeStartOffset());
    return result;
}

bool PlaySoundA::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Looping")) {
        if (request.m_code == PropertyRequest::REQUEST_ANIMATABLE) {
            request.m_animatable = false;
            return true;
        }
        if (PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX)) return true;
    }
    if (PropertyChoices::IsFor(request, "Waveform")) {
        if (request.m_code == PropertyRequest::REQUEST_FLAG15) {
            request.m_flag15 = false;
            return true;
        }
        if (PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_WAVEFORM)) return true;
    }
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_RESOURCE_TYPES, "Sound")) {
        request.m_allowedResourceTypes.push_back(kSoundResourceClassId);
        return true;
    }
    return Effect::DescribeProperty(request);
}

void PlaySoundA::Render(FrameRenderInfo& info)
{
    WriteTimeBar();
    Sound* sound = GetSound();
    if (sound) sound->SetStartOffset(ComputeStartOffset());
    Core::AudioAnalysisBuffer* analysis = nullptr;
    if (sound && !info.m_prepareOnly) {
        analysis = sound->GetAnalysis();
        const double t = info.m_localTime2;
        const double start = m_time.GetStart();
        // Seconds into the sound at this frame: with a start of 500, an offset of 2 and a time of
        // 800, it is 3 + 2 = 5.
        const double position = (t - start) / 100.0 + double(m_timeOffset);
        // The end is exclusive, so at exactly the end time the node counts as outside and stops
        // the sound.
        const bool inside = start <= t && t < double(m_time.GetEnd()) && m_time.Contains(t);
        if (inside && MayDrive(sound)) {
            if (!sound->IsPlaying() && info.m_clockRunning) {
                if (!m_visible) {
                    sound->Stop();
                } else if (IsLayerVisible()) {
                    // A negative offset delays the start. With an offset of -2 and a start of 500,
                    // the position at 600 is -1 and nothing plays; at 700 it reaches 0 and
                    // playback begins.
                    if (position >= 0.0) {
                        sound->Play();
                        // Taking ownership makes MayDrive false for other nodes on the same
                        // resource and lets this node's event handling act on the sound.
                        sound->SetOwner(this);
                        sound->SetPosition(float(position));
                    }
                    sound->SetStartOffset(ComputeStartOffset());
                } else {
                    sound->Stop();
                }
            } else if (!m_visible || !IsLayerVisible()) {
                sound->Stop();
            }
            sound->SetVolume(m_runtime.m_volumeControl.GetValue());
        } else if (!inside && MayDrive(sound)) {
            sound->Stop();
        }
    }
    // Written every frame, so a missing sound or a prepare-only pass clears the analysis instead
    // of leaving an old pointer.
    m_runtime.m_sound = analysis;
    Effect::Render(info);
}

void PlaySoundA::OnEvent(Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // A looping soundtrack of an unsaved project is left alone.
    if (Document* document = Document::GetCurrentDocument())
        if (document->GetSettings().m_loopMusic && document->GetFileName().empty()) return;
    Sound* sound = GetSound();
    const bool owned = sound && sound->GetOwner() == this;
    switch (event.GetType()) {
    case EVENT_TIME:
        if (owned && m_visible) SeekTo(sound, event.GetTime());
        break;
    case EVENT_STATE:
        if (owned && static_cast<const StateEvent&>(event).GetState() == StateEvent::STATE_PAUSED) sound->Stop();
        break;
    case EVENT_OUTOFRANGE:
    case EVENT_STOP:
        if (owned && sound->IsPlaying()) sound->Stop();
        break;
    case EVENT_TIMELOOPED:
        // With looping on, the sound runs on across the timeline's loop; otherwise it is moved
        // back along with the time.
        if (owned && m_visible && m_looping == 0) SeekTo(sound, event.GetTime());
        break;
    case EVENT_LAYERVISIBLE:
        // Also stops a sound that has no owner, unlike the cases above, which require this node to
        // own it. The null test must stay ahead of MayDrive.
        if (sound && !static_cast<const LayerVisibleEvent&>(event).GetVisible() && MayDrive(sound) &&
            sound->IsPlaying())
            sound->Stop();
        break;
    default:
        break;
    }
    Node::OnEvent(event);
}

} // namespace Tessarine::FXBase
