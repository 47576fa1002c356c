#pragma once
// The rigid-body node types: "Rigid Body Solver Test" (a solver running
// its test scene of falling boxes), "Rigid Body Force Affector" and "Rigid
// Body" (a sphere or box collider). Each embeds its run-time node and
// pushes its properties into it; "Shader" replaces the node's effect. The
// new nodes keep the factory's names.

#include "fwd/fields/RigidBodyForceAffectorNode.h"
#include "fwd/fields/RigidBodyNode.h"
#include "fwd/fields/RigidBodySolverNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: it hands its shader to the solver by a call (HandShader).
class FwdRigidBodySolverNode : public FieldTypeOf<FwdRigidBodySolverNode, FwdBaseModifier, Fwd::RigidBodySolverNode> {
public:
    static constexpr const char* kClassId = "BB4DED8F-7B60-4589-9907-F1E9B39BBA9B";
    static constexpr const char* kTypeName = "Rigid Body Solver";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr Row kRows[] = {ShaderRow("Attributes")};

    static void HandShader(Fwd::RigidBodySolverNode& node, Fwd::BaseShader* shader)
    {
        node.GetSolver().SetEffect(shader);
    }

    Fwd::RigidBodySolverNode& GetSolverNode() { return m_node; }
};

struct RigidBodyForceAffectorValues : FieldShaderOwner {
    int32_t m_falloffMode = 0; // read by the enabled answers
};

// A class of its own: answers, and values it keeps.
class FwdRigidBodyForceAffectorNode
    : public FieldTypeOf<FwdRigidBodyForceAffectorNode, FwdBaseNode, Fwd::RigidBodyForceAffectorNode,
                         RigidBodyForceAffectorValues> {
public:
    using N = Fwd::RigidBodyForceAffectorNode;
    static constexpr const char* kClassId = "3185EF90-B29D-4DF5-8C91-3B97C2A76D11";
    static constexpr const char* kTypeName = "Rigid Body Force Affector";
    static constexpr const char* kNodeName = "Force Affector";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr auto kShaderSlot = &N::m_currentEffect;
    static constexpr FXBase::PropertyChoice kForceModes[] = {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr FXBase::PropertyChoice kFalloffModes[] = {{0, "Infinite"}, {1, "Spherical"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRigidBodyForceAffectorParameters, &N::m_amount),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_forceMode).NumberedChoices(kForceModes),
            Row{"Attributes", "Falloff Mode", "0"}
                    .Copies(&N::m_falloffMode)
                    .Keeps(&RigidBodyForceAffectorValues::m_falloffMode)
                    .NumberedChoices(kFalloffModes),
            Row::Of("Attributes", Fwd::kRigidBodyForceAffectorParameters, &N::m_innerRadius),
            Row::Of("Attributes", Fwd::kRigidBodyForceAffectorParameters, &N::m_outerRadius),
            Row::Of("Attributes", Fwd::kRigidBodyForceAffectorParameters, &N::m_randomness),
            ShaderRow("Attributes"),
    };

    FwdRigidBodyForceAffectorNode() { SetColour(0x508AFF); }
    // The radii are off while the force reaches everywhere.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RigidBodyForceAffectorNode& GetAffector() { return m_node; }
};

struct RigidBodyValues : FieldShaderOwner {
    int32_t m_shape = 0; // read by the enabled answers
};

// A class of its own: answers, and values it keeps and pushes in its own apply step.
class FwdRigidBodyNode : public FieldTypeOf<FwdRigidBodyNode, FwdBaseNode, Fwd::RigidBodyNode, RigidBodyValues> {
public:
    using N = Fwd::RigidBodyNode;
    static constexpr const char* kClassId = "6B0E0D4A-4B75-4094-9576-4B2F89606B95";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr auto kShaderSlot = &N::m_currentEffect;
    static constexpr FXBase::PropertyChoice kBodyModes[] = {{0, "Static"}, {1, "Kinematic"}, {2, "Dynamic"}};
    static constexpr FXBase::PropertyChoice kBodyShapes[] = {{0, "Sphere"}, {2, "Box"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kBodyModes),
            Row{"Attributes", "Shape", "0"}
                    .Copies(&N::m_shape)
                    .Keeps(&RigidBodyValues::m_shape)
                    .NumberedChoices(kBodyShapes),
            Row::Of("Attributes", Fwd::kRigidBodyParameters, &N::m_radius),
            Row::Of("Attributes", Fwd::kRigidBodyParameters, &N::m_sizeX),
            Row::Of("Attributes", Fwd::kRigidBodyParameters, &N::m_sizeY),
            Row::Of("Attributes", Fwd::kRigidBodyParameters, &N::m_sizeZ),
            Row::Of("Attributes", Fwd::kRigidBodyParameters, &N::m_mass),
            ShaderRow("Attributes"),
    };

    FwdRigidBodyNode() { SetColour(0x508AFF); }
    // The radius is on for a sphere, the sizes for a box.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RigidBodyNode& GetCollider() { return m_node; }
};

} // namespace Tessarine::FwdFX
