#include "fwdfx/meshing/MeshingCsgProperties.h"

#include "fwd/meshing/MeshingBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kCsgGroup = "Attributes";
const char* const kCsgMode = "CSG Mode";
const char* const kCsgBlendWeight = "CSG Blend Weight";
const char* const kCsgAffectColour = "Affect Colour";
const char* const kCsgAlwaysEnabled = "Always Enabled (No Time Bars)";
const char* const kCsgMaterialColour = "Material Colour";
const char* const kCsgCustomCode = "Custom CSG Code";

const std::vector<PropertyAnswer>& CsgSetAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {kCsgMaterialColour, Request::WIDGET_COLOUR, {}, {}},
        {kCsgMode, Request::WIDGET_DROPDOWN, MeshingCsgModeChoices(), {}},
        {kCsgAffectColour, Request::WIDGET_CHECKBOX, {}, {}},
        {kCsgAlwaysEnabled, Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

void MeshingCsgProperties::AddProperties(FXBase::Effect* owner)
{
    m_owner = owner;
    if (!owner) return;
    owner->AddIntProperty(kCsgGroup, kCsgMode, "1", &m_csgMode);
    owner->AddFloatProperty(kCsgGroup, kCsgBlendWeight, "1", &m_blendWeight);
    owner->AddIntProperty(kCsgGroup, kCsgAffectColour, "0", &m_affectColour);
    owner->AddIntProperty(kCsgGroup, kCsgAlwaysEnabled, "0", &m_alwaysEnabled);
    owner->AddFloatProperty(kCsgGroup, kCsgMaterialColour, "1,1,1,1", m_materialColour);
    owner->AddStringProperty(kCsgGroup, kCsgCustomCode, "", &m_customCode);
}

float MeshingCsgProperties::CurrentValue(const char* name) const
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(m_owner->FindProperty(kCsgGroup, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

bool MeshingCsgProperties::DescribeProperty(FXBase::PropertyRequest& request) const
{
    if (!m_owner || !request.m_property) return false;
    if (request.m_code != Request::REQUEST_ENABLED) return AnswerFromTable(request, CsgSetAnswers());
    // In use: the colour while it paints, the weight for the modes whose
    // combination reads it, the code for the custom-code mode. Read from the
    // properties: the members are refreshed only when they are evaluated.
    const std::string& name = request.m_property->GetName();
    const int32_t mode = int32_t(CurrentValue(kCsgMode));
    if (name == kCsgMaterialColour) request.m_enabled = CurrentValue(kCsgAffectColour) != 0.0f;
    else if (name == kCsgBlendWeight) request.m_enabled = mode >= Fwd::kCsgBlend && mode <= Fwd::kCsgOffset;
    else if (name == kCsgCustomCode) request.m_enabled = mode == Fwd::kCsgCustomCode;
    else return false;
    return true;
}

void MeshingCsgProperties::ApplyToNode(Scenegraph::BaseNode* target) const
{
    if (!m_owner) return;
    if (!target) target = m_owner->GetRuntimeNode();
    if (!target || !target->IsKindOf(Fwd::MeshingBaseNode::kTypeId)) return;
    auto* node = static_cast<Fwd::MeshingBaseNode*>(target);
    m_owner->BindEnvelope(kCsgGroup, kCsgBlendWeight, 0, &node->m_csgBlendWeight);
    node->m_csgMode = m_csgMode;
    node->m_customCsgCode = m_customCode;
    std::copy(m_materialColour, m_materialColour + 4, node->m_materialColour);
    node->m_affectColour = m_affectColour;
    node->m_alwaysEnabled = m_alwaysEnabled;
}

} // namespace Tessarine::FwdFX
