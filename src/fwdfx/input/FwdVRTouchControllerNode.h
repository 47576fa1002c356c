#pragma once
// "VR Controller": picks one tracked device of the head-mounted display
// ("Controller Id") and shows where it is: while the run-time node takes
// its transform from the device, the six position and rotation properties
// of "Transform" are written with it every frame and the whole group is
// shown as output.

#include "fwd/input/VRTouchControllerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), an update step of its own.
class FwdVRTouchControllerNode : public NodeTypeOf<FwdVRTouchControllerNode, FwdBaseNode, Fwd::VRTouchControllerNode> {
public:
    using N = Fwd::VRTouchControllerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "16D45AA6-C5FE-4710-9E34-BF3C42BAC546";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kControllers[] = {
            {0, "Left Touch Controller"}, {1, "Right Touch Controller"}, {10, "Oculus Remote"}, {2, "Vive Tracker 1"},
            {3, "Vive Tracker 2"},        {4, "Vive Tracker 3"},         {5, "Vive Tracker 4"}, {6, "Vive Tracker 5"},
            {7, "Vive Tracker 6"},        {8, "Vive Tracker 7"},         {9, "Vive Tracker 8"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Controller Id", "0"}.Copies(&N::m_controllerId).NumberedChoices(kControllers),
    };

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void Update(FXBase::UpdateContext& context) override;
    int32_t GetColour() const override { return 0xFFAAAA; }

    Fwd::VRTouchControllerNode& GetControllerNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
