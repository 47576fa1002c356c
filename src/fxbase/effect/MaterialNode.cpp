/*
 * Wraps one material property group as a node: edits are evaluated, handed to the group and pushed
 * to the run-time material's parameters when there are any.
 */
#include "fxbase/effect/MaterialNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

MaterialNode::MaterialNode()
{
    SetName("Material");
    SetNodeShape(kNodeShape);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void MaterialNode::ApplyProperties(RuntimeNode* /*node*/)
{
    if (MaterialTarget* material = GetMaterialNode()) m_material.UpdateEnvelopes(this, material);
}

int MaterialNode::OnPropertyChanged(Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) property->Evaluate(0.0f, true);
    // The group may switch the normal map mode here, so this runs after the evaluation and before
    // ApplyProperties pushes the values.
    m_material.OnPropertyChanged(property);
    ApplyProperties(nullptr);
    return Node::OnPropertyChanged(property);
}

bool MaterialNode::DescribeProperty(PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
