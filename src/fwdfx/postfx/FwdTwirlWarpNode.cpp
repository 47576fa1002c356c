/*
 * Offers the two twirl values and a shader as properties, and on each apply lets the base act
 * first, then hands the shader to the node that OwnTarget picks.
 */
#include "fwdfx/postfx/FwdTwirlWarpNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using TwirlProperty = FXBase::PropertyRow<Fwd::TwirlImageWarpNode>;
const TwirlProperty kTwirlProperties[] = {
        {"Attributes", "Radial Scale", "1", &Fwd::TwirlImageWarpNode::m_radialScale},
        {"Attributes", "Angle Offset", "0", &Fwd::TwirlImageWarpNode::m_angleOffset},
};

} // namespace

FwdTwirlWarpNode::FwdTwirlWarpNode() : FwdBasePostProcessNode("Twirl Image Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kTwirlProperties, m_node);
    // Added after the rows, so the shader property follows the two twirl values.
    AddShaderProperty();
}

// Unbinds before the base is destroyed, which happens after this body.
FwdTwirlWarpNode::~FwdTwirlWarpNode() { BindSceneNode(nullptr); }

void FwdTwirlWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TwirlImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
