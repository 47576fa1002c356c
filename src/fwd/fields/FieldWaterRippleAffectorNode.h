#pragma once
// "Water Ripple Deformer": an object deformer that shows an image through
// rippling water. It keeps a water surface of the image's size (or the size
// overrides) in an embedded height-field solver. Every frame what is linked
// to "Force Input Field" disturbs it: a field root's colour output copy
// (field channel non-zero) or velocity, a video-processing node's output, a
// render-to-texture node's texture or an image plane's picture raise the
// water by |r| + |g|; any other scene node drops a cone of random height at
// its origin in the deformer's space. The images linked to "Collision Image"
// hold the water still where they are opaque (the last usable link wins).
// The waves then advance and the image is replaced by a copy refracted
// through the water's normal map. The water restarts flat when the node
// leaves the frame, below 0.05 s of context time and on a grid-size change.
// Render thread only.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/WaterGPUHeightfieldSolver.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class FieldWaterRippleAffectorNode
    : public Scenegraph::WithParameters<FieldWaterRippleAffectorNode, BaseObjectDeformerNode> {
public:
    // Below this context time the water restarts flat.
    static constexpr float kRestartTime = 0.05f;
    // The largest width or height override.
    static constexpr int32_t kMaxSizeOverride = 8192;

    FieldWaterRippleAffectorNode();
    ~FieldWaterRippleAffectorNode() override;

    // Gives the water back to the cache (it restarts flat).
    void ReleaseFrameResources() override;
    // "Force Input Field", "Collision Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext*, const DeformerBuffers&) override {}
    // Disturbs, advances and applies the water.
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& image) override;

    // The height of the cone a scene node drops: 0.1 + 0.9 x the hashed
    // random value of (time x 100, truncated) + the link's index.
    static float DropAmount(float time, uint32_t linkIndex);
    // A width or height override as stored: [0, kMaxSizeOverride].
    static int32_t ClampSizeOverride(int32_t size);

    WaterGPUHeightfieldSolver& GetSolver() { return m_solver; }

    Scenegraph::NodeInput m_forceInputField{"Force Input Field", 1};
    Scenegraph::NodeInput m_collisionImage{"Collision Image", 1000};
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_length;
    Scenegraph::Envelope m_speed;
    Scenegraph::Envelope m_velocityDampening;
    Scenegraph::Envelope m_displacementScale;
    Scenegraph::Envelope m_brightness;
    // For a linked field root: non-zero its colour output copy, 0 its velocity.
    int32_t m_fieldChannel = 1;
    // 0: the image's width or height.
    int32_t m_widthOverride = 0;
    int32_t m_heightOverride = 0;

private:
    void AddForces(RenderContext* context, uint32_t imageWidth, uint32_t imageHeight);
    // The last usable collision link's texture, and the transform of the
    // last image plane among them (else the identity).
    D3D11::Texture* FindCollision(RenderContext* context, Core::Matrix44& transform) const;

    WaterGPUHeightfieldSolver m_solver;
};

using FieldWaterRippleAffectorParameter = Scenegraph::Parameter<FieldWaterRippleAffectorNode>;
inline constexpr FieldWaterRippleAffectorParameter kFieldWaterRippleAffectorParameters[] = {
        {&FieldWaterRippleAffectorNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&FieldWaterRippleAffectorNode::m_speed, "Speed"},
        {&FieldWaterRippleAffectorNode::m_length, "Length"},
        {&FieldWaterRippleAffectorNode::m_displacementScale, "Displacement Scale"},
        {&FieldWaterRippleAffectorNode::m_velocityDampening, "Velocity Dampening"},
        {&FieldWaterRippleAffectorNode::m_brightness, "Brightness"},
};
constexpr const auto& ParametersOf(const FieldWaterRippleAffectorNode*) { return kFieldWaterRippleAffectorParameters; }

} // namespace Tessarine::Fwd
