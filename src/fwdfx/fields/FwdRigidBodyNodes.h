#pragma once
// The rigid-body node types: "Rigid Body Solver Test" (a solver running
// its test scene of falling boxes), "Rigid Body Force Affector" and "Rigid
// Body" (a sphere or box collider). Each embeds its run-time node and
// pushes its properties into it; "Shader" replaces the node's effect.

#include "fwd/fields/RigidBodyForceAffectorNode.h"
#include "fwd/fields/RigidBodyNode.h"
#include "fwd/fields/RigidBodySolverNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRigidBodySolverNode : public FwdBaseModifier {
public:
    FwdRigidBodySolverNode();
    ~FwdRigidBodySolverNode() override;

    const char* GetTypeName() const override { return "Rigid Body Solver"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::RigidBodySolverNode& GetSolverNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::RigidBodySolverNode m_node;
};

class FwdRigidBodyForceAffectorNode : public FwdBaseNode {
public:
    FwdRigidBodyForceAffectorNode();
    ~FwdRigidBodyForceAffectorNode() override;

    const char* GetTypeName() const override { return "Rigid Body Force Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RigidBodyForceAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_falloffMode = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::RigidBodyForceAffectorNode m_node;
};

class FwdRigidBodyNode : public FwdBaseNode {
public:
    FwdRigidBodyNode();
    ~FwdRigidBodyNode() override;

    const char* GetTypeName() const override { return "Rigid Body"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RigidBodyNode& GetCollider() { return m_node; }

private:
    int32_t m_shape = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::RigidBodyNode m_node;
};

} // namespace Tessarine::FwdFX
