#pragma once
// The document side of the particle shading nodes (group
// "Particles::Shading"): each type embeds one run-time shading node,
// declares the properties the author edits as rows and pushes them into it
// every time properties are applied: animatable values bound to the node's
// envelopes, modes, colours and the shader override copied. The target
// of a push is the run-time node handed in when it is a shading node of the
// type's own class, else the embedded one.

#include "fwd/particles/ParticleGPUAttributeShadingNode.h"
#include "fwd/particles/ParticleGPUDensityShadingNode.h"
#include "fwd/particles/ParticleGPUDistanceShadingNode.h"
#include "fwd/particles/ParticleGPUImageShadingNode.h"
#include "fwd/particles/ParticleGPUKeyedColourShadingNode.h"
#include "fwd/particles/ParticleGPULifeColourAffectorNode.h"
#include "fwd/particles/ParticleGPULightingShadingNode.h"
#include "fwd/particles/ParticleGPUNoiseShadingNode.h"
#include "fwd/particles/ParticleGPUVolumeShadowShadingNode.h"
#include "fwd/particles/ParticleGPUVoxelConeShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleShadingTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <algorithm>

namespace Tessarine::FwdFX {

// "Life Colour Shading": four key colours, their sharpness ("Weights") and
// strengths ("Scales"), copied into the run-time node on every update (a
// change rebuilds its table), and the "Weight" envelope.
struct LifeColourShadingValues : ParticleShadingValues {
    float m_keyColour0[4] = {1, 1, 1, 1};
    float m_keyColour1[4] = {1, 1, 1, 1};
    float m_keyColour2[4] = {1, 1, 1, 1};
    float m_keyColour3[4] = {1, 1, 1, 1};
    float m_weights[4] = {8, 8, 8, 8};
    float m_scales[4] = {1, 1, 1, 1};
};

// A class of its own: the key colours it keeps and copies in its own update and apply steps.
class FwdParticleGPULifeColourAffectorNode
    : public ParticleShadingTypeOf<FwdParticleGPULifeColourAffectorNode, Fwd::ParticleGPULifeColourAffectorNode,
                                   LifeColourShadingValues> {
public:
    using N = Fwd::ParticleGPULifeColourAffectorNode;
    using V = LifeColourShadingValues;
    static constexpr const char* kClassId = "4D5C323B-B2F8-4181-A88B-D8C2168F0A67";
    // The name the type answers is older than its row's.
    static constexpr const char* kTypeName = "Life Colour Affector";
    static constexpr Row kRows[] = {
            Row{kAttributes, "Life Colour 0", "1,1,1,1"}.Keeps(&V::m_keyColour0).Widget(kColourWidget),
            Row{kAttributes, "Life Colour 1", "1,1,1,1"}.Keeps(&V::m_keyColour1).Widget(kColourWidget),
            Row{kAttributes, "Life Colour 2", "1,1,1,1"}.Keeps(&V::m_keyColour2).Widget(kColourWidget),
            Row{kAttributes, "Life Colour 3", "1,1,1,1"}.Keeps(&V::m_keyColour3).Widget(kColourWidget),
            Row{kAttributes, "Weights", "8,8,8,8"}.Keeps(&V::m_weights),
            Row{kAttributes, "Scales", "1,1,1,1"}.Keeps(&V::m_scales),
            Row::Of(kAttributes, Fwd::kParticleGPULifeColourAffectorNodeParameters, &N::m_weight),
            ShaderRow(),
    };

    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseModifier::Update(context);
        CopyKeys(m_node);
    }
    void ApplyProperties(FXBase::RuntimeNode* target) override { CopyKeys(ApplyShading(target)); }

private:
    void CopyKeys(N& node) const
    {
        const float* keys[4] = {m_keyColour0, m_keyColour1, m_keyColour2, m_keyColour3};
        for (int k = 0; k < 4; ++k) node.SetKeyColour(k, keys[k]);
        node.SetKeySharpness(m_weights);
        node.SetKeyScales(m_scales);
    }
};

// "Keyed Colour": the four channels of "Colour" bound to the node's colour
// envelopes (their keyframes are baked into its table on every push),
// "Mode" and "Blend Mode" copied.
// A class of its own: its apply step bakes the colour keyframes into the node's table.
class FwdParticleGPUKeyedColourShadingNode
    : public ParticleShadingTypeOf<FwdParticleGPUKeyedColourShadingNode, Fwd::ParticleGPUKeyedColourShadingNode> {
public:
    using N = Fwd::ParticleGPUKeyedColourShadingNode;
    static constexpr const char* kClassId = "95171720-929B-4701-962D-52330D9DBB29";
    static constexpr FXBase::PropertyChoice kKeyedBlendModes[] = {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}};
    static constexpr FXBase::PropertyChoice kKeyTimeModes[] = {{0, "Particle Time"}, {1, "Particle Life"}};
    static constexpr FXBase::PropertyChannels<N> kKeyedChannels = {{&N::m_red, &N::m_green, &N::m_blue, &N::m_alpha}};
    static constexpr Row kRows[] = {
            Row{kAttributes, kColour, "1,1,1,1"}.Drives(kKeyedChannels).Widget(kColourWidget),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_keyTimeMode).NumberedChoices(kKeyTimeModes),
            Row{kAttributes, kBlendMode, "0"}.Copies(&N::m_colourBlendMode).NumberedChoices(kKeyedBlendModes),
            ShaderRow(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyShading(target).BakeKeyTable(); }
};

