#pragma once
// "Bounding Box": a transformable box region (the unit cube of its
// transform) that other nodes read; the editor view shows its edges.
// Declared by its catalogue row (GeometryTypeOf).

#include "fwd/geometry/BoundingBoxNode.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

class FwdBoundingBoxNode : public GeometryTypeOf<FwdBoundingBoxNode, Fwd::BoundingBoxNode> {
public:
    static constexpr const char* kClassId = "62A24CBC-E95C-484a-BDA0-4360ADBB904B";
    static constexpr int32_t kColour = 0x1122F0;

    Fwd::BoundingBoxNode& GetBoxNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
