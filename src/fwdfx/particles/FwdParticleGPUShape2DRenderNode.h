#pragma once
// "Shape 2D Renderer": the document side of the 2D shape particle
// renderer. "Shape Attributes" choose the shape, its edge softness and its
// inner radius; "Attributes" the size, scale, alpha, growth over time,
// rotation, sorting and blend mode. "Alignment" is kept with the document
// but drives nothing: shapes always face the camera.

#include "fwd/particles/ParticleGPUShape2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

struct Shape2DRendererValues : ParticleRendererValues {
    // The scale curve's values, the first four coefficients of the renderer.
    float m_scaleCoeffs[4] = {1, 1, 1, 1};
};

// A class of its own: the resources it keeps, its own update and apply steps.
class FwdParticleGPUShape2DRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUShape2DRenderNode, Fwd::ParticleGPUShape2DRenderNode,
                                    Shape2DRendererValues> {
public:
    using R = Fwd::ParticleGPUShape2DRenderNode;
    using V = Shape2DRendererValues;
    static constexpr const char* kClassId = "93090BF7-E035-4205-921A-A3B84BD8B827";
    static constexpr const char* kShapeAttributes = "Shape Attributes";
    static constexpr FXBase::PropertyChoice kShapeTypes[] = {
            {0, "Boxes"},    {1, "Circles"},          {2, "Rounded Boxes"}, {3, "Triangles"},
            {4, "Chevrons"}, {5, "Boxes With Holes"}, {6, "Rings"},         {7, "Triangles With Holes"}};
    static constexpr FXBase::PropertyChoice kAlignments[] = {{0, "Camera"}, {1, "Normal"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPUShape2DRenderNodeParameters;
    static constexpr Row kRows[] = {
            Row{kShapeAttributes, "Shape Type", "1"}.Copies(&R::m_shapeType).NumberedChoices(kShapeTypes),
            Row::Of(kShapeAttributes, kOwn, &R::m_softness),
            Row::Of(kShapeAttributes, kOwn, &R::m_innerRadius),
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleXScale).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleYScale).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&V::m_scaleCoeffs),
            Row::Of(kAttributes, kOwn, &R::m_sizeRandomness),
            Row::Of(kAttributes, kOwn, &R::m_scaleOverTime),
            Row{kAttributes, "Scale Over Time Mode", "0"}
                    .Copies(&R::m_scaleOverTimeMode)
                    .NumberedChoices(kScaleOverTimeModes),
            Row{kAttributes, "Scale / Alpha Mode", "0"}.Copies(&R::m_scaleAlphaMode).NumberedChoices(kScaleAlphaModes),
            Row::Of(kAttributes, kOwn, &R::m_rotation),
            Row::Of(kAttributes, kOwn, &R::m_rotationRandomness),
            YesNo(Row{kAttributes, "Rotation Follows Direction", "0"}.Copies(&R::m_rotationFollowsDirection)),
            Row{kAttributes, "Alignment", "0"}.Kind(FXBase::kRowInt).NumberedChoices(kAlignments),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            SortParticlesRow<Row>(&R::m_sortParticles),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            ShaderRow<Row>(),
    };

    FwdParticleGPUShape2DRenderNode() { MarkCoefficientCurve(kParticleScaleCoeffs); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        ApplyRendererBase(RendererTarget<R>(target, m_node));
    }
    // The base's update, then the scale coefficients into the renderer.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdParticleGPURenderNodeBase::Update(context);
        std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_node.m_scaleCoefficients);
    }
    R& GetRenderNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
