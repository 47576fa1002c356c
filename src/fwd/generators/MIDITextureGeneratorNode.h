#pragma once
// The MIDI keyboard generator ("MIDI Keyboard Texture"): the 128 note
// levels of one channel of one MIDI input device (from the MIDI handler's
// note table) run through the level follower every frame, go into a
// one-row note texture and advance the level history, which its emits draw
// as the sound spectrum generator draws its own (the history reads the
// first 16 notes). It shares that generator's effect.

#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/generators/LevelFollowerEnvelopes.h"
#include "fwd/generators/LevelHistory.h"

namespace Tessarine::Fwd {

class MIDITextureGeneratorNode : public Scenegraph::WithParameters<MIDITextureGeneratorNode, BaseGeneratorNode>,
                                 public LevelFollowerEnvelopes {
public:
    static constexpr const char* kEffectName = "FFTTextureGeneratorShader.fx";
    static constexpr int32_t kNotes = 128;
    // Device indices above this (the document's "<Default>", 65535) select
    // the first device.
    static constexpr int32_t kMaxDeviceIndex = 256;

    MIDITextureGeneratorNode();
    ~MIDITextureGeneratorNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ResetTime() override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    // Reads the note levels, runs the frame's follower steps, uploads the
    // outputs and advances the history.
    void UpdateNotes(RenderContext* context);
    // The 128 levels of the selected device and channel: 0 without a MIDI
    // handler, for a device the handler lacks or a channel outside 0-15.
    void ReadLevels(float levels[kNotes]);
    void StepNotes(float dt, MIDINoteState& state, const float levels[kNotes]) const;
    LevelFollowerSettings GetFollowerSettings() const;

    const MIDINoteState& GetNoteState() const { return m_notes; }
    D3D11::Texture* GetNoteTexture() const { return m_noteTexture; }
    const LevelHistory& GetHistory() const { return m_history; }

    Scenegraph::Envelope m_offset, m_falloffRange;
    int32_t m_channel = 0;
    int32_t m_device = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    BaseShader* m_effect = nullptr; // one reference on the class effect
    D3D11::Texture* m_noteTexture = nullptr;
    MIDINoteState m_notes;
    LevelHistory m_history;
};

using MIDITextureParameter = Scenegraph::Parameter<MIDITextureGeneratorNode>;
inline constexpr MIDITextureParameter kMIDITextureParameters[] = {
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_scale),
        {&MIDITextureGeneratorNode::m_offset, "Offset"},
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_attack),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_decay),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_smoothness),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_minValue),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_maxValue),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_maxClamp),
        Scenegraph::Listed<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_spikiness),
        MIDITextureParameter{&MIDITextureGeneratorNode::m_falloffRange, "Falloff Range", "0.3"}
                .Feeds("FALLOFFRANGE")
                .Shaped(&FalloffFraction),
        Scenegraph::Inherited<MIDITextureGeneratorNode>(&MIDITextureGeneratorNode::m_blendAmount, "BLENDAMOUNT")
                .Range(0, 1),
};
constexpr const auto& ParametersOf(const MIDITextureGeneratorNode*) { return kMIDITextureParameters; }

} // namespace Tessarine::Fwd
