/*
 * Builds the spline records that a deformer follows from the current channels of its control
 * nodes. PrepareSpline settles which points and links to use, NeedsRebuild compares them with the
 * records of the last build, and Rebuild replaces those records when they differ. Rebuild's passes
 * depend on each other: the channels are copied first, then come the up vectors and position
 * tangents, then the scale and up tangents from ComputeTangents, and last the arc lengths, which
 * are measured along the finished position curve.
 */
#include "resource/SplineDeformerNode.h"

#include "core/math/MatrixFunctions.h"
#include "core/math/Vector3.h"

#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_splineDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("SplineDeformerNode", kSplineDeformerNodeParameters);

using Core::Vector3;

Vector3 Load(const float* v)
{
    return Vector3(v[0], v[1], v[2]);
}

void Store(float* out, const Vector3& v)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

// Serves for any three floats, so NeedsRebuild uses it for scales and rotations too.
float Distance(const float* a, const float* b)
{
    return (Load(a) - Load(b)).Length();
}

// The record's rotation by pitch (about X), then heading (about Y); the bank
// does not turn the spline's frame.
Core::Matrix44 RecordRotation(const SplineRecord& r)
{
    Core::Matrix44 m;
    m.SetRotationXYZ(r.m_pitch, r.m_heading, 0.0f);
    return m;
}

Vector3 Rotate(const Vector3& v, const Core::Matrix44& m)
{
    Vector3 out;
    return Core::TransformNormal(out, v, m);
}

// The control node of point i: the stored point's node, or link i.
Scenegraph::Node* ControlNode(const SplineDeformerNode& node, const Scenegraph::NodeInput& input, int32_t i)
{
    Scenegraph::BaseNode* base = nullptr;
    // Once there are stored points, the links are not consulted, even for a point whose node is
    // null.
    if (node.GetNumControlPoints() > 0) base = node.GetControlPoint(i).m_node;
    else if (uint32_t(i) < input.GetNumLinks()) base = input.GetNode(uint32_t(i));
    // The type is checked before the static_cast; callers skip a point that gives null.
    return base && base->IsKindOf(Scenegraph::Node::kTypeId) ? static_cast<Scenegraph::Node*>(base) : nullptr;
}

// Control points with equal parameters would divide by zero; 0 drops the tangent instead of
// spreading infinities.
float Ratio(float numerator, float denominator)
{
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

// A point of the Hermite segment from p0 (tangent t0) to p1 (tangent t1).
Vector3 SegmentPoint(const Vector3& p0, const Vector3& p1, const Vector3& t0, const Vector3& t1, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    // At s = 0 just p0 remains and at s = 1 just p1. At s = 0.5 the points weigh 0.5 each and the
    // tangents 0.125 and -0.125.
    const float h01 = 3.0f * s2 - 2.0f * s3, h10 = s3 - 2.0f * s2 + s, h11 = s3 - s2;
    return p0 * (1.0f - h01) + p1 * h01 + t0 * h10 + t1 * h11;
}

// A plain function, like UpOf, so that its address fits ComputeTangents' RecordValue parameter.
const float* ScaleOf(const SplineRecord& r)
{
    return r.m_scale;
}

const float* UpOf(const SplineRecord& r)
{
    return r.m_up;
}

} // namespace

SplineDeformerNode::SplineDeformerNode()
{
    m_splineNodes.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kSplineDeformerNodeParameters);
}

SplineDeformerNode::~SplineDeformerNode() = default;

int32_t SplineDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_splineNodes);
    return 1 + Node::GetNodeInputs(out);
}

void SplineDeformerNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    // Copying onto itself must stop here, or the SetCount(0) below would empty the very list being
    // copied.
    if (!destination || destination == this || !destination->IsKindOf(kTypeId)) return;
    auto* target = static_cast<SplineDeformerNode*>(destination);
    target->m_controlPoints.SetCount(0);
    for (const SplineControlPoint& point : m_controlPoints) target->AddControlPoint(point);
    // The records are not copied; the target's own PrepareSpline decides whether to build them.
    target->m_lengthMode = m_lengthMode;
    m_shiftOffset.ShareTrack(&target->m_shiftOffset);
    m_shiftScale.ShareTrack(&target->m_shiftScale);
    m_deltaX.ShareTrack(&target->m_deltaX);
    m_deltaY.ShareTrack(&target->m_deltaY);
    m_deltaZ.ShareTrack(&target->m_deltaZ);
}