// "Image Shading": "Blend Amount" bound; the image resource's texture, the
// wrap and blend modes copied.
struct ImageShadingValues : ParticleShadingValues {
    FXBase::Resource* m_image = nullptr;
};

// A class of its own: the image resource it keeps and hands over in its own apply step.
class FwdParticleGPUImageShadingNode
    : public ParticleShadingTypeOf<FwdParticleGPUImageShadingNode, Fwd::ParticleGPUImageShadingNode,
                                   ImageShadingValues> {
public:
    using N = Fwd::ParticleGPUImageShadingNode;
    using V = ImageShadingValues;
    static constexpr const char* kClassId = "175AF236-9A96-40A2-BA84-CC94ADE9C671";
    static constexpr FXBase::PropertyChoice kImageBlendModes[] = {
            {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}};
    static constexpr FXBase::PropertyChoice kWrapModes[] = {
            {0, "Clamp"}, {1, "Repeat"}, {2, "Mirror"}, {3, "Border"}, {4, "Clip"}};
    static constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&V::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Wrap Mode X", "0"}.Copies(&N::m_wrapModeX).NumberedChoices(kWrapModes),
            Row{kAttributes, "Wrap Mode Y", "0"}.Copies(&N::m_wrapModeY).NumberedChoices(kWrapModes),
            Row{kAttributes, kBlendMode, "0"}.Copies(&N::m_colourBlendMode).NumberedChoices(kImageBlendModes),
            BlendAmountRow(Fwd::kParticleGPUImageShadingNodeParameters),
            ShaderRow(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        ApplyShading(target).m_imageTexture = PostEffectImageTexture(m_image);
    }
};

// "Volume Shadow Shading": the size, alpha and use amount bound.
using FwdParticleGPUVolumeShadowNode =
        DeclaredNodeType<Fwd::ParticleGPUVolumeShadowShadingNodeType, ParticleShadingTypeOf>;

// "Voxel Cone Shading": its density scale bound.
using FwdParticleGPUVoxelConeShadingNode =
        DeclaredNodeType<Fwd::ParticleGPUVoxelConeShadingNodeType, ParticleShadingTypeOf>;

// "Density Shading": its density scale bound.
using FwdParticleGPUDensityShadingNode =
        DeclaredNodeType<Fwd::ParticleGPUDensityShadingNodeType, ParticleShadingTypeOf>;

// "Distance Shading" (placed in the scene): the radii, power and blend
// amount bound, its colour, modes and the invert flag copied.
struct DistanceShadingValues : ParticleShadingValues {
    float m_shadingColour[4] = {1, 0, 0, 1};
};

// A class of its own: the colour it keeps and copies in its own apply step.
class FwdParticleGPUDistanceShadingNode
    : public ParticleShadingTypeOf<FwdParticleGPUDistanceShadingNode, Fwd::ParticleGPUDistanceShadingNode,
                                   DistanceShadingValues, FwdBaseNode> {
public:
    using N = Fwd::ParticleGPUDistanceShadingNode;
    using V = DistanceShadingValues;
    static constexpr const char* kClassId = "26E60AF0-8285-492B-AD8A-CFE7066755B6";
    static constexpr const auto& kOwn = Fwd::kParticleGPUDistanceShadingNodeParameters;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Distance Mode", "0"}.Copies(&N::m_distanceMode).NumberedChoices(kFalloffShapes),
            Row::Of(kAttributes, kOwn, &N::m_radius),
            Row::Of(kAttributes, kOwn, &N::m_innerRadius),
            Row::Of(kAttributes, kOwn, &N::m_falloffPower),
            Row{kAttributes, kColour, "1,0,0,1"}.Keeps(&V::m_shadingColour).Widget(kColourWidget),
            Row{kAttributes, "Invert Distance", "0"}
                    .Copies(&N::m_invertDistance)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            BlendModeRow(),
            BlendAmountRow(kOwn),
            ShaderRow(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        std::copy(m_shadingColour, m_shadingColour + 4, ApplyShading(target).m_distanceColour);
    }
};

