#include "fwdfx/postfx/FwdBumpMapImageWarpNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Bump = Fwd::BumpMapWarpNode;

// The two axis amounts keep their stored default text, suffix and all.
const FXBase::PropertyRow<Bump> kBumpProperties[] = {
        {"Attributes", "Displacement Amount", "0.05", &Bump::m_displacementAmount},
        {"Attributes", "Falloff Range", "1000", &Bump::m_falloffRange},
        {"Attributes", "Displacement X Amount", "1.0f", &Bump::m_displacementXAmount},
        {"Attributes", "Displacement Y Amount", "1.0f", &Bump::m_displacementYAmount},
};

} // namespace

FwdBumpMapImageWarpNode::FwdBumpMapImageWarpNode() : FwdBasePostProcessNode("Bump Map Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBumpProperties, m_node);
    AddShaderProperty();
}

FwdBumpMapImageWarpNode::~FwdBumpMapImageWarpNode() { BindSceneNode(nullptr); }

void FwdBumpMapImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Bump& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