void SplineDeformerNode::ComputeTangents(const SplineRecord* records, int32_t count, int32_t j, RecordValue value,
                                         float outgoing[3], float incoming[3])
{
    // Cleared first, so that an index outside the records yields zero tangents.
    Store(outgoing, Vector3());
    Store(incoming, Vector3());
    if (!records || j < 0 || j >= count) return;
    const bool first = j == 0, hasAfterNext = j + 2 < count;
    const int32_t prev = first ? j : j - 1, next = j + 1 < count ? j + 1 : j;
    const SplineRecord& r = records[j];
    const SplineRecord& n = records[next];
    // Weights of the differences on either side of the segment's two ends. A missing neighbour at
    // an end of the spline gets weight 0. With continuity and bias 0, as Rebuild sets them, the
    // others reduce to 1 - tension.
    const float aIn = first ? 0.0f : (1 - r.m_tension) * (1 + r.m_continuity) * (1 + r.m_bias);
    const float aOut = (1 - r.m_tension) * (1 - r.m_continuity) * (1 - r.m_bias);
    const float bIn = (1 - n.m_tension) * (1 - n.m_continuity) * (1 + n.m_bias);
    const float bOut = hasAfterNext ? (1 - n.m_tension) * (1 + n.m_continuity) * (1 - n.m_bias) : 0.0f;
    // The last record ends the spline: its "next" is itself, so the span
    // ahead is 0 and nothing past the end is read.
    const float span = records[next].m_parameter - r.m_parameter;
    // Scales the tangents by this span's share of the two spans around each end, for unevenly
    // spaced parameters. With parameters 0, 1 and 3, record 1 gets f = 2/3 and record 0 gets g =
    // 1/3.
    const float f = first ? 1.0f : Ratio(span, records[next].m_parameter - records[prev].m_parameter);
    const float g = hasAfterNext ? Ratio(span, records[j + 2].m_parameter - r.m_parameter) : 1.0f;
    const Vector3 v = Load(value(r));
    const Vector3 before = first ? Vector3() : v - Load(value(records[prev]));
    const Vector3 ahead = Load(value(n)) - v;
    const Vector3 after = hasAfterNext ? Load(value(records[j + 2])) - Load(value(n)) : Vector3();
    Store(outgoing, (before * aIn + ahead * aOut) * f);
    Store(incoming, (ahead * bIn + after * bOut) * g);
}

bool SplineDeformerNode::NeedsRebuild(const Scenegraph::NodeInput& input, int32_t count) const
{
    // Equal counts are also what lets the loop pair record i with point i. Rebuild skips points
    // without a node, so 4 points with one node missing give 3 records and a rebuild on each call.
    if (m_preparedMode != m_lengthMode || count != m_records.GetCount()) return true;
    for (int32_t i = 0; i < count; ++i) {
        const Scenegraph::Node* control = ControlNode(*this, input, i);
        if (!control) continue;
        const SplineRecord& r = m_records[i];
        const float rotation[3] = {r.m_pitch, r.m_heading, r.m_bank};
        // Measured from the values at the last rebuild, not the last call, so slow motion adds up:
        // at 0.002 per call, the third call (0.006) rebuilds.
        if (Distance(control->m_positionValues, r.m_position) > kRebuildDistance ||
            Distance(control->m_scaleValues, r.m_scale) > kRebuildDistance ||
            Distance(control->m_rotationValues, rotation) > kRebuildDistance)
            return true;
    }
    return false;
}

bool SplineDeformerNode::PrepareSpline()
{
    // A spline deformer linked first stands for its own control points and
    // its own control input, followed twice at most.
    const Scenegraph::NodeInput* input = &m_splineNodes;
    for (int pass = 0; pass < 2; ++pass) {
        Scenegraph::BaseNode* first = input->GetNumLinks() > 0 ? input->GetNode(0) : nullptr;
        if (!first || first == this || !first->IsKindOf(kTypeId)) continue;
        auto* other = static_cast<SplineDeformerNode*>(first);
        // The points are copied here because ControlNode and Rebuild read this node's list. If the
        // other deformer has none, the list stays empty and its links are used instead.
        m_controlPoints.SetCount(0);
        for (const SplineControlPoint& point : other->m_controlPoints) m_controlPoints.PushBack(point);
        input = &other->m_splineNodes;
    }
    const int32_t count =
        m_controlPoints.GetCount() > 0 ? m_controlPoints.GetCount() : int32_t(input->GetNumLinks());
    if (!NeedsRebuild(*input, count)) return false;
    Rebuild(*input, count);
    return true;
}

