#pragma once
// "Water Ripple Deformer": the document side of the deformer that shows an
// image through rippling water. The six float properties drive its
// envelopes; "Trigger Source Channel" picks a linked field's velocities (0)
// or colours; "Width" and "Height" override the grid size (each kept within
// [0, 8192]); "Shader" replaces the water solver's effect.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/FieldWaterRippleAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct WaterRippleAffectorValues {
    int m_width = 0;
    int m_height = 0;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdWaterRippleAffectorNode : public NodeTypeOf<FwdWaterRippleAffectorNode, FwdBaseNode,
                                                     Fwd::FieldWaterRippleAffectorNode, WaterRippleAffectorValues> {
public:
    using N = Fwd::FieldWaterRippleAffectorNode;
    using V = WaterRippleAffectorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "44C46CBD-8AFC-476A-AFB9-3C1E297757B8";
    static constexpr const char* kTypeName = "Field Water Ripple Affector";
    static constexpr const char* kNodeName = "Field Ripple Affector";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr PropertyChoice kTriggerChannels[] = {{0, "Velocities"}, {1, "Colours"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Simulation Speed", "1"}.Drives(&N::m_simulationSpeed),
            Row{"Attributes", "Speed", "1"}.Drives(&N::m_speed),
            Row{"Attributes", "Length", "1"}.Drives(&N::m_length),
            Row{"Attributes", "Displacement Scale", "0.01"}.Drives(&N::m_displacementScale),
            Row{"Attributes", "Velocity Dampening", "0"}.Drives(&N::m_velocityDampening),
            Row{"Attributes", "Brightness", "0"}.Drives(&N::m_brightness),
            Row{"Attributes", "Trigger Source Channel", "0"}
                    .Copies(&N::m_fieldChannel)
                    .NumberedChoices(kTriggerChannels),
            Row{"Attributes", "Width", "0"}.Keeps(&V::m_width),
            Row{"Attributes", "Height", "0"}.Keeps(&V::m_height),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    // The rows, then the solver's effect and the grid size overrides.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldWaterRippleAffectorNode& GetRipples() { return m_node; }
};

} // namespace Tessarine::FwdFX
