/*
 * Keeps a group of document properties in step with the scalar parameters of a chosen effect. A
 * change of "Shader" assigns the effect to the embedded node, rebuilds its parameters and the
 * group, and binds the two by name. ApplyProperties does the assigning and binding for the node it
 * is given, but leaves the group alone.
 */
#include "fwdfx/postfx/FwdCustomShaderPostFXNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdCustomShaderPostFXNode::FwdCustomShaderPostFXNode()
    : FwdBasePostProcessNode("Custom Shader Post Effect", false, false)
{
    BindSceneNode(&m_node);
    // No rows: the parameters are built from the chosen shader's own.
    AddShaderProperty();
}

FwdCustomShaderPostFXNode::~FwdCustomShaderPostFXNode()
{
    if (m_oldParameterGroup) m_oldParameterGroup->Release();
    BindSceneNode(nullptr);
}

void FwdCustomShaderPostFXNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CustomShaderPostProcess& node = OwnTarget(target, m_node);
    Fwd::BaseShader* shader = ShaderResource::GetShaderOf(m_shaderResource);
    // Building replaces the envelopes, so it is done only when the effect differs from the one the
    // node already has.
    if (node.GetAssignedEffect() != shader) {
        node.AssignEffect(shader);
        node.BuildParameters();
    }
    BindParameters(node);
}

void FwdCustomShaderPostFXNode::BindParameters(Fwd::CustomShaderPostProcess& node)
{
    FXBase::PropertyGroup* group = FindGroup(kParameterGroup);
    if (!group) return;
    for (int32_t i = 0; i < node.GetParameterCount(); ++i) {
        Scenegraph::Envelope* envelope = node.GetParameterEnvelope(i);
        FXBase::Property* property = group->FindProperty(envelope->GetName());
        // The kind is checked before the cast below; a property of another kind is left unbound.
        if (property && property->GetPropertyType() == FXBase::Property::KIND_NUMBER)
            FXBase::FillEnvelopeFromProperty(static_cast<FXBase::PropertyNumber*>(property), 0, envelope);
    }
}

int FwdCustomShaderPostFXNode::OnPropertyChanged(FXBase::Property* property)
{
    // The group is compared too, so an effect parameter that happens to be named "Shader" does not
    // start a rebuild.
    if (property && property->GetName() == "Shader" && property->GetParentGroup() &&
        property->GetParentGroup()->GetName() == "Attributes") {
        // Brings m_shaderResource up to date before it is read below.
        property->Evaluate(0.0f, true);
        // The document's views of the envelopes about to go are dropped
        // before the rebuild; the parameters are bound again after it.
        BindSceneNode(&m_node);
        m_node.AssignEffect(ShaderResource::GetShaderOf(m_shaderResource));
        m_node.BuildParameters();
        RebuildParameterGroup();
        ResolveInputLinks();
        BindParameters(m_node);
    }
    return FwdBasePostProcessNode::OnPropertyChanged(property);
}

void FwdCustomShaderPostFXNode::RebuildParameterGroup()
{
    if (m_oldParameterGroup) {
        m_oldParameterGroup->Release();
        m_oldParameterGroup = nullptr;
    }
    if (FXBase::PropertyGroup* current = FindGroup(kParameterGroup)) {
        RemoveGroup(current); // the manager's reference is now ours
        m_oldParameterGroup = current;
    }
    // The group taken out above stays in m_oldParameterGroup until the next rebuild or the
    // destructor releases it.
    if (m_node.GetParameterCount() == 0) return;
    auto* group = new FXBase::PropertyGroup();
    group->SetName(kParameterGroup);
    group->SetExpanded(true);
    for (int32_t i = 0; i < m_node.GetParameterCount(); ++i) {
        const char* name = m_node.GetParameterEnvelope(i)->GetName();
        // If the old group has A and B and the new effect has B and C, B moves over, C starts at 0
        // and A stays behind in the old group.
        FXBase::Property* kept = m_oldParameterGroup ? m_oldParameterGroup->FindProperty(name) : nullptr;
        if (kept && m_oldParameterGroup->RemoveProperty(kept))
            group->AddProperty(kept); // the old group's reference moves with it
        else
            group->AddFloatProperty(name, "0", nullptr);
    }
    AddGroup(group);
    // Drops the reference from creation; the manager's own keeps the group alive.
    group->Release();
}

} // namespace Tessarine::FwdFX
