/*
 * Declares the shared CSG properties on an owner effect, tells the editor which of them are in
 * use, and pushes their values into a meshing node. AddProperties must run first: it sets the
 * owner and the row table that the other methods rely on, and until then they answer false or do
 * nothing. Numbers go through the row table, while the custom code and the material colour are
 * copied separately.
 */
#include "fwdfx/meshing/MeshingCsgProperties.h"

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Meshing = Fwd::MeshingBaseNode;
using CsgRow = FXBase::PropertyRow<Meshing, MeshingCsgProperties>;

constexpr const char* kCsgGroup = "Attributes";
constexpr const char* kCsgMode = "CSG Mode";
constexpr const char* kCsgBlendWeight = "CSG Blend Weight";
constexpr const char* kCsgAffectColour = "Affect Colour";
constexpr const char* kCsgMaterialColour = "Material Colour";
constexpr const char* kCsgCustomCode = "Custom CSG Code";
// The row of the custom code, whose text the table keeps.
constexpr size_t kCustomCodeRow = 5;

} // namespace

void MeshingCsgProperties::AddProperties(FXBase::Effect* owner)
{
    m_owner = owner;
    if (!owner) return;
    using S = MeshingCsgProperties;
    // Static, so the row descriptions are shared by all instances and outlive them; the values
    // belong to each instance.
    static const CsgRow kRows[] = {
            CsgRow{kCsgGroup, kCsgMode, "1"}.Copies(&Meshing::m_csgMode).NumberedChoices(kMeshingCsgModes),
            CsgRow{kCsgGroup, kCsgBlendWeight, "1"}.Drives(&Meshing::m_csgBlendWeight),
            CsgRow{kCsgGroup, kCsgAffectColour, "0"}.Copies(&Meshing::m_affectColour).Widget(Request::WIDGET_CHECKBOX),
            CsgRow{kCsgGroup, "Always Enabled (No Time Bars)", "0"}
                    .Copies(&Meshing::m_alwaysEnabled)
                    .Widget(Request::WIDGET_CHECKBOX),
            CsgRow{kCsgGroup, kCsgMaterialColour, "1,1,1,1"}.Keeps(&S::m_materialColour).Widget(Request::WIDGET_COLOUR),
            CsgRow{kCsgGroup, kCsgCustomCode, ""}.Kind(FXBase::kRowText),
    };
    // Catches an added or removed row but not a reordering: the custom code must stay sixth, at
    // index 5, because its text is looked up by that index.
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCustomCodeRow + 1);
    // Applied by ApplyToNode, to whichever meshing node the owner names.
    m_rows = &FXBase::KeepRowTable<Meshing, S>(*owner, kRows, sizeof(kRows) / sizeof(kRows[0]), nullptr, this, 0u);
}

const std::string& MeshingCsgProperties::CustomCode() const
{
    // Gives the returned reference something lasting to point to when no rows have been declared.
    static const std::string kNone;
    return m_rows ? m_rows->Values().m_texts[kCustomCodeRow] : kNone;
}

// Uses the owner unchecked, so the caller must have tested it. A property that is missing or not a
// number reads as 0.
float MeshingCsgProperties::CurrentValue(const char* name) const
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(m_owner->FindProperty(kCsgGroup, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

// True means the enabled flag was filled in; false leaves the request untouched for the owner to
// answer.
bool MeshingCsgProperties::DescribeProperty(FXBase::PropertyRequest& request) const
{
    if (!m_owner || !request.m_property || request.m_code != Request::REQUEST_ENABLED) return false;
    // In use: the colour while it paints, the weight for the modes whose
    // combination reads it, the code for the custom-code mode. Read from the
    // properties: the members are refreshed only when they are evaluated.
    const std::string& name = request.m_property->GetName();
    // The mode is stored as a float channel and cut to a whole number for the comparisons below.
    const int32_t mode = int32_t(CurrentValue(kCsgMode));
    if (name == kCsgMaterialColour) request.m_enabled = CurrentValue(kCsgAffectColour) != 0.0f;
    else if (name == kCsgBlendWeight) request.m_enabled = mode >= Fwd::kCsgBlend && mode <= Fwd::kCsgOffset;
    else if (name == kCsgCustomCode) request.m_enabled = mode == Fwd::kCsgCustomCode;
    else return false;
    return true;
}

void MeshingCsgProperties::ApplyToNode(Scenegraph::BaseNode* target) const
{
    if (!m_owner || !m_rows) return;
    if (!target) target = m_owner->GetRuntimeNode();
    // This check is what permits the static cast below; another kind of node would be written to
    // as if it were a meshing node.
    if (!target || !target->IsKindOf(Meshing::kTypeId)) return;
    auto* node = static_cast<Meshing*>(target);
    m_rows->ApplyTo(*m_owner, *node);
    // The text row is bound to no member of the node, so its value has to be copied by hand.
    node->m_customCsgCode = CustomCode();
    // The colour row keeps its value in this object, so all four channels are copied across here.
    std::copy(m_materialColour, m_materialColour + 4, node->m_materialColour);
}

} // namespace Tessarine::FwdFX
