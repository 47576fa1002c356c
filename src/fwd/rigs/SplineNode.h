#pragma once
// The render side's spline: the scene-graph spline whose knots other nodes
// follow. The node type that owns it sets how time runs along it, whether
// it loops and whether it is shown. For GPU readers (the spline cloner) it
// keeps its knots as SplineStruct records in a structured buffer, one per
// knot, uploaded again whenever they change.

#include "core/system/Ref.h"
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

} // namespace Tessarine::Fwd
