#pragma once
// "Play Sound": plays a sound resource in step with the timeline. The node
// starts, seeks and stops the resource's sound as its time segment is
// entered, scrubbed and left, sets the volume every frame and hands the
// sound's analysis to its run-time audio node for audio-reactive modifiers.
//
// The sound of a resource is shared by every Play Sound node that names it;
// the node that starts it becomes its owner, and a node drives the sound
// only while it owns it or nobody does.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/devices/AudioNode.h"

namespace Tessarine::FXBase {

class Resource;
class Sound;

class PlaySoundA : public BuiltInNode<Scenegraph::AudioNode> {
public:
    // The class GUID of the sound resource, the only kind "Sound" accepts.
    static constexpr const char* kSoundResourceClassId = "16C5111F-1E64-483f-9D96-159B8041E2E9";

    PlaySoundA();

    bool IsSoundNode() const override { return true; }
    // The values reach the sound and the run-time node through
    // OnPropertyChanged, which the reader calls for every loaded property.
    bool Activate() override { return true; }
    void Render(FrameRenderInfo& info) override;
    void PostRender(FrameRenderInfo& /*info*/) override {}
    void OnEvent(Event& event) override;
    int OnPropertyChanged(Property* property) override;
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    // The sound of the "Sound" resource, or null.
    Sound* GetSound() const;
    // "Time Offset" x 100 minus the node's start in document time
    // (hundredths of a second).
    double ComputeStartOffset() const;

    Resource* m_soundResource = nullptr;
    float m_volumeControl = 1.0f;
    int m_looping = 0;
    float m_timeOffset = 0.0f; // seconds into the sound at the node's start

private:
    // The node may drive the sound: it owns it, or nobody does.
    bool MayDrive(const Sound* sound) const;
    bool IsLayerVisible() const;
    // Seeks to the event time plus the offset (a negative offset counts as 0).
    void SeekTo(Sound* sound, double eventTime) const;
};

} // namespace Tessarine::FXBase
