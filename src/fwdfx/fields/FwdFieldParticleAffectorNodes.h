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

    FwdParticleAffectorSettings m_settings; // the shader and its answers
    Affector m_node;

private:
    const char* m_typeName;
};

class FwdFieldVortexAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUVortexAffectorNode> {
public:
    FwdFieldVortexAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

class FwdFieldTurbulenceAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUTurbulenceAffectorNode> {
public:
    FwdFieldTurbulenceAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

// Acts on 2D fields only (its effect has no volume pass). "Use Colours" is
// kept in the document and not pushed into the affector.
class FwdFieldPrimitiveAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUPrimitiveAffectorNode> {
public:
    FwdFieldPrimitiveAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

// Carries a field along another field's 2D velocity, linked through the
// affector's "Field Node" input; nothing below a 3D field.
class FwdFieldFieldAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUFieldAffectorNode> {
public:
    FwdFieldFieldAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

class FwdFieldCurlNoiseAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUCurlNoiseAffectorNode> {
public:
    FwdFieldCurlNoiseAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

class FwdFieldPointAffectorNode : public FwdFieldParticleAffectorType<Fwd::ParticleGPUPointAffectorNode> {
public:
    FwdFieldPointAffectorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

};

} // namespace Tessarine::FwdFX
