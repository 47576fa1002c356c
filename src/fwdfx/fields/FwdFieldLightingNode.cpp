/*
 * Connects the document's field lighting settings to the run-time node that uses them. The
 * constructor registers the property rows against m_node, and ApplyProperties runs the base step
 * and then writes the chosen shader. m_node stays bound as the scene node from construction until
 * the destructor unbinds it.
 */
#include "fwdfx/fields/FwdFieldLightingNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kLightingAttributes = "Attributes";
using LightingRow = FXBase::PropertyRow<Fwd::FieldLightingNode, FwdFieldLightingNode>;

} // namespace


FwdFieldLightingNode::FwdFieldLightingNode() : FwdBaseModifier("Field Lighting")
{
    BindSceneNode(&m_node);
    SetName("Field Lighting");
    m_node.SetName("Field Lighting");
    using N = Fwd::FieldLightingNode;
    constexpr const char* g = kLightingAttributes;
    // Built once, on the first construction, and shared by later nodes: the rows hold member
    // pointers, not addresses inside one node.
    static const LightingRow kRows[] = {
            LightingRow::Of(g, Fwd::kFieldLightingParameters, &N::m_blendAmount),
            LightingRow{g, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kFieldPostBlendModes),
            LightingRow::Of(g, Fwd::kFieldLightingParameters, &N::m_shadowDensity),
            LightingRow{g, "Shader", "0"}.Keeps(&FwdFieldLightingNode::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldAffectorNode::kTypeId);
}

FwdFieldLightingNode::~FwdFieldLightingNode()
{
    // This body runs before m_node is destroyed, so the base class is not left holding a pointer
    // to a dead node.
    BindSceneNode(nullptr);
}

void FwdFieldLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FieldLightingNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldLightingNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
