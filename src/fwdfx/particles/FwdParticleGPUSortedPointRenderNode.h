/*
 * Declares the point renderer's property table together with the names, choices and channels that
 * its rows share with the code answering for them. Values reach the renderer by several routes:
 * most rows point straight at its members, a few are kept in the values struct until
 * ApplyProperties copies them, and the size curve is read as points at that moment. A property
 * that is renamed or moved must therefore stay in step with the code that looks it up by name or
 * group.
 */
#pragma once
// "Point Renderer": the document side of the point renderer. Its
// properties (groups "Attributes", "Texture Animation" and "Lighting"; the
// last two are also found under "Attributes" in older documents) drive the
// embedded renderer's envelopes, size curve and settings.

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

// Holds the values that the table's Keeps rows store on the document side, from which
// ApplyProperties copies them to the renderer. The initial values agree with the defaults in the
// rows: "0" for the switch and "1" for both frame counts.
struct SortedPointRendererValues : ParticleRendererValues {
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
};

// A class of its own: answers and an apply step of its own.
class FwdParticleGPUSortedPointRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUSortedPointRenderNode, Fwd::ParticleGPUSortedPointRenderNode,
                                    SortedPointRendererValues> {
public:
    using R = Fwd::ParticleGPUSortedPointRenderNode;
    using V = SortedPointRendererValues;
    static constexpr const char* kClassId = "FCBD9222-723C-4F16-9D8B-73627BD023EA";
    // Used both as the group of the animation rows and as the group that the constructor aliases,
    // so the two cannot drift apart.
    static constexpr const char* kTextureAnimation = "Texture Animation";
    static constexpr const char* kLighting = "Lighting";
    // Names the row and is also the key ApplyProperties uses, with the "Attributes" group, to
    // fetch the curve's points.
    static constexpr const char* kSizeCurve = "Size Curve";
    // The texture animation properties that follow its switch.
    static constexpr const char* kAnimationRate = "Texture Animation Rate";
    // The rows for the rate, loop frame and end frame take their names from the parameter table
    // through Row::Of, not from these constants. The strings must therefore equal the names in
    // that table, or the enabled test in DescribeProperty would not recognise those properties.
    static constexpr const char* kAnimationLoopFrame = "Texture Animation Loop Frame";
    static constexpr const char* kAnimationEndFrame = "Texture Animation End Frame";
    // Unlike the three names above, this one and those after it are given to their rows directly,
    // so the row and the enabled test share one string.
    static constexpr const char* kFramesX = "Num Frames X";
    static constexpr const char* kFramesY = "Num Frames Y";
    static constexpr const char* kStartFrameMode = "Texture Start Frame Mode";
    static constexpr const char* kBestFit = "Choose Frame By Best Fit To Colour";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // The order decides which part of the value goes where: with the default "0,1", the first
    // number, 0, drives m_screenSizeMin and the second, 1, drives m_screenSizeMax.
    static constexpr FXBase::PropertyChannels<R> kScreenSizeChannels{{&R::m_screenSizeMin, &R::m_screenSizeMax}};
    // The row's default is "1", so a new renderer draws sprites and not single pixels.
    static constexpr FXBase::PropertyChoice kGeometryTypes[] = {{0, "Single-Pixel Points"}, {1, "Sprites"}};
    static constexpr FXBase::PropertyChoice kSortedPointAlignments[] = {
            {0, "Flat Sprite"}, {1, "Normal"}, {2, "Look At Camera"}};
    static constexpr FXBase::PropertyChoice kStartFrameModes[] = {
            {0, "Frame 0"}, {1, "Random"}, {2, "Particle Index"}, {3, "Emitter Index"}};
    // Here the stored number is the size itself and not an index: choosing "32" copies 32 into
    // m_dofTextureSize. A new entry must keep its number and its label equal.
    static constexpr FXBase::PropertyChoice kDofTextureSizes[] = {{8, "8"},   {16, "16"},   {32, "32"},
                                                                  {64, "64"}, {128, "128"}, {256, "256"}};
    // A short name for the renderer's own parameter table, from which Row::Of looks up the entry
    // belonging to a member; the reference copies nothing.
    static constexpr const auto& kOwn = Fwd::kParticleGPUSortedPointRenderNodeParameters;
    // The call on each row decides where its value lives. Copies writes to a renderer member,
    // Drives feeds a set of channels, Keeps stores into the values struct, and a row with only a
    // Kind names no destination, so other code has to fetch it, as ApplyProperties does for the
    // size curve. Row::Of takes name and target from the parameter table, and Named or Default
    // replaces what it found there.
    static constexpr Row kRows[] = {
            TextureRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleXScale).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleYScale).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_particleUseAmount),
            Row{kAttributes, "Pixel-Align Output", "0"}.Copies(&R::m_pixelAlignOutput).Widget(kCheck),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            Row{kAttributes, "Specify Size Limits In Pixels", "0"}.Copies(&R::m_sizeLimitsInPixels).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &R::m_sizeRandomness),
            Row::Of(kAttributes, kOwn, &R::m_scaleOverTime),
            Row{kAttributes, "Scale Over Time Mode", "0"}
                    .Copies(&R::m_scaleOverTimeMode)
                    .NumberedChoices(kScaleOverTimeModes),
            Row{kAttributes, "Scale / Alpha Mode", "0"}.Copies(&R::m_scaleAlphaMode).NumberedChoices(kScaleAlphaModes),
            Row{kAttributes, kSizeCurve, "0,1"}
                    .Kind(FXBase::kRowFloat)
                    .Widget(FXBase::PropertyRequest::WIDGET_GRADIENT),
            Row::Of(kAttributes, kOwn, &R::m_rotation),
            Row::Of(kAttributes, kOwn, &R::m_rotationRandomness),
            Row{kAttributes, "Rotation Follows Direction", "0"}.Copies(&R::m_rotationFollowsDirection).Widget(kCheck),
            Row{kAttributes, "Alignment", "0"}.Copies(&R::m_alignment).NumberedChoices(kSortedPointAlignments),
            LuminanceRandomnessRow<Row>(),
            Row{kAttributes, "Render Geometry Type", "1"}
                    .Copies(&R::m_renderGeometryType)
                    .NumberedChoices(kGeometryTypes),
            Row::Of(kAttributes, kOwn, &R::m_blurMipLevels),
            SortKeyRow<Row>(),
            SortParticlesRow<Row>(&R::m_sortParticles),
            Row{kAttributes, "Use Soft Depth Clipping", "1"}.Copies(&R::m_softDepthClipping).Widget(kCheck),
            Row{kAttributes, "Improved Sort Accuracy", "0"}.Copies(&R::m_improvedSortAccuracy).Widget(kCheck),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            Row::Of(kAttributes, kOwn, &R::m_motionBlurAmount),
            YesNo(Row{kAttributes, "Mipmap Enabled", "1"}.Copies(&R::m_mipmapEnabled)),
            Row::Of(kAttributes, kOwn, &R::m_dofAmount).Named("Depth Of Field Amount"),
            Row::Of(kAttributes, kOwn, &R::m_randomiseDofAmount).Named("Randomise DOF Amount"),
            Row{kAttributes, "Depth Of Field Texture Size", "32"}
                    .Copies(&R::m_dofTextureSize)
                    .NumberedChoices(kDofTextureSizes),
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            Row{kTextureAnimation, "Use Texture Animation", "0"}.Keeps(&V::m_useTextureAnimation).Widget(kCheck),
            Row::Of(kTextureAnimation, kOwn, &R::m_textureAnimationRate).Default("25"),
            Row::Of(kTextureAnimation, kOwn, &R::m_textureAnimationLoopFrame),
            Row::Of(kTextureAnimation, kOwn, &R::m_textureAnimationEndFrame).Default("1000"),
            Row{kTextureAnimation, kFramesX, "1"}.Keeps(&V::m_framesX),
            Row{kTextureAnimation, kFramesY, "1"}.Keeps(&V::m_framesY),
            Row{kTextureAnimation, kStartFrameMode, "0"}
                    .Copies(&R::m_textureStartFrameMode)
                    .NumberedChoices(kStartFrameModes),
            Row{kTextureAnimation, kBestFit, "0"}.Copies(&R::m_chooseFrameByBestFit).Widget(kCheck),
            YesNo(Row{kLighting, "Lit", "1"}.Copies(&R::m_lit)),
            Row{kLighting, "Volumetric Shadows", "0"}.Copies(&R::m_volumetricShadows).Widget(kCheck),
            Row::Of(kLighting, kOwn, &R::m_volumetricShadowAlpha),
            YesNo(Row{kLighting, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            Row::Of(kLighting, kOwn, &R::m_shadowParticleSize).Default("1.0"),
            Row::Of(kLighting, kOwn, &R::m_shadowParticleAlpha).Default("1.0"),
            YesNo(Row{kLighting, "Local Lighting Enabled", "0"}.Copies(&R::m_localLightingEnabled)),
            Row::Of(kLighting, kOwn, &R::m_curvature),
    };

    // Older documents keep the animation and lighting rows in "Attributes".
    FwdParticleGPUSortedPointRenderNode()
    {
        // With the alias, a "Num Frames X" stored under "Attributes" is still found when the row
        // asks for it under "Texture Animation".
        AddGroupAlias(kTextureAnimation, kAttributes);
        AddGroupAlias(kLighting, kAttributes);
        MarkCoefficientCurve(kParticleScaleCoeffs);
        // Marks the property as one lower and one upper limit, the same pair that
        // kScreenSizeChannels splits between two members.
        MarkMinMax(kScreenSizeLimits);
    }

    // The rows, the active effect, the depth sort shader, the texture, the
    // size curve and the texture animation (frame counts below 1 reported
    // once).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The drag step of the size limits; the animation rows enabled by their switch.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // Gives out the embedded renderer by reference, so changes made through it act on this node
    // directly and the reference must not outlive the node.
    R& GetPointRenderer() { return m_node; }

private:
    // Kept on the node because it has to survive from one apply to the next; a local would forget
    // what was reported and repeat the message each time. It starts at the default counts, 1 and
    // 1, which are in range.
    int32_t m_loggedFrames[2] = {1, 1}; // the frame counts last reported as out of range
};

} // namespace Tessarine::FwdFX
