#include "fwdfx/postfx/FwdStretchPostProcessNode.h"

#include "fwdfx/postfx/EnvelopePropertyTable.h"

namespace Tessarine::FwdFX {

namespace {

using Stretch = Fwd::StretchPostProcessNode;

const EnvelopeProperty<Stretch> kStretchProperties[] = {
        {"Attributes", "Amount", "0.05", &Stretch::m_amount},
        {"Attributes", "Position", "0", &Stretch::m_position},
        {"Attributes", "Rotation", "0", &Stretch::m_rotation},
};

} // namespace

FwdStretchPostProcessNode::FwdStretchPostProcessNode() : FwdBasePostProcessNode("Stretch", true, true)
{
    BindSceneNode(&m_node);
    AddEnvelopeProperties(*this, kStretchProperties);
    AddShaderProperty();
}

FwdStretchPostProcessNode::~FwdStretchPostProcessNode() { BindSceneNode(nullptr); }

void FwdStretchPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Stretch& node = OwnTarget(target, m_node);
    BindEnvelopeProperties(*this, kStretchProperties, node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
