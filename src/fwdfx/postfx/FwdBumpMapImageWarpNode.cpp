/*
 * Ties four envelope properties and a shader to the run-time bump warp node. The constructor binds
 * the embedded node, adds the rows and then the shader property; ApplyProperties lets the base
 * apply first and then gives the shader to the target.
 */
#include "fwdfx/postfx/FwdBumpMapImageWarpNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Bump = Fwd::BumpMapWarpNode;

// The two axis amounts keep their stored default text, suffix and all.
const FXBase::PropertyRow<Bump> kBumpProperties[] = {
        FXBase::PropertyRow<Bump>::Of("Attributes", Fwd::kBumpMapWarpNodeParameters, &Bump::m_displacementAmount)
                .Default("0.05"),
        FXBase::PropertyRow<Bump>::Of("Attributes", Fwd::kBumpMapWarpNodeParameters, &Bump::m_falloffRange)
                .Default("1000"),
        FXBase::PropertyRow<Bump>::Of("Attributes", Fwd::kBumpMapWarpNodeParameters, &Bump::m_displacementXAmount)
                .Default("1.0f"),
        FXBase::PropertyRow<Bump>::Of("Attributes", Fwd::kBumpMapWarpNodeParameters, &Bump::m_displacementYAmount)
                .Default("1.0f"),
};

} // namespace

FwdBumpMapImageWarpNode::FwdBumpMapImageWarpNode() : FwdBasePostProcessNode("Bump Map Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBumpProperties, m_node);
    // Pairs with HandOverShader in ApplyProperties: this call adds the property, that one carries
    // its shader to the node.
    AddShaderProperty();
}

// Unbinds while m_node still exists; members are destroyed before the base.
FwdBumpMapImageWarpNode::~FwdBumpMapImageWarpNode() { BindSceneNode(nullptr); }

void FwdBumpMapImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Bump& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
