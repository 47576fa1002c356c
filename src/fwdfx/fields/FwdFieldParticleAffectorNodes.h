#pragma once
// The six "Fields::Affectors" types that put a GPU particle affector under a
// field: vortex, turbulence, primitive, field, curl noise and points. Each
// owns the particle affector's run-time node, which the field root (and a
// 2D flow field) recognises as a particle affector and asks to add its
// velocity to the field's. Their properties are the field-oriented set of
// each affector (ranges default to 1000, no life curve); the same run-time
// classes serve the particle types with their own property sets.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// One type over its run-time affector: the node takes the type's name and
// the affectors' display colour; "Shader" replaces the affector's effect.
template <class Affector>
class FwdFieldParticleAffectorType : public FwdBaseNode {
public:
    ~FwdFieldParticleAffectorType() override { BindSceneNode(nullptr); }

    const char* GetTypeName() const override { return m_typeName; }
    Affector& GetAffector() { return m_node; }

protected:
    explicit FwdFieldParticleAffectorType(const char* name) : FwdBaseNode(name), m_typeName(name)
    {
        BindSceneNode(&m_node);
        SetName(name);
        SetColour(FwdParticleAffectorSettings::kNodeColour);
    }

    // Runs the base's ApplyProperties, then gives the node to fill: the
    // handed-in one when it is this affector, else the embedded one.
    Affector& ApplyTarget(FXBase::RuntimeNode* target)
    {
        FwdBaseNode::ApplyProperties(target);
        return FXBase::ApplyTargetOf<Affector>(target, m_node);
    }

    FwdParticleAffectorSettings m_settings; // "Shader" and its answers
    Affector m_node;

private:
    const char* m_typeName;
};

class FwdFieldVortexAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUVortexAffectorNode> {
public:
    FwdFieldVortexAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_velocityAmount = 1.0f, m_spreadAngle = 0.0f, m_vortexAngleScale = 1.0f, m_outwardBlend = 1.0f;
    float m_radius = 1000.0f, m_randomness = 0.0f;
};

class FwdFieldTurbulenceAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUTurbulenceAffectorNode> {
public:
    FwdFieldTurbulenceAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_velocityScale = 1.0f, m_spreadAngle = 0.0f, m_radius = 1000.0f, m_innerRadius = 0.0f;
    float m_randomness = 0.0f, m_noiseScale = 1.0f, m_noiseThreshold = 0.0f;
    int32_t m_mode = 3, m_falloffShape = 0;
};

// Acts on 2D fields only (its effect has no volume pass). "Use Colours" is
// kept in the document and not pushed into the affector.
class FwdFieldPrimitiveAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUPrimitiveAffectorNode> {
public:
    FwdFieldPrimitiveAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    int32_t m_primitiveType = 0, m_velocityMode = 1, m_useColours = 1, m_blendMode = 0;
    float m_radius = 1.0f, m_randomness = 0.0f, m_velocityRandomness = 0.0f, m_velocityScale = 1.0f;
    float m_weight = 1.0f, m_colourWeight = 1.0f, m_stickiness = 1.0f;
};

// Carries a field along another field's 2D velocity, linked through the
// affector's "Field Node" input; nothing below a 3D field.
class FwdFieldFieldAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUFieldAffectorNode> {
public:
    FwdFieldFieldAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_velocityScale = 1.0f, m_randomness = 0.0f;
};

class FwdFieldCurlNoiseAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUCurlNoiseAffectorNode> {
public:
    FwdFieldCurlNoiseAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_simulationSpeed = 1.0f, m_amount = 10.0f, m_noiseSize = 1.0f, m_radius = 1000.0f, m_randomness = 0.0f;
    int32_t m_normalise = 0;
};

class FwdFieldPointAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUPointAffectorNode> {
public:
    FwdFieldPointAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_velocityAmount = 1.0f, m_pointFalloffDistance = 0.5f, m_pointFalloffPower = 2.0f;
    float m_radius = 1000.0f, m_randomness = 0.0f;
};

} // namespace Tessarine::FwdFX
