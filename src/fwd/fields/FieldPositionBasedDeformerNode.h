#pragma once
// "Position-Based Deformer": an object deformer that carries an image (or a
// volume) along the flow of fields. It keeps a position map of the working
// size: per texel the texture coordinate of the image it shows, at rest the
// texel's own. Every frame the map is carried back along the velocity of
// each linked field ("Source Field", in link order), pulled back towards
// rest by "Velocity Dampening", and the image is resampled through it (the
// offsets scaled by "Displacement Scale", mixed by "Blend Amount" in 2D).
// The map (two-channel half float in 2D, four-channel half-float volume in
// 3D) is borrowed from the render-target cache and kept from frame to frame;
// it restarts at rest when the node leaves the frame, below 0.05 s of
// context time, on a change of size and on a switch between 2D and 3D.
// "Velocity Scale" and "Brightness" are kept for the document; no pass reads
// them. Render thread only.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/FieldPositionMap.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class FieldPositionBasedDeformerNode
    : public Scenegraph::WithParameters<FieldPositionBasedDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 1847;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "FieldPositionBasedDeformerShader.fx";
    // The largest width or height override.
    static constexpr int32_t kMaxSizeOverride = 8192;

    FieldPositionBasedDeformerNode();
    ~FieldPositionBasedDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Gives both position maps back to the cache.
    void ReleaseFrameResources() override;
    // "Source Field", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext*, const DeformerBuffers&) override {}
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& image) override;
    void Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume) override;

    // A width or height override as stored: [0, kMaxSizeOverride].
    static int32_t ClampSizeOverride(int32_t size);

    Scenegraph::NodeInput m_sourceField{"Source Field", 1000};
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_displacementScale;
    Scenegraph::Envelope m_velocityDampening;
    Scenegraph::Envelope m_brightness;
    FieldPositionMap m_positionMap; // the 2D map and the volume
    // 0: the deformed image's (volume's) own size.
    int32_t m_widthOverride = 0;
    int32_t m_heightOverride = 0;
    int32_t m_depthOverride = 0;

private:
    // The map's settings for this frame.
    FieldPositionMap::Settings MapSettings(const RenderContext* context) const;
};

using FieldPositionBasedDeformerParameter = Scenegraph::Parameter<FieldPositionBasedDeformerNode>;
inline constexpr FieldPositionBasedDeformerParameter kFieldPositionBasedDeformerParameters[] = {
        {&FieldPositionBasedDeformerNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&FieldPositionBasedDeformerNode::m_velocityScale, "Velocity Scale", "1"},
        {&FieldPositionBasedDeformerNode::m_displacementScale, "Displacement Scale", "1"},
        {&FieldPositionBasedDeformerNode::m_velocityDampening, "Velocity Dampening"},
        {&FieldPositionBasedDeformerNode::m_brightness, "Brightness"},
};
constexpr const auto& ParametersOf(const FieldPositionBasedDeformerNode*)
{
    return kFieldPositionBasedDeformerParameters;
}

} // namespace Tessarine::Fwd
