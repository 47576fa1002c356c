#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdPlasmaGeneratorNode::kClassId = "9103DDEE-D3FD-4A1F-A8D1-ACF5147C090C";

namespace {
using PlasmaN = Fwd::PlasmaGeneratorNode;
constexpr FXBase::PropertyRow<PlasmaN> kPlasmaRows[] = {
        FXBase::PropertyRow<PlasmaN>{"Attributes", "Mode", "0"}.Copies(&PlasmaN::m_mode),
        {"Attributes", "Param 0", "1", &PlasmaN::m_param0},
        {"Attributes", "Param 1", "1", &PlasmaN::m_param1},
        {"Attributes", "Param 2", "1", &PlasmaN::m_param2},
        {"Attributes", "Palette Animation Rate", "0", &PlasmaN::m_paletteAnimationRate},
};
} // namespace

FwdPlasmaGeneratorNode::FwdPlasmaGeneratorNode() : FwdBaseGeneratorNode("Plasma")
{
    BindSceneNode(&m_node);
    SetName("Plasma");
    m_node.SetName("Plasma");
    FXBase::AddPropertyRows(*this, kPlasmaRows, m_node);
}

FwdPlasmaGeneratorNode::~FwdPlasmaGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdPlasmaGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::PlasmaGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::PlasmaGeneratorNode>(target, m_node);
    // The blend amount also reaches the own plasma when the target is not
    // one (the generator base drives a found generator only).
    BindEnvelope("Rendering", "Blend Amount", 0, &node.m_blendAmount);
}

} // namespace Tessarine::FwdFX
