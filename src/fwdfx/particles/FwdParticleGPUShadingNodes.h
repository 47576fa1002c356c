#pragma once
// The document side of the particle shading nodes (group
// "Particles::Shading"): each type embeds one run-time shading node,
// registers the properties the author edits and pushes them into it every
// time properties are applied: animatable values bound to the node's
// envelopes, modes, colours and the "Shader" override copied. The target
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
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// "Life Colour Shading": four key colours, their sharpness ("Weights") and
// strengths ("Scales"), copied into the run-time node on every update (a
// change rebuilds its table), and the "Weight" envelope.
class FwdParticleGPULifeColourAffectorNode : public FwdBaseModifier {
public:
    FwdParticleGPULifeColourAffectorNode();
    ~FwdParticleGPULifeColourAffectorNode() override;

    const char* GetTypeName() const override { return "Life Colour Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPULifeColourAffectorNode& GetShadingNode() { return m_node; }

private:
    void CopyKeys(Fwd::ParticleGPULifeColourAffectorNode& node) const;

    float m_keyColours[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float m_weights[4] = {8, 8, 8, 8};
    float m_scales[4] = {1, 1, 1, 1};
    float m_weight = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPULifeColourAffectorNode m_node;
};

// "Keyed Colour": the four channels of "Colour" bound to the node's colour
// envelopes (their keyframes are baked into its table on every push),
// "Mode" and "Blend Mode" copied.
class FwdParticleGPUKeyedColourShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUKeyedColourShadingNode();
    ~FwdParticleGPUKeyedColourShadingNode() override;

    const char* GetTypeName() const override { return "Keyed Colour"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUKeyedColourShadingNode& GetShadingNode() { return m_node; }

private:
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_mode = 0;
    int32_t m_blendMode = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUKeyedColourShadingNode m_node;
};

// "Image Shading": "Blend Amount" bound; the image resource's texture, the
// wrap and blend modes copied.
class FwdParticleGPUImageShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUImageShadingNode();
    ~FwdParticleGPUImageShadingNode() override;

    const char* GetTypeName() const override { return "Image Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUImageShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    int32_t m_wrapModeX = 0;
    int32_t m_wrapModeY = 0;
    int32_t m_blendMode = 0;
    float m_blendAmount = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUImageShadingNode m_node;
};

// "Volume Shadow Shading": the size, alpha and use amount bound.
class FwdParticleGPUVolumeShadowNode : public FwdBaseModifier {
public:
    FwdParticleGPUVolumeShadowNode();
    ~FwdParticleGPUVolumeShadowNode() override;

    const char* GetTypeName() const override { return "Volume Shadow Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUVolumeShadowShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    float m_particleSize = 1.0f;
    float m_particleAlpha = 1.0f;
    float m_particleUseAmount = 1.0f;
    Fwd::ParticleGPUVolumeShadowShadingNode m_node;
};

// "Voxel Cone Shading": "Density Scale" bound.
class FwdParticleGPUVoxelConeShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUVoxelConeShadingNode();
    ~FwdParticleGPUVoxelConeShadingNode() override;

    const char* GetTypeName() const override { return "Voxel Cone Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUVoxelConeShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    float m_densityScale = 1.0f;
    Fwd::ParticleGPUVoxelConeShadingNode m_node;
};

// "Density Shading": "Density Scale" bound.
class FwdParticleGPUDensityShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUDensityShadingNode();
    ~FwdParticleGPUDensityShadingNode() override;

    const char* GetTypeName() const override { return "Density Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUDensityShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    float m_densityScale = 1.0f;
    Fwd::ParticleGPUDensityShadingNode m_node;
};

// "Distance Shading" (placed in the scene): the radii, power and blend
// amount bound, "Colour", modes and the invert flag copied.
class FwdParticleGPUDistanceShadingNode : public FwdBaseNode {
public:
    FwdParticleGPUDistanceShadingNode();
    ~FwdParticleGPUDistanceShadingNode() override;

    const char* GetTypeName() const override { return "Distance Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUDistanceShadingNode& GetShadingNode() { return m_node; }

private:
    int32_t m_distanceMode = 0;
    float m_radius = 1.0f;
    float m_innerRadius = 0.0f;
    float m_falloffPower = 2.0f;
    float m_colour[4] = {1, 0, 0, 1};
    int32_t m_invertDistance = 0;
    int32_t m_blendMode = 0;
    float m_blendAmount = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUDistanceShadingNode m_node;
};

// "Lighting" (placed in the scene): the facing amount and angle range and
// the blend amount bound, "Blend Mode" copied.
class FwdParticleGPULightingShadingNode : public FwdBaseNode {
public:
    FwdParticleGPULightingShadingNode();
    ~FwdParticleGPULightingShadingNode() override;

    const char* GetTypeName() const override { return "Lighting"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPULightingShadingNode& GetShadingNode() { return m_node; }

private:
    float m_facingDirectionAmount = 0.0f;
    float m_facingAngleRange = 1.0f;
    int32_t m_blendMode = 0;
    float m_blendAmount = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPULightingShadingNode m_node;
};

// "Noise Shading" (placed in the scene): the float properties bound to the
// envelopes of their names; octaves, input channel, colour and blend mode
// copied.
class FwdParticleGPUNoiseShadingNode : public FwdBaseNode {
public:
    FwdParticleGPUNoiseShadingNode();
    ~FwdParticleGPUNoiseShadingNode() override;

    const char* GetTypeName() const override { return "Noise Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUNoiseShadingNode& GetShadingNode() { return m_node; }

private:
    int32_t m_numOctaves = 4;
    float m_noiseScale = 1.0f;
    float m_animationRate = 1.0f;
    float m_lacunarity = 2.0f;
    float m_gain = 0.5f;
    float m_intensityScale = 1.0f;
    int32_t m_inputChannel = 0;
    float m_radius = 100.0f;
    float m_innerRadius = 10.0f;
    float m_falloffPower = 2.0f;
    float m_noiseColour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 0;
    float m_blendAmount = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUNoiseShadingNode m_node;
};

// "Attribute Shading" (placed in the scene): scale, bias, blend amount and
// the "Falloff" group bound; colour, channel, flag and blend mode copied.
class FwdParticleGPUAttributeShadingNode : public FwdBaseNode {
public:
    FwdParticleGPUAttributeShadingNode();
    ~FwdParticleGPUAttributeShadingNode() override;

    const char* GetTypeName() const override { return "Attribute Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUAttributeShadingNode& GetShadingNode() { return m_node; }

private:
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_inputChannel = 0;
    float m_attributeScale = 1.0f;
    float m_attributeBias = 0.0f;
    int32_t m_useAbsValue = 1;
    int32_t m_blendMode = 0;
    float m_blendAmount = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    float m_radius = 100.0f;
    float m_innerRadius = 10.0f;
    float m_falloffPower = 2.0f;
    Fwd::ParticleGPUAttributeShadingNode m_node;
};

} // namespace Tessarine::FwdFX
