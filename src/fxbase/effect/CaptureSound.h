#pragma once
// "Capture Sound": hands the analysis of an audio input to its run-time
// audio node every frame, so that audio-reactive modifiers can follow a
// live sound. The keys "A"/"S" lower and raise the capture gain, "Q"/"W" a
// second level, each within 0 to 20.
//
// Capture inputs come from the sound device; where the platform's device
// offers none, the node hands no analysis on.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/devices/AudioNode.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class CaptureSound : public BuiltInNode<Scenegraph::AudioNode> {
public:
    static constexpr int32_t kMaxListedChannels = 32;
    static constexpr float kMaxLevel = 20.0f;
    static constexpr float kLevelStep = 0.1f;

    CaptureSound();

    bool IsSoundNode() const override { return true; }
    bool Activate() override { return true; }
    void Render(FrameRenderInfo& info) override;
    void PostRender(FrameRenderInfo& /*info*/) override {}
    void OnEvent(Event& event) override;
    // The members are refreshed by the per-frame update.
    int OnPropertyChanged(Property* /*property*/) override { return 0; }
    bool DescribeProperty(PropertyRequest& request) override;

    // The "Input Channel" list: "<Default>" (-1), then "Channel 1" to
    // "Channel 32", each followed by ": " and the input's name where the
    // device has that input. Without a sound device only "<Default>".
    static void ListInputChannels(PropertyRequest& request, bool haveDevice,
                                  const std::vector<std::string>& inputNames);

    int m_inputChannel = 0;
    int m_volume = 255;
    // The capture gain and a second level, moved by the keyboard.
    float m_levels[2] = {1.0f, 0.3f};
};

} // namespace Tessarine::FXBase
