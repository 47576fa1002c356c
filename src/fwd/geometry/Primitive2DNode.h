#pragma once
// The run-time node of a flat shape with a soft edge (circle, ring, box,
// rounded box, box with a hole, line, chevron): the shape type, its size
// envelopes and the "Material" input, set by the "Shape 2D" node type.
// It draws nothing yet: the shape is cut out of a quad by a distance-field
// effect of its own, which is still to come.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class Primitive2DNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 1979;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    enum ShapeType : int32_t { kCircle, kRing, kBox, kRoundedBox, kHoleBox, kLine, kChevron };

    Primitive2DNode();
    ~Primitive2DNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::Envelope m_visible{"Visible", 0.0f};
    Scenegraph::Envelope m_softness{"Softness", 0.0f};
    Scenegraph::Envelope m_innerRadius{"Inner Radius", 0.0f};
    Scenegraph::Envelope m_outerRadius{"Outer Radius", 0.0f};
    int32_t m_primitiveType = kCircle;
};

} // namespace Tessarine::Fwd