void SplineDeformerNode::Rebuild(const Scenegraph::NodeInput& input, int32_t count)
{
    m_records.SetCount(0);
    const bool stored = m_controlPoints.GetCount() > 0;
    const bool storedParameters = stored && (m_lengthMode == kFixedKnot || m_lengthMode == kUniform);
    for (int32_t i = 0; i < count; ++i) {
        const Scenegraph::Node* control = ControlNode(*this, input, i);
        if (!control) continue;
        SplineRecord r{};
        for (int k = 0; k < 3; ++k) {
            r.m_position[k] = control->m_positionValues[k];
            r.m_scale[k] = control->m_scaleValues[k];
        }
        r.m_pitch = control->m_rotationValues[0];
        r.m_heading = control->m_rotationValues[1];
        r.m_bank = control->m_rotationValues[2];
        // Numbered by point, not by record: if point 1 of three has no node, the two records get 0
        // and 2.
        r.m_parameter = storedParameters ? m_controlPoints[i].m_values[2] : float(i);
        m_records.PushBack(r);
    }

    const int32_t n = m_records.GetCount();
    SplineRecord* records = m_records.GetItems();
    for (int32_t j = 0; j < n; ++j) {
        SplineRecord& r = records[j];
        // The last record has no successor and stands in for its own.
        const SplineRecord& next = records[j + 1 < n ? j + 1 : j];
        // A larger z scale pulls less tightly: scale 1 gives tension 0.67, scale 2 gives 0.34.
        r.m_tension = 1.0f - 0.33f * r.m_scale[2];
        r.m_continuity = 0.0f;
        r.m_bias = 0.0f;
        const Core::Matrix44 rotation = RecordRotation(r);
        Vector3 up = Rotate(Vector3(0, 1, 0), rotation);
        if (up.Length() != 0.0f) up = up.Normalised();
        Store(r.m_up, up);
        // Position tangents are the node's z axis, as long as its z scale, not Kochanek-Bartels
        // ones. The incoming tangent belongs to the far end of the segment, so it uses the next
        // record's rotation and scale.
        Store(r.m_outgoingTangent, Rotate(Vector3(0, 0, r.m_scale[2]), rotation));
        Store(r.m_incomingTangent, Rotate(Vector3(0, 0, next.m_scale[2]), RecordRotation(next)));
    }
    // A separate pass, since ComputeTangents reads the up vectors and tensions of records up to j
    // + 2, which must be filled in by then.
    for (int32_t j = 0; j < n; ++j) {
        ComputeTangents(records, n, j, &ScaleOf, records[j].m_outgoingScaleTangent, records[j].m_incomingScaleTangent);
        ComputeTangents(records, n, j, &UpOf, records[j].m_outgoingUpTangent, records[j].m_incomingUpTangent);
    }

    if (m_lengthMode == kFixedLength) {
        // Arc lengths from 23 straight steps of each segment (the last
        // twenty-fourth is left out), stretched by 5 per cent.
        float length = 0.0f;
        for (int32_t j = 0; j < n; ++j) {
            SplineRecord& r = records[j];
            // Set before the record's own segment is added, so the first record gets 0. A straight
            // segment of 24, with both tangents equal to its chord, measures 23 and puts the next
            // record at 24.15.
            r.m_parameter = 1.05f * length;
            if (j + 1 == n) break;
            const Vector3 p0 = Load(r.m_position), p1 = Load(records[j + 1].m_position);
            const Vector3 t0 = Load(r.m_outgoingTangent), t1 = Load(r.m_incomingTangent);
            Vector3 previous = SegmentPoint(p0, p1, t0, t1, 0.0f);
            for (int step = 1; step < 24; ++step) {
                const Vector3 point = SegmentPoint(p0, p1, t0, t1, float(step) / 24.0f);
                length += (point - previous).Length();
                previous = point;
            }
        }
    }
    // Lets NeedsRebuild notice a later change of mode.
    m_preparedMode = m_lengthMode;
}

} // namespace Tessarine::TessarineResource
