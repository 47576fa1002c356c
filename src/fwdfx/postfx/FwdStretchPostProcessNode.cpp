/*
 * Binds the stretch effect's run-time node to three numeric document properties and a shader. On
 * apply the base step runs first, and only the shader is handed over explicitly.
 */
#include "fwdfx/postfx/FwdStretchPostProcessNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Stretch = Fwd::StretchPostProcessNode;

// Each row names its group, property, default and the node member it drives. None keeps a value in
// the document-side class, which is why ApplyProperties copies no numbers.
const FXBase::PropertyRow<Stretch> kStretchProperties[] = {
        {"Attributes", "Amount", "0.05", &Stretch::m_amount},
        {"Attributes", "Position", "0", &Stretch::m_position},
        {"Attributes", "Rotation", "0", &Stretch::m_rotation},
};

} // namespace

FwdStretchPostProcessNode::FwdStretchPostProcessNode() : FwdBasePostProcessNode("Stretch", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kStretchProperties, m_node);
    AddShaderProperty();
}

FwdStretchPostProcessNode::~FwdStretchPostProcessNode() { BindSceneNode(nullptr); }

void FwdStretchPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Stretch& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