// "Lighting" (placed in the scene): the facing amount and angle range and
// the blend amount bound, its blend mode copied.
using FwdParticleGPULightingShadingNode =
        DeclaredNodeType<Fwd::ParticleGPULightingShadingNodeType, PlacedParticleShadingTypeOf>;

// "Noise Shading" (placed in the scene): the float properties bound to the
// node's envelopes; octaves, input channel, colour and blend mode copied.
struct NoiseShadingValues : ParticleShadingValues {
    float m_noiseColour[4] = {1, 1, 1, 1};
};

// A class of its own: the noise colour it keeps and copies in its own apply step.
class FwdParticleGPUNoiseShadingNode
    : public ParticleShadingTypeOf<FwdParticleGPUNoiseShadingNode, Fwd::ParticleGPUNoiseShadingNode, NoiseShadingValues,
                                   FwdBaseNode> {
public:
    using N = Fwd::ParticleGPUNoiseShadingNode;
    using V = NoiseShadingValues;
    static constexpr const char* kClassId = "BBD5BEAF-25DC-4CAA-A998-F98B04D4EE1D";
    static constexpr FXBase::PropertyChoice kNoiseInputs[] = {
            {0, "Position"}, {1, "Life"}, {2, "Life With Random Offset"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPUNoiseShadingNodeParameters;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Num Octaves", "4"}.Copies(&N::m_numOctaves),
            Row::Of(kAttributes, kOwn, &N::m_noiseScale),
            Row::Of(kAttributes, kOwn, &N::m_animationRate),
            Row::Of(kAttributes, kOwn, &N::m_lacunarity),
            Row::Of(kAttributes, kOwn, &N::m_gain),
            Row::Of(kAttributes, kOwn, &N::m_intensityScale),
            Row{kAttributes, kInputChannel, "0"}.Copies(&N::m_inputChannel).NumberedChoices(kNoiseInputs),
            Row::Of(kAttributes, kOwn, &N::m_radius),
            Row::Of(kAttributes, kOwn, &N::m_innerRadius),
            Row::Of(kAttributes, kOwn, &N::m_falloffPower),
            Row{kAttributes, "Noise Colour", "1,1,1,1"}.Keeps(&V::m_noiseColour).Widget(kColourWidget),
            BlendModeRow(),
            BlendAmountRow(kOwn),
            ShaderRow(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        std::copy(m_noiseColour, m_noiseColour + 4, ApplyShading(target).m_noiseColour);
    }
};

// "Attribute Shading" (placed in the scene): scale, bias, blend amount and
// the "Falloff" group bound; colour, channel, flag and blend mode copied.
struct AttributeShadingValues : ParticleShadingValues {
    float m_shadingColour[4] = {1, 1, 1, 1};
};

// A class of its own: the colour it keeps and copies in its own apply step.
class FwdParticleGPUAttributeShadingNode
    : public ParticleShadingTypeOf<FwdParticleGPUAttributeShadingNode, Fwd::ParticleGPUAttributeShadingNode,
                                   AttributeShadingValues, FwdBaseNode> {
public:
    using N = Fwd::ParticleGPUAttributeShadingNode;
    using V = AttributeShadingValues;
    static constexpr const char* kClassId = "4E4EF25A-4492-4532-8E7D-01691BAF3176";
    static constexpr const char* kFalloff = "Falloff";
    static constexpr FXBase::PropertyChoice kAttributeInputs[] = {{0, "Velocity X"},
                                                                  {1, "Velocity Y"},
                                                                  {2, "Velocity Z"},
                                                                  {5, "Velocity Magnitude"},
                                                                  {3, "Velocity Along Direction"},
                                                                  {4, "Facing Along Direction"},
                                                                  {6, "Life"},
                                                                  {7, "Time"},
                                                                  {8, "Normalised Life"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPUAttributeShadingNodeParameters;
    static constexpr Row kRows[] = {
            Row{kAttributes, kColour, "1,1,1,1"}.Keeps(&V::m_shadingColour).Widget(kColourWidget),
            Row{kAttributes, kInputChannel, "0"}.Copies(&N::m_inputChannel).NumberedChoices(kAttributeInputs),
            Row::Of(kAttributes, kOwn, &N::m_attributeScale),
            Row::Of(kAttributes, kOwn, &N::m_attributeBias),
            Row{kAttributes, "Use Absolute Value (Ignore Sign)", "1"}
                    .Copies(&N::m_useAbsValue)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            BlendModeRow(),
            BlendAmountRow(kOwn),
            ShaderRow(),
            Row::Of(kFalloff, kOwn, &N::m_radius),
            Row::Of(kFalloff, kOwn, &N::m_innerRadius),
            Row::Of(kFalloff, kOwn, &N::m_falloffPower),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        std::copy(m_shadingColour, m_shadingColour + 4, ApplyShading(target).m_targetColour);
    }
};

} // namespace Tessarine::FwdFX
