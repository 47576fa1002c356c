#pragma once
// The render side's spline: the scene-graph spline whose knots other nodes
// follow. The node type that owns it sets how time runs along it, whether
// it loops and whether it is shown. For GPU readers (the spline cloner) it
// keeps its knots as SplineStruct records in a structured buffer, one per
// knot, uploaded again whenever they change.

#include "core/system/Ref.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/rigs/SplineNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

struct SplineStruct;

class SplineNode : public Scenegraph::SplineNode {
public:
    SplineNode();
    ~SplineNode() override;

    // The knots as SplineStruct records (position, next position, the
    // segment's end and start tangents, up, scale, knot times and
    // normalised arc lengths), brought up to date; null without knots or
    // a device.
    D3D11::StructuredBuffer* GetPointBuffer();
    uint32_t GetPointCount() const { return uint32_t(GetNumKnots()); }
    bool IsClosed() const { return m_looping; }

    // The records of the current knots.
    void BuildPointRecords(std::vector<SplineStruct>& out) const;

private:
    Core::Ref<D3D11::StructuredBuffer> m_pointBuffer;
    std::vector<SplineStruct> m_uploaded;
};

// Its rows and values go to any given spline node, not only this engine's
// own kind; the node editor shows it in the family colour.
struct SplineNodeType : Scenegraph::NodeTypeDeclaration<SplineNode> {
    using S = Scenegraph::SplineNode;
    using Row = Scenegraph::PropertyRow<S>;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"72481F58-C739-469A-A63B-0F738A03C186", "Spline",
                                                            "Spline", "Geometry", 0xCCAA99, "FwdSplineNode"};
    static constexpr int32_t kColour = 0x7DAA78;
    static constexpr uint32_t kApplyTypeId = S::kTypeId;
    static constexpr Scenegraph::PropertyChoice kTimeModes[] = {{0, "Knots"}, {1, "Length"}};
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Spline Time Mode", "0"}.Copies(&S::m_timeMode).NumberedChoices(kTimeModes),
            Row{"Attributes", "Normalise Spline Time", "0"}.Copies(&S::m_normaliseTime).Widget(kCheckBox),
            Row{"Attributes", "Looping", "0"}.Copies(&S::m_looping).Widget(kCheckBox),
            Row{"Visualisation", "Show Spline", "1"}.Copies(&S::m_showSpline).Widget(kCheckBox),
    };
};

} // namespace Tessarine::Fwd
