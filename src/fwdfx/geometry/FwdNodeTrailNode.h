#pragma once
// "Node Trail": the document half of the node that records the path of the
// node linked to its "Trail Source Node". It pushes "Show Spline" (1 for
// any value but 0) and the update shader, and clears the trail when the
// node leaves its time range, when the state is reset, and at a time loop
// while "Update Time Mode" is "Locked To Timecode"; see Fwd::NodeTrailNode.
// Declared by its catalogue row and rows (GeometryTypeOf).

#include "fwd/geometry/NodeTrailNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// What the trail's steps read, as the document gives it.
struct NodeTrailValues {
    int32_t m_updateTimeMode = 1;
    int32_t m_showSpline = 1;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdNodeTrailNode : public GeometryTypeOf<FwdNodeTrailNode, Fwd::NodeTrailNode, NodeTrailValues> {
public:
    using V = NodeTrailValues;
    using Row = FXBase::PropertyRow<Fwd::NodeTrailNode, V>;
    static constexpr const char* kClassId = "684EDCA8-9812-470B-87A4-7608391F4E8F";
    static constexpr int32_t kColour = 0x7DAA78;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Update Time Mode", "1"}
                    .Keeps(&V::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
            Row{"Visualisation", "Show Spline", "1"}.Keeps(&V::m_showSpline).Widget(GeometryNames::kCheckBox),
            Row{GeometryNames::kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    Fwd::NodeTrailNode& GetTrailNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
