/*
 * Lets a document edit a field's mesh collision affector. Rows registered in the constructor feed
 * the run-time node, and each apply step adds the shader after the base class has run. The
 * run-time node is bound on construction and unbound on destruction.
 */
#include "fwdfx/fields/FwdFieldMeshCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kMeshCollisionAttributes = "Attributes";
using MeshCollisionRow = FXBase::PropertyRow<Fwd::FieldMeshCollisionAffectorNode, FwdFieldMeshCollisionAffectorNode>;

} // namespace

FwdFieldMeshCollisionAffectorNode::FwdFieldMeshCollisionAffectorNode()
    : FwdBaseNode("Field 3D Object Collision Affector")
{
    BindSceneNode(&m_node);
    SetName("Field 3D Object Collision Affector");
    m_node.SetName("Field 3D Object Collision Affector");
    using N = Fwd::FieldMeshCollisionAffectorNode;
    constexpr const char* g = kMeshCollisionAttributes;
    // The velocity row takes its description from the parameter table and then sets its own
    // default, "1". "Invert Shape" is copied into the node, while "Shader" only fills m_shader.
    static const MeshCollisionRow kRows[] = {
            MeshCollisionRow::Of(g, Fwd::kFieldMeshCollisionAffectorParameters, &N::m_collisionVelocity).Default("1"),
            MeshCollisionRow{g, "Invert Shape", "0"}
                    .Copies(&N::m_invertShape)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            MeshCollisionRow{g, "Shader", "0"}
                    .Keeps(&FwdFieldMeshCollisionAffectorNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFieldMeshCollisionAffectorNode::~FwdFieldMeshCollisionAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldMeshCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::FieldMeshCollisionAffectorNode>(target, m_node);
    // The node needs the shader inside the resource, so it is looked up again on each apply and a
    // newly picked resource is used from then on.
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
