#pragma once
// "Transform Array": renders its children once at each point of its "Point
// Sources" (a GPU source's first 64 points, or the linked nodes'
// transforms), up to "Max Element Count" times. "Low Latency (Slower)"
// reads the GPU points of this frame, waiting for the GPU. Declared by its
// catalogue row and rows (GeometryTypeOf).

#include "fwd/rigs/PointArrayNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

class FwdPointArrayNode : public GeometryTypeOf<FwdPointArrayNode, Fwd::PointArrayNode> {
public:
    using N = Fwd::PointArrayNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "276F3A3F-699A-41AB-88D8-FC80ED24D8D3";
    static constexpr int32_t kColour = 0x7DAA78;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Max Element Count", "10"}.Drives(&N::m_maxElementCount),
            Row{GeometryNames::kAttributes, "Low Latency (Slower)", "0"}
                    .Copies(&N::m_lowLatency)
                    .Widget(GeometryNames::kCheckBox),
    };

    Fwd::PointArrayNode& GetPointArrayNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
