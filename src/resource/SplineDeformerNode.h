#pragma once
// The control spline of a deformer that bends an object along a chain of
// scene nodes. The scene reader stores the control points (each naming its
// node and the point's curve parameter) and the length mode; without stored
// points the nodes linked to "Spline Nodes" are the control nodes, in link
// order. PrepareSpline turns the control nodes' current channel values into
// spline records (position, rotation, scale, up vector and the tangents of
// a Kochanek-Bartels curve through them), rebuilt only when a control node
// moved, turned or scaled by more than kRebuildDistance, or when the point
// count or the length mode changed. The render-side subclass deforms with
// the records.

#include "core/math/Matrix33.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::TessarineResource {

struct SplineControlPoint {
    int32_t m_nodeNumber = 0; // the control node's number in the scene file
    Scenegraph::Node* m_node = nullptr;
    float m_values[3] = {0, 0, 0}; // the third is the curve parameter
    Core::Matrix33 m_matrix; // identity when created
};

struct SplineRecord {
    float m_position[3];
    float m_pitch, m_heading, m_bank;
    float m_scale[3];
    float m_tension, m_continuity, m_bias;
    float m_up[3];
    float m_outgoingTangent[3];
    float m_incomingTangent[3];
    float m_outgoingScaleTangent[3];
    float m_incomingScaleTangent[3];
    float m_outgoingUpTangent[3];
    float m_incomingUpTangent[3];
    float m_parameter;
};
static_assert(sizeof(SplineRecord) == 34 * sizeof(float));

class SplineDeformerNode : public Scenegraph::WithParameters<SplineDeformerNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1429;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // A control node further than this from its record forces a rebuild.
    static constexpr float kRebuildDistance = 0.005f;
    // Length modes: parameters from the stored points (0, 2), arc length
    // (1); any other value numbers the points 0, 1, 2...
    static constexpr int32_t kFixedKnot = 0;
    static constexpr int32_t kFixedLength = 1;
    static constexpr int32_t kUniform = 2;

    SplineDeformerNode();
    ~SplineDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void CopyTo(Scenegraph::BaseNode* destination) override;

    void AddControlPoint(const SplineControlPoint& point) { m_controlPoints.PushBack(point); }
    // True when the records were rebuilt.
    bool PrepareSpline();

    // The outgoing and incoming Kochanek-Bartels tangents of a quantity of
    // three floats at record j (the incoming one for the end of the segment
    // j to j + 1), with the records' tension, continuity, bias and curve
    // parameters; `value` gives the quantity of a record. Reads no record
    // outside the array.
    using RecordValue = const float* (*)(const SplineRecord&);
    static void ComputeTangents(const SplineRecord* records, int32_t count, int32_t j, RecordValue value,
                                float outgoing[3], float incoming[3]);

    int32_t GetNumRecords() const { return m_records.GetCount(); }
    const SplineRecord* GetRecords() const { return m_records.GetItems(); }
    int32_t GetNumControlPoints() const { return m_controlPoints.GetCount(); }
    const SplineControlPoint& GetControlPoint(int32_t i) const { return m_controlPoints[i]; }

    Scenegraph::NodeInput m_splineNodes{"Spline Nodes"};
    Scenegraph::Envelope m_shiftOffset;
    Scenegraph::Envelope m_shiftScale;
    DynamicArray<SplineControlPoint> m_controlPoints;
    int32_t m_lengthMode = kFixedKnot;
    Scenegraph::Envelope m_deltaX;
    Scenegraph::Envelope m_deltaY;
    Scenegraph::Envelope m_deltaZ;
    DynamicArray<SplineRecord> m_records;
    int32_t m_preparedMode = -1;

private:
    bool NeedsRebuild(const Scenegraph::NodeInput& input, int32_t count) const;
    void Rebuild(const Scenegraph::NodeInput& input, int32_t count);
};

inline constexpr Scenegraph::Parameter<SplineDeformerNode> kSplineDeformerNodeParameters[] = {
        {&SplineDeformerNode::m_shiftOffset, "Shift Offset"}, {&SplineDeformerNode::m_shiftScale, "Shift Scale", "1"},
        {&SplineDeformerNode::m_deltaX, "Delta X"},           {&SplineDeformerNode::m_deltaY, "Delta Y"},
        {&SplineDeformerNode::m_deltaZ, "Delta Z"},
};
constexpr const auto& ParametersOf(const SplineDeformerNode*) { return kSplineDeformerNodeParameters; }

} // namespace Tessarine::TessarineResource
