#pragma once
// A node type of the lighting folder declared by its tables (see
// NodeTypeOf): the new node takes the type's name and the node editor's
// colour the type gives where it gives one (kColour), which is not always
// its catalogue row's.
// Values the type keeps for its own steps live in Owned; the run-time node
// is GetRuntimeNode().

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/lights/LightNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class Owned = FXBase::NoOwner, class Base = FwdBaseModifier>
class LightingTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    LightingTypeOf()
    {
        if constexpr (requires { Self::kColour; }) this->SetColour(Self::kColour);
    }

    Runtime& GetRuntimeNode() { return this->m_node; }
};

// A light source type: its rows name the scene graph's light, so that they
// reach any light the type is applied to (another node's light as well as
// its own), and so does its own step, ApplyOwn(Scenegraph::LightNode&),
// called last; the light takes the node's name. The node editor shows all
// light sources in the lights' colour.
template <class Self, class Runtime, class Owned, class Base = FwdBaseModifier>
class LightSourceTypeOf : public LightingTypeOf<Self, Runtime, Owned, Base> {
public:
    using Row = FXBase::PropertyRow<Scenegraph::LightNode, Owned>;
    static constexpr uint32_t kApplyTypeId = Scenegraph::LightNode::kPrime;
    static constexpr int32_t kColour = LightNames::kNodeColour;

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Base::ApplyProperties(target);
        Scenegraph::LightNode& light = FXBase::ApplyTargetOf<Scenegraph::LightNode>(target, this->m_node, kApplyTypeId);
        light.SetName(this->GetName().c_str());
        static_cast<Self&>(*this).ApplyOwn(light);
    }
};

} // namespace Tessarine::FwdFX
