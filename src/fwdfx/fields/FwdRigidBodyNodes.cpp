#include "fwdfx/fields/FwdRigidBodyNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using RigidBodyRequest = FXBase::PropertyRequest;
constexpr const char* kRigidBodyAttributes = "Attributes";
constexpr const char* kShader = "Shader";
constexpr const char* kMode = "Mode";
constexpr const char* kInnerRadius = "Inner Radius";
constexpr const char* kOuterRadius = "Outer Radius";
constexpr const char* kRadius = "Radius";
constexpr const char* kSizeX = "Size X";
constexpr const char* kSizeY = "Size Y";
constexpr const char* kSizeZ = "Size Z";
constexpr int32_t kRigidBodyColour = 0x508AFF;
constexpr FXBase::PropertyChoice kForceModes[] = {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}};
constexpr FXBase::PropertyChoice kFalloffModes[] = {{0, "Infinite"}, {1, "Spherical"}};
constexpr FXBase::PropertyChoice kBodyModes[] = {{0, "Static"}, {1, "Kinematic"}, {2, "Dynamic"}};
constexpr FXBase::PropertyChoice kBodyShapes[] = {{0, "Sphere"}, {2, "Box"}};
using SolverRow = FXBase::PropertyRow<Fwd::RigidBodySolverNode, FwdRigidBodySolverNode>;
using ForceRow = FXBase::PropertyRow<Fwd::RigidBodyForceAffectorNode, FwdRigidBodyForceAffectorNode>;
using BodyRow = FXBase::PropertyRow<Fwd::RigidBodyNode, FwdRigidBodyNode>;

// Request 12 for a property that only applies to some settings: the answer,
// or false when the request is another one or about another property.
bool AnswerEnabled(RigidBodyRequest& request, std::initializer_list<const char*> names, bool enabled)
{
    if (request.m_code != RigidBodyRequest::REQUEST_ENABLED || !request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const char* n : names)
        if (name == n) {
            request.m_enabled = enabled;
            return true;
        }
    return false;
}

} // namespace

// ---- "Rigid Body Solver Test"

FwdRigidBodySolverNode::FwdRigidBodySolverNode() : FwdBaseModifier("Rigid Body Solver")
{
    BindSceneNode(&m_node);
    static const SolverRow kRows[] = {
            SolverRow{kRigidBodyAttributes, kShader, "0"}
                    .Keeps(&FwdRigidBodySolverNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRigidBodySolverNode::~FwdRigidBodySolverNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodySolverNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* given = dynamic_cast<Fwd::RigidBodySolverNode*>(FXBase::SceneNodeOf(target));
    Fwd::RigidBodySolverNode& node = given ? *given : m_node;
    node.GetSolver().SetEffect(ShaderResource::GetShaderOf(m_shader));
}

// ---- "Rigid Body Force Affector"

FwdRigidBodyForceAffectorNode::FwdRigidBodyForceAffectorNode() : FwdBaseNode("Force Affector")
{
    BindSceneNode(&m_node);
    SetColour(kRigidBodyColour);
    using N = Fwd::RigidBodyForceAffectorNode;
    using T = FwdRigidBodyForceAffectorNode;
    static const ForceRow kRows[] = {
            ForceRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyForceAffectorParameters, &N::m_amount),
            ForceRow{kRigidBodyAttributes, kMode, "0"}.Copies(&N::m_forceMode).NumberedChoices(kForceModes),
            ForceRow{kRigidBodyAttributes, "Falloff Mode", "0"}
                    .Copies(&N::m_falloffMode)
                    .Keeps(&T::m_falloffMode)
                    .NumberedChoices(kFalloffModes),
            ForceRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyForceAffectorParameters, &N::m_innerRadius),
            ForceRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyForceAffectorParameters, &N::m_outerRadius),
            ForceRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyForceAffectorParameters, &N::m_randomness),
            ForceRow{kRigidBodyAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRigidBodyForceAffectorNode::~FwdRigidBodyForceAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyForceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RigidBodyForceAffectorNode& node = FXBase::ApplyTargetOf<Fwd::RigidBodyForceAffectorNode>(target, m_node);
    node.m_currentEffect = ShaderResource::GetShaderOf(m_shader);
}

bool FwdRigidBodyForceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerEnabled(request, {kInnerRadius, kOuterRadius}, m_falloffMode != 0) ||
           FwdBaseNode::DescribeProperty(request);
}

// ---- "Rigid Body"

FwdRigidBodyNode::FwdRigidBodyNode() : FwdBaseNode("Rigid Body")
{
    BindSceneNode(&m_node);
    SetColour(kRigidBodyColour);
    using N = Fwd::RigidBodyNode;
    using T = FwdRigidBodyNode;
    static const BodyRow kRows[] = {
            BodyRow{kRigidBodyAttributes, kMode, "0"}.Copies(&N::m_mode).NumberedChoices(kBodyModes),
            BodyRow{kRigidBodyAttributes, "Shape", "0"}
                    .Copies(&N::m_shape)
                    .Keeps(&T::m_shape)
                    .NumberedChoices(kBodyShapes),
            BodyRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyParameters, &N::m_radius),
            BodyRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyParameters, &N::m_sizeX),
            BodyRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyParameters, &N::m_sizeY),
            BodyRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyParameters, &N::m_sizeZ),
            BodyRow::Of(kRigidBodyAttributes, Fwd::kRigidBodyParameters, &N::m_mass),
            BodyRow{kRigidBodyAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRigidBodyNode::~FwdRigidBodyNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RigidBodyNode& node = FXBase::ApplyTargetOf<Fwd::RigidBodyNode>(target, m_node);
    node.m_currentEffect = ShaderResource::GetShaderOf(m_shader);
}

bool FwdRigidBodyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerEnabled(request, {kRadius}, m_shape == Fwd::RigidBodyNode::kSphere) ||
           AnswerEnabled(request, {kSizeX, kSizeY, kSizeZ}, m_shape == Fwd::RigidBodyNode::kBox) ||
           FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
