#pragma once
// The base of the cloner effector node types: a transform of its own (from
// FwdBaseNode) plus what every effector shares: how strongly it acts
// ("Blend Amount"), in which space, and its falloff, the region in which
// its effect fades. The quantise and colour-ramp effectors start with an
// infinite falloff, the others with a sphere. Each effector type embeds a
// run-time effector (GetEffectorNode) into which its values are pushed.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/EffectorShape.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <iterator>
#include <type_traits>

namespace Tessarine::Scenegraph {
class BaseMoEffectorNode;
}

namespace Tessarine::FwdFX {

class FwdBaseMoEffectorNode : public FwdBaseNode {
public:
    enum FalloffMode { FALLOFF_INFINITE = 0, FALLOFF_BOX = 1, FALLOFF_LINEAR = 5, FALLOFF_SPHERE = 6, FALLOFF_PROCEDURAL = 9 };

    // Unlike FwdBaseNode, the node is named with the display name.
    FwdBaseMoEffectorNode(const char* displayName, bool infiniteFalloff);
    ~FwdBaseMoEffectorNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The transform, then the falloff, space and blend settings into the
    // given run-time node when it is an effector, else into GetEffectorNode's.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The nine "Effector Transform" values answer with the run-time
    // effector's envelopes of the same channel; the rest as every node.
    FXBase::RuntimeEnvelope* GetRuntimeValue(FXBase::Property* property) override;
    // The embedded run-time effector of the derived type (none here).
    virtual Scenegraph::BaseMoEffectorNode* GetEffectorNode() { return nullptr; }

protected:
    // The "Effector Transform" group of the plain and randomise effectors:
    // position, rotation (angles) and scale, the uniform-scale switch and
    // the three apply modes.
    void AddEffectorTransformProperties();
    // Parts of that group, for effectors that order or default them
    // otherwise: the nine values (defaults by channel: position X-Z,
    // rotation heading, pitch, bank, scale X-Z), the uniform-scale switch,
    // the three apply modes, and the three apply-to switches of position,
    // rotation and scale (all "1"), each a row.
    void AddEffectorTransformValues(const char* const defaults[9]);
    void AddUniformScaleProperty();
    void AddApplyModeProperties();
    void AddApplyToProperties();
    // 1 x apply to position + 2 x apply to rotation + 4 x apply to scale,
    // each taken as set or not.
    int32_t GetAppliedChannels() const;
    static int32_t AppliedChannels(bool position, bool rotation, bool scale);
    // The editor answers the rows leave to the effectors with apply-to
    // switches: a checkbox for "Uniform Random Scale"; "Scale Y", "Scale Z"
    // of "Effector Transform" and "Uniform Random Scale" hidden while the
    // uniform scale is set. False for other requests.
    bool DescribeAppliedChannels(FXBase::PropertyRequest& request);
    // Pushes that group into an effector: the apply modes, and the nine
    // envelopes bound to their properties ("Scale X" for all three scale
    // channels while the uniform scale is set).
    void ApplyEffectorTransform(Scenegraph::BaseMoEffectorNode& effector);

    // Position X-Z, rotation heading, pitch, bank, scale X-Z.
    float m_effectorTransform[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    int32_t m_uniformScale = 0;
    int32_t m_applyToPosition = 1;
    int32_t m_applyToRotation = 1;
    int32_t m_applyToScale = 1;

private:
    float m_falloffSize[4] = {1, 1, 1, 0};
    FXBase::PropertyRowsOf<Scenegraph::BaseMoEffectorNode, FwdBaseMoEffectorNode>* m_rows = nullptr;
    // The apply modes, where the type has them.
    FXBase::PropertyRowsOf<Scenegraph::BaseMoEffectorNode, FwdBaseMoEffectorNode>* m_applyModeRows = nullptr;
};

using Fwd::EffectorShape;

// The class a given run-time node must be to take an effector type's values:
// the type's ApplyClass where it names one (the run-time effector's base,
// whose nodes the embedded subclass draws for), else the embedded class.
template <class Self, class Runtime> struct EffectorApplyClass {
    using Type = Runtime;
};
template <class Self, class Runtime>
    requires requires { typename Self::ApplyClass; }
struct EffectorApplyClass<Self, Runtime> {
    using Type = typename Self::ApplyClass;
};

// An effector node type declared by its catalogue row and rows (see
// NodeTypeOf), the shared properties where its kShape puts them. The apply
// step pushes the applied channels and the effector transform (for a type
// that has one) into the run-time effector the values go to (ApplyEffector,
// which a type with more to push calls first); the editor answers of the
// apply-to switches are the type's where it has them.
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class EffectorTypeOf : public NodeTypeOf<Self, FwdBaseMoEffectorNode, Runtime, Owned> {
    using Type = NodeTypeOf<Self, FwdBaseMoEffectorNode, Runtime, Owned>;

public:
    // Values go to a given node of the type's class that is an effector.
    static constexpr uint32_t kApplyTypeId = Scenegraph::BaseMoEffectorNode::kTypeId;

    EffectorTypeOf() : Type(Self::kShape.m_infiniteFalloff)
    {
        // A plain test: a pointer's comparison with null is no constant
        // expression to GCC's sanitizer builds.
        if (Self::kShape.m_transformDefaults != nullptr)
            this->AddEffectorTransformValues(Self::kShape.m_transformDefaults);
        if constexpr (Self::kShape.m_uniformScale) this->AddUniformScaleProperty();
        if constexpr (Self::kShape.m_applyModes && Self::kShape.m_applyModesFirst) this->AddApplyModeProperties();
        if constexpr (Self::kShape.m_applyTo) this->AddApplyToProperties();
        if constexpr (Self::kShape.m_applyModes && !Self::kShape.m_applyModesFirst) this->AddApplyModeProperties();
        if constexpr (requires { Self::kLaterRows; }) this->DeclareRows(Self::kLaterRows);
        if constexpr (Self::kShape.m_transformAlias) this->AddGroupAlias("Effector Transform", "Attributes");
    }

    Runtime* GetEffectorNode() override { return &this->m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyEffector(target); }
    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        if constexpr (Self::kShape.m_applyTo)
            if (this->DescribeAppliedChannels(request)) return true;
        return FwdBaseMoEffectorNode::DescribeProperty(request);
    }

protected:
    auto& ApplyEffector(FXBase::RuntimeNode* target)
    {
        using Applied = typename EffectorApplyClass<Self, Runtime>::Type;
        FwdBaseMoEffectorNode::ApplyProperties(target);
        uint32_t typeId = this->ApplyTypeId();
        if constexpr (!std::is_same_v<Applied, Runtime>) typeId = Applied::kTypeId;
        Applied& node = FXBase::ApplyTargetOf<Applied>(target, this->m_node, typeId);
        // A plain test, as in the constructor: GCC's sanitizer builds take no
        // pointer's comparison with null as a constant expression.
        if (Self::kShape.m_transformDefaults != nullptr) {
            node.m_activeChannels = this->GetAppliedChannels();
            this->ApplyEffectorTransform(node);
        }
        return node;
    }
};

} // namespace Tessarine::FwdFX
