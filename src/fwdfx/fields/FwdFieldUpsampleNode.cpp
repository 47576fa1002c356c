/*
 * Registers the upsampler's two properties and hands its shader to the run-time node. The
 * turbulence row points into that node, while the shader resource stays on the document side until
 * ApplyProperties resolves it.
 */
#include "fwdfx/fields/FwdFieldUpsampleNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kUpsampleAttributes = "Attributes";
using UpsampleRow = FXBase::PropertyRow<Fwd::FieldUpsampleNode, FwdFieldUpsampleNode>;

} // namespace

FwdFieldUpsampleNode::FwdFieldUpsampleNode() : FwdBaseModifier("Field Upsample")
{
    BindSceneNode(&m_node);
    SetName("Field Upsample");
    m_node.SetName("Field Upsample");
    // Shared by all instances, so it names members and never a particular node.
    static const UpsampleRow kRows[] = {
            UpsampleRow::Of(kUpsampleAttributes, Fwd::kFieldUpsampleParameters, &Fwd::FieldUpsampleNode::m_turbulenceAmount),
            UpsampleRow{kUpsampleAttributes, "Shader", "0"}
                    .Keeps(&FwdFieldUpsampleNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldAffectorNode::kTypeId);
}

FwdFieldUpsampleNode::~FwdFieldUpsampleNode()
{
    // Unbinds while m_node still exists; it is destroyed only after this body.
    BindSceneNode(nullptr);
}

void FwdFieldUpsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FieldUpsampleNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldUpsampleNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    // Written after the base step, to the target's node and not necessarily to m_node.
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
