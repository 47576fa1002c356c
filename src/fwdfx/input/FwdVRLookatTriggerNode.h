#pragma once
// "VR Look-At Trigger": the trigger cube of the run-time node with its
// durations, rate and hit-point markers as properties; it shows both
// trigger values ("Current Value", "Current Value With Button") every
// frame, and an out-of-range or reset-state event sets them back to 0.

#include "fwd/input/VRLookatTriggerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VRLookatTriggerValues {
    float m_hitPointColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_hitPointImage = nullptr;
};

// A document-side class for answers and events of its own, an update step of its own, values it keeps itself, an apply step of its own.
class FwdVRLookatTriggerNode
    : public NodeTypeOf<FwdVRLookatTriggerNode, FwdBaseNode, Fwd::VRLookatTriggerNode, VRLookatTriggerValues> {
public:
    using N = Fwd::VRLookatTriggerNode;
    using V = VRLookatTriggerValues;
    using R = FXBase::PropertyRequest;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "E30982F4-38DC-49BD-82F7-5C74F02CCE00";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
    static constexpr const char* kCurrentValue = "Current Value";
    static constexpr const char* kCurrentValueWithButton = "Current Value With Button";
    static constexpr const char* kShowHitPoints = "Show Hit Points";
    // Shown only while the hit points are.
    static constexpr const char* kHitPointColour = "Hit Point Colour";
    static constexpr const char* kHitPointSize = "Hit Point Size";
    static constexpr const char* kHitPointAlpha = "Hit Point Alpha";
    // The two current values are written by Update.
    static constexpr Row kRows[] = {
            Row{"Attributes", kCurrentValue, "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            Row{"Attributes", kCurrentValueWithButton, "0"}.Kind(FXBase::kRowFloat),
            Row{"Attributes", "Required Hit Duration", "1"}.Drives(&N::m_requiredHitDuration),
            Row{"Attributes", "Required Hit Duration With Button", "1"}.Drives(&N::m_requiredHitDurationWithButton),
            Row{"Attributes", "Lookat Speed Multiplier", "0.2"}.Drives(&N::m_lookatSpeedMultiplier),
            Row{"Attributes", "Check VR Controllers", "1"}.Copies(&N::m_checkControllers).Widget(R::WIDGET_CHECKBOX),
            Row{"Rendering", kShowHitPoints, "0"}.Copies(&N::m_showHitPoints).Widget(R::WIDGET_CHECKBOX),
            Row{"Rendering", kHitPointSize, "0.1"}.Drives(&N::m_hitPointSize),
            Row{"Rendering", kHitPointAlpha, "1"}.Drives(&N::m_hitPointAlpha),
            Row{"Rendering", kHitPointColour, "1,1,1,1"}.Keeps(&V::m_hitPointColour).Widget(R::WIDGET_COLOUR),
            Row{"Rendering", "Hit Point Image", "0"}.Keeps(&V::m_hitPointImage).Accepts(kImageTypes),
    };

    // The rows, then the hit points' colour and image.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    int32_t GetColour() const override { return 0xFFAAAA; }

    Fwd::VRLookatTriggerNode& GetTriggerNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
