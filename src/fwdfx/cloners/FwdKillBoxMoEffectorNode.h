#pragma once
// "Kill Box Effector": removes the clones inside its falloff (a sphere by
// default). It has only the properties every effector has, declared by its
// catalogue row and an empty shape (EffectorTypeOf).

#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdKillBoxMoEffectorNode : public EffectorTypeOf<FwdKillBoxMoEffectorNode, Fwd::KillBoxMoEffectorNode> {
public:
    static constexpr const char* kClassId = "7CFC9ABA-CDAF-420D-B26D-2C85F41C81D7";
    using ApplyClass = Scenegraph::KillBoxMoEffectorNode;
    static constexpr EffectorShape kShape{.m_applyTo = false, .m_applyModes = false, .m_transformAlias = false};
};

} // namespace Tessarine::FwdFX
