#pragma once
// "Render Particles To Surfaces": the document side of the renderer that
// paints particles onto the surfaces of scene objects: the texture, the
// output target (composite, baked shadow, albedo), the blend of the
// particles (added or kept at the maximum), disc size, alpha and
// randomness, and the sprite-sheet animation.

#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

struct ParticleRenderToSurfacesValues : ParticleRendererValues {
    // The scale curve's values, the first four coefficients of the renderer.
    float m_scaleCoeffs[4] = {1, 1, 1, 1};
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_randomiseStartFrame = 0;
};

// A class of its own: the resources it keeps, its own update and apply steps.
class FwdParticleGPURenderToSurfacesNode
    : public ParticleRendererTypeOf<FwdParticleGPURenderToSurfacesNode, Fwd::ParticleGPURenderToSurfacesNode,
                                    ParticleRenderToSurfacesValues> {
public:
    using R = Fwd::ParticleGPURenderToSurfacesNode;
    using V = ParticleRenderToSurfacesValues;
    static constexpr const char* kClassId = "B4646638-2ACC-4742-90E1-081C2AC67F88";
    static constexpr FXBase::PropertyChoice kOutputTargets[] = {{0, "Composite"}, {1, "Baked Shadow"}, {2, "Albedo"}};
    static constexpr FXBase::PropertyChoice kParticleBlendModes[] = {{0, "Additive"}, {1, "Max"}};
    static constexpr FXBase::PropertyChannels<R> kScreenSizeChannels{{&R::m_screenSizeMin, &R::m_screenSizeMax}};
    static constexpr const auto& kOwn = Fwd::kParticleGPURenderToSurfacesNodeParameters;
    static constexpr Row kRows[] = {
            TextureRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            Row{kAttributes, "Output Target", "0"}.Copies(&R::m_outputTarget).NumberedChoices(kOutputTargets),
            Row{kAttributes, "Particle Blend Mode", "0"}
                    .Copies(&R::m_particleBlendMode)
                    .NumberedChoices(kParticleBlendModes),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_sizeRandomness),
            Row::Of(kAttributes, kOwn, &R::m_particleXScale).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleYScale).Default("1.0"),
            YesNo(Row{kAttributes, "Pixel-Align Output", "0"}.Copies(&R::m_pixelAlignOutput)),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&V::m_scaleCoeffs),
            Row{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            YesNo(Row{kAttributes, "Specify Size Limits In Pixels", "0"}.Copies(&R::m_sizeLimitsInPixels)),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_rotationRandomness),
            YesNo(Row{kAttributes, "Rotation Follows Direction", "0"}.Copies(&R::m_rotationFollowsDirection)),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            Row::Of(kAttributes, kOwn, &R::m_motionBlurAmount),
            YesNo(Row{kAttributes, "Use Texture Animation", "0"}.Keeps(&V::m_useTextureAnimation)),
            Row::Of(kAttributes, kOwn, &R::m_textureAnimationRate),
            Row{kAttributes, "Num Frames X", "1"}.Keeps(&V::m_framesX),
            Row{kAttributes, "Num Frames Y", "1"}.Keeps(&V::m_framesY),
            YesNo(Row{kAttributes, "Randomise Start Frame", "0"}.Keeps(&V::m_randomiseStartFrame)),
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
    };

    FwdParticleGPURenderToSurfacesNode()
    {
        MarkCoefficientCurve(kParticleScaleCoeffs);
        MarkMinMax(kScreenSizeLimits);
    }

    // The rows, the active effect, the depth sort shader, the texture and
    // its animation (frame counts below 1 reported once).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the scale coefficients into the renderer.
    void Update(FXBase::UpdateContext& context) override;
    R& GetRenderNode() { return m_node; }
    // The thumbnail of a property in rect (pixels of the bound target):
    // "Particle Scale Coeffs" as the cubic Bezier curve whose four control
    // values it holds, over a dark fill. False for any other property.
    bool DrawPropertyThumbnail(const char* name, const int32_t rect[4]);

private:
    int32_t m_reportedFrames[2] = {1, 1};
};

} // namespace Tessarine::FwdFX
