#pragma once
// "Sine Deformer" of the fields: a post affector that ripples a field's
// output copy. Every cell of the 2D output (or 3D output volume) takes the
// colour fetched from a point moved by a sine wave running across the
// node's own space, fading with the distance from the falloff node (the
// "Falloff Node" link while it is in its time range, else this node) and
// moving with an animation time. Lookups wrap around the field's edges.
// The simulation is untouched. The passes are "ApplyDisplacement2D" and
// "ApplyDisplacement3D" of the object sine deformer's effect, of which this
// class keeps its own shared instance. Render thread only.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/SharedPropertyChoices.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::Fwd {

class BaseShader;

class FieldSineDeformerNode : public Scenegraph::WithParameters<FieldSineDeformerNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "SineDeformerShader.fx";
    // The smallest span between the inner range and the range.
    static constexpr float kMinimumFalloffSpan = 0.001f;
    // "Update Time Mode".
    static constexpr int32_t kLockedToTimecode = 0;
    static constexpr int32_t kRunning = 1;

    FieldSineDeformerNode();
    ~FieldSineDeformerNode() override;

    // Advances the animation time: running, by the frame step x "Animation
    // Rate"; locked, the context's time x "Animation Rate".
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Falloff Node", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;
    bool IsPostAffector() override { return true; }

    // Every variable of the two passes; the context's world matrix is the
    // node's while they run.
    void SetShaderVariables(RenderContext* context, BaseShader* effect);
    // The range the passes get: never closer than kMinimumFalloffSpan to the
    // inner range (a NaN range counts as the inner range).
    float GetEffectiveFalloffRange() const;
    // The world matrix the falloff is centred on.
    Core::Matrix44 GetFalloffMatrix(const RenderContext* context) const;
    // The document's "Shader" effect, else the class's (made on first use).
    BaseShader* Effect();

    Scenegraph::Envelope m_displacementAmount;
    Scenegraph::Envelope m_noiseAmount; // kept for the document; no pass reads it
    Scenegraph::Envelope m_falloffInnerRange;
    Scenegraph::Envelope m_falloffRange;
    Scenegraph::Envelope m_maxDisplacement;
    Scenegraph::Envelope m_animationRate;
    Scenegraph::Envelope m_sineScaleMajorAxis;
    Scenegraph::Envelope m_sineScaleMinorAxis;
    Scenegraph::NodeInput m_falloffNode{"Falloff Node", 1};
    // 1 spherical, 2 planar (the node's Y axis), other values along +Z.
    int32_t m_displacementDirectionMode = 2;
    int32_t m_updateTimeMode = kRunning;
    float m_animationTime = 0.0f;
    BaseShader* m_shaderInUse = nullptr; // the document's "Shader", not owned

private:
    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using FieldSineDeformerParameter = Scenegraph::Parameter<FieldSineDeformerNode>;
inline constexpr FieldSineDeformerParameter kFieldSineDeformerParameters[] = {
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_noiseAmount, "Noise Amount", "1"}.Feeds("NOISEAMOUNT"),
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_falloffInnerRange, "Falloff Inner Range"}.Feeds(
                "FALLOFFINNERRANGE"),
        {&FieldSineDeformerNode::m_falloffRange, "Falloff Range", "1000"},
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_animationRate, "Animation Rate"}.Feeds("ANIMATIONRATE"),
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_sineScaleMajorAxis, "Sine Scale Major Axis", "1"}.Feeds(
                "SINESCALEMAJORAXIS"),
        FieldSineDeformerParameter{&FieldSineDeformerNode::m_sineScaleMinorAxis, "Sine Scale Minor Axis", "1"}.Feeds(
                "SINESCALEMINORAXIS"),
};
constexpr const auto& ParametersOf(const FieldSineDeformerNode*) { return kFieldSineDeformerParameters; }

// Its rows drive any field affector.
struct FieldSineDeformerNodeType : Scenegraph::NodeTypeDeclaration<FieldSineDeformerNode> {
    using N = FieldSineDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BBA9AA88-2B8B-4E94-8CC1-57E380700FAA",
                                                            "Sine Deformer",
                                                            "Sine Deformer",
                                                            "Fields::Deformers",
                                                            0x7733AA,
                                                            "FwdFieldSineDeformerNode"};
    static constexpr const char* kTypeName = "Field Sine Deformer";
    static constexpr uint32_t kApplyTypeId = FieldAffectorNode::kTypeId;
    static constexpr Scenegraph::PropertyChoice kDirections[] = {{1, "Spherical"}, {2, "Planar"}};
    static constexpr Row kFieldRows[] = {
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_sineScaleMajorAxis),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_sineScaleMinorAxis),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_noiseAmount),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_falloffRange),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", kFieldSineDeformerParameters, &N::m_animationRate),
            Row{"Attributes", "Displacment Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDirections),
            Row{"Attributes", "Update Time Mode", "1"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(Scenegraph::kUpdateTimeModes),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
