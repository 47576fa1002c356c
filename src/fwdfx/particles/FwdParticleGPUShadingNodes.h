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

    Fwd::ParticleGPULifeColourAffectorNode& GetShadingNode() { return m_node; }

private:
    void CopyKeys(Fwd::ParticleGPULifeColourAffectorNode& node) const;

    float m_keyColour0[4] = {1, 1, 1, 1};
    float m_keyColour1[4] = {1, 1, 1, 1};
    float m_keyColour2[4] = {1, 1, 1, 1};
    float m_keyColour3[4] = {1, 1, 1, 1};
    float m_weights[4] = {8, 8, 8, 8};
    float m_scales[4] = {1, 1, 1, 1};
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

    Fwd::ParticleGPUKeyedColourShadingNode& GetShadingNode() { return m_node; }

private:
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

    Fwd::ParticleGPUImageShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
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

    Fwd::ParticleGPUVolumeShadowShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUVolumeShadowShadingNode m_node;
};

// "Voxel Cone Shading": its density scale bound.
class FwdParticleGPUVoxelConeShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUVoxelConeShadingNode();
    ~FwdParticleGPUVoxelConeShadingNode() override;

    const char* GetTypeName() const override { return "Voxel Cone Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUVoxelConeShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUVoxelConeShadingNode m_node;
};

// "Density Shading": its density scale bound.
class FwdParticleGPUDensityShadingNode : public FwdBaseModifier {
public:
    FwdParticleGPUDensityShadingNode();
    ~FwdParticleGPUDensityShadingNode() override;

    const char* GetTypeName() const override { return "Density Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUDensityShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUDensityShadingNode m_node;
};

// "Distance Shading" (placed in the scene): the radii, power and blend
// amount bound, its colour, modes and the invert flag copied.
class FwdParticleGPUDistanceShadingNode : public FwdBaseNode {
public:
    FwdParticleGPUDistanceShadingNode();
    ~FwdParticleGPUDistanceShadingNode() override;

    const char* GetTypeName() const override { return "Distance Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUDistanceShadingNode& GetShadingNode() { return m_node; }

private:
    float m_colour[4] = {1, 0, 0, 1};
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUDistanceShadingNode m_node;
};

// "Lighting" (placed in the scene): the facing amount and angle range and
// the blend amount bound, its blend mode copied.
class FwdParticleGPULightingShadingNode : public FwdBaseNode {
public:
    FwdParticleGPULightingShadingNode();
    ~FwdParticleGPULightingShadingNode() override;

    const char* GetTypeName() const override { return "Lighting"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPULightingShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPULightingShadingNode m_node;
};

// "Noise Shading" (placed in the scene): the float properties bound to the
// node's envelopes; octaves, input channel, colour and blend mode copied.
class FwdParticleGPUNoiseShadingNode : public FwdBaseNode {
public:
    FwdParticleGPUNoiseShadingNode();
    ~FwdParticleGPUNoiseShadingNode() override;

    const char* GetTypeName() const override { return "Noise Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUNoiseShadingNode& GetShadingNode() { return m_node; }

private:
    float m_noiseColour[4] = {1, 1, 1, 1};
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

    Fwd::ParticleGPUAttributeShadingNode& GetShadingNode() { return m_node; }

private:
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUAttributeShadingNode m_node;
};

} // namespace Tessarine::FwdFX
