/*
 * Keeps a chain of cubic Hermite segments current and samples it by time. Update calls Rebuild,
 * which numbers the knots, derives tangents, measures arc lengths and only then converts the times
 * to the chosen mode. EvaluateAt wraps or clamps a time, asks FindSegment for the knot and blends
 * position, tangent and up from it and its successor. It reads what the last Rebuild stored, so
 * knots given to SetKnots need a rebuild before they are sampled.
 */
#include "scenegraph/rigs/SplineNode.h"

#include "core/math/MatrixFunctions.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Weights for start point, end point, start tangent and end tangent, in the order Combine applies
// them.
struct HermiteBasis {
    float h00, h01, h10, h11;
};

// The weights are 1, 0, 0, 0 at f = 0 and 0, 1, 0, 0 at f = 1, so the curve passes through both
// knots. Halfway they are 0.5, 0.5, 0.125 and -0.125.
HermiteBasis Basis(float f)
{
    const float f2 = f * f, f3 = f2 * f;
    return {1.0f - (3.0f * f2 - 2.0f * f3), 3.0f * f2 - 2.0f * f3, f3 - 2.0f * f2 + f, f3 - f2};
}

// The slopes of Basis by f. At f = 0 only the start tangent counts, at f = 1 only the end tangent.
HermiteBasis Derivative(float f)
{
    const float f2 = f * f;
    return {6.0f * f2 - 6.0f * f, -6.0f * f2 + 6.0f * f, 3.0f * f2 - 4.0f * f + 1.0f, 3.0f * f2 - 2.0f * f};
}

Core::Vector3 Combine(const HermiteBasis& h, const Core::Vector3& p0, const Core::Vector3& p1, const Core::Vector3& t0,
                      const Core::Vector3& t1)
{
    return p0 * h.h00 + p1 * h.h01 + t0 * h.h10 + t1 * h.h11;
}

// A zero vector comes back unchanged instead of being divided by zero.
Core::Vector3 NormalisedUnlessZero(Core::Vector3 v)
{
    const float length = v.Length();
    return length != 0.0f ? v * (1.0f / length) : v;
}

Core::Vector3 Row(const Core::Matrix44& m, int row) { return Core::Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

} // namespace

SplineNode::SplineNode() : m_splineNodes("Spline Nodes") { m_splineNodes.AddAcceptedType(Node::kTypeId); }

SplineNode::~SplineNode() = default;

uint32_t SplineNode::GetTypeId() const { return kTypeId; }

void SplineNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    Rebuild();
}

int32_t SplineNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_splineNodes);
    return 1 + Node::GetNodeInputs(out);
}

void SplineNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* spline = static_cast<SplineNode*>(destination);
    spline->m_showSpline = m_showSpline;
    spline->m_looping = m_looping;
    // A spline built from nodes hands over no knots; the destination's next Rebuild makes them
    // from its own links.
    if (m_fromNodes)
        spline->m_fromNodes = true;
    else
        spline->SetKnots(m_knots.GetItems(), m_knots.GetCount());
}

void SplineNode::OnSplineRebuilt() {}

void SplineNode::SetKnots(const SplineKnot* records, int32_t count)
{
    m_knots.SetCount(0);
    // Null records skip the loop, which leaves the spline empty whatever the count.
    for (int32_t i = 0; records && i < count; ++i)
        m_knots.PushBack(records[i]);
    m_showSpline = true;
    m_fromNodes = false;
}

// With four knots, index 2 gives 3; index 3 gives 0 on a loop and the fallback otherwise.
int32_t SplineNode::Following(int32_t index, int32_t fallback) const
{
    if (index + 1 < m_knots.GetCount())
        return index + 1;
    return m_looping ? 0 : fallback;
}

bool SplineNode::BuildKnotsFromNodes()
{
    // Emptied first, or the knots of successive rebuilds would pile up.
    m_knots.SetCount(0);
    if (m_splineNodes.GetNumLinks() == 0)
        return false;
    for (uint32_t i = 0; i < m_splineNodes.GetNumLinks(); ++i) {
        BaseNode* linked = m_splineNodes.GetNode(i);
        if (!linked || !linked->IsKindOf(Node::kTypeId))
            continue;
        const Node& node = *static_cast<const Node*>(linked);
        auto value = [&node](int32_t channel) { return node.m_transformEnvelopes[channel].GetValue(); };
        const Core::Matrix44& parent = node.m_parentMatrix;
        const Core::Matrix44 m =
            Core::MatrixRotationEuler(value(kRotationPitch), value(kRotationHeading), value(kRotationBank)) * parent;
        SplineKnot knot;
        knot.transform = node.m_worldMatrix;
        Core::TransformCoord(knot.position, Core::Vector3(value(kPositionX), value(kPositionY), value(kPositionZ)),
                             parent);
        knot.up = NormalisedUnlessZero(Row(m, 1));
        knot.scale = Core::Vector3(value(kScaleX), value(kScaleY), value(kScaleZ));
        // The z scale sets the tangent's length: a scale of 2 pulls the curve twice as hard along
        // the node's Z axis.
        knot.tangent = Row(m, 2) * knot.scale.z;
        m_knots.PushBack(knot);
    }
    const int32_t count = m_knots.GetCount();
    // A second pass, since a knot copies data from the one after it. Times number the knots that
    // were kept, so skipped links leave no gap. The last knot of an open spline is its own
    // successor.
    for (int32_t i = 0; i < count; ++i) {
        SplineKnot& knot = m_knots[i];
        const SplineKnot& next = m_knots[Following(i, i)];
        knot.startTime = float(i);
        knot.endTime = float(i + 1);
        knot.nextPosition = next.position;
        knot.nextTangent = next.tangent;
        // A larger z scale lowers the tension: 1 gives 0.67 and 3 gives 0.01.
        knot.tcb = Core::Vector3(1.0f - 0.33f * knot.scale.z, 0.0f, 0.0f);
    }
    return true;
}

// Needs the whole-number times Rebuild starts with: neighbours two apart then differ by 2, so
// neither division below meets zero.
void SplineNode::ComputeTcbTangents()
{
    const int32_t count = m_knots.GetCount();
    for (int32_t l = 0; l < count; ++l) {
        const int32_t j = Following(l, l);
        const int32_t jj = Following(j, l);
        SplineKnot& knot = m_knots[l];
        const Core::Vector3 tcb = knot.tcb;
        float a = (1 + tcb.y) * (1 - tcb.x) * (1 + tcb.z);
        const float q = (1 - tcb.y) * (1 - tcb.x) * (1 - tcb.z);
        const Core::Vector3 next = l + 1 < count ? m_knots[j].tcb : tcb;
        const float e = (1 - next.y) * (1 - next.x) * (1 + next.z);
        float h = (1 + next.y) * (1 - next.x) * (1 - next.z);
        float g = 1.0f, k = 1.0f;
        // Even spacing makes g one half. With zero tension, continuity and bias, values 0, 2, 6
        // give the middle knot an outgoing tangent of (2 + 4) * 0.5 = 3. The first and last knots
        // drop the difference from the knot before.
        if (l > 0 && l < count - 1)
            g = (m_knots[l + 1].startTime - m_knots[l].startTime)
              / (m_knots[l + 1].startTime - m_knots[l - 1].startTime);
        else
            a = 0.0f;
        if (l + 2 < count)
            k = (m_knots[l + 1].startTime - m_knots[l].startTime) / (m_knots[l + 2].startTime - m_knots[l].startTime);
        else
            h = 0.0f;
        // The member pointer lets scale and up share one formula. At the last knot of an open
        // spline j and jj both equal l, so both tangents become zero.
        auto tangents = [&](Core::Vector3 SplineKnot::*value, Core::Vector3& out, Core::Vector3& in) {
            const Core::Vector3 d0 = l > 0 ? m_knots[l].*value - m_knots[l - 1].*value : Core::Vector3();
            const Core::Vector3 d1 = m_knots[j].*value - m_knots[l].*value;
            const Core::Vector3 d2 = m_knots[jj].*value - m_knots[j].*value;
            out = (d0 * a + d1 * q) * g;
            in = (d2 * h + d1 * e) * k;
        };
        tangents(&SplineKnot::scale, knot.scaleOutTangent, knot.scaleInTangent);
        tangents(&SplineKnot::up, knot.upOutTangent, knot.upInTangent);
    }
}

// Needs at least one knot, as the first is read at once; Rebuild returns earlier when there is
// none.
float SplineNode::MeasureArcLengths()
{
    // Starting just above zero keeps the total usable as a divisor when the knots coincide without
    // tangents.
    float s = 0.00001f;
    Core::Vector3 previous = m_knots[0].position;
    for (SplineKnot& knot : m_knots) {
        knot.startLength = s;
        for (int32_t i = 0; i < kArcSamplesPerSegment; ++i) {
            const float u = float(i) / float(kArcSamplesPerSegment);
            const Core::Vector3 p = Combine(Basis(u), knot.position, knot.nextPosition, knot.tangent, knot.nextTangent);
            // Adds straight chords between samples, so the result approximates the curve's length.
            s += (p - previous).Length();
            previous = p;
        }
        knot.endLength = s;
    }
    return s;
}

void SplineNode::Rebuild()
{
    if (m_fromNodes) {
        if (!BuildKnotsFromNodes())
            return;
    } else {
        // Renumbered on each rebuild, because the previous one may have left arc lengths or
        // normalised values in the times.
        for (int32_t i = 0; i < m_knots.GetCount(); ++i) {
            m_knots[i].startTime = float(i);
            m_knots[i].endTime = float(i + 1);
        }
    }
    if (m_knots.GetCount() == 0) {
        m_length = 0.0f;
        OnSplineRebuilt();
        return;
    }

    ComputeTcbTangents();
    const float total = MeasureArcLengths();
    // One unit per knot, the last included, so a loop of four knots has a period of 4.
    m_length = float(m_knots.GetCount());
    if (m_timeMode == kTimeModeLength) {
        for (SplineKnot& knot : m_knots) {
            knot.startTime = knot.startLength;
            knot.endTime = knot.endLength;
        }
        m_length = total;
    }
    // Comes after the length mode has copied the raw lengths into the times.
    for (SplineKnot& knot : m_knots) {
        knot.startLength /= total;
        knot.endLength /= total;
    }
    if (m_normaliseTime) {
        for (SplineKnot& knot : m_knots) {
            knot.startTime /= m_length;
            knot.endTime /= m_length;
        }
        m_length = 1.0f;
    }
    // An open spline ends just past its last knot's start: four knots in knot time give 3.0001, so
    // clamped times can still reach that knot.
    if (!m_looping)
        m_length = m_knots[m_knots.GetCount() - 1].startTime + 0.0001f;
    OnSplineRebuilt();
}

// Takes the first knot whose successor starts later than the time. With starts 0, 1, 2, 3, a time
// of 1.5 gives knot 1 and exactly 2 gives knot 2.
int32_t SplineNode::FindSegment(float& time) const
{
    if (m_looping && m_length > 0.0f && time >= m_length)
        time = std::fmod(time, m_length);
    const int32_t count = m_knots.GetCount();
    if (count <= 1)
        return 0;
    for (int32_t i = 0; i < count - 1; ++i)
        if (m_knots[i + 1].startTime > time)
            return i;
    return count - 1;
}

void SplineNode::EvaluateAt(float time, Core::Vector3& position, Core::Vector3& tangent, Core::Vector3& up) const
{
    const int32_t count = m_knots.GetCount();
    if (count == 0) {
        position = Core::Vector3(0, 0, 0);
        tangent = Core::Vector3(0, 0, 1);
        return;
    }
    float t = time;
    if (m_looping && m_length > 0.0f) {
        // fmod keeps the sign of its input, so a negative time is first moved up a hundred loops:
        // with length 4, -1 becomes 399 and then 3.
        if (t < 0.0f)
            t = m_length * 100.0f + t;
        t = std::fmod(t, m_length);
        if (t < 0.0f) // more than a hundred loops back
            t += m_length;
    } else {
        t = std::clamp(t, 0.0f, std::max(m_length, 0.0f));
    }
    const int32_t i = FindSegment(t);
    const SplineKnot& knot = m_knots[i];
    const float span = knot.endTime - knot.startTime;
    // A segment without duration is sampled at its start, which avoids dividing by zero.
    const float f = span != 0.0f ? (t - knot.startTime) / span : 0.0f;

    const HermiteBasis h = Basis(f);
    const Core::Vector3 localPosition = Combine(h, knot.position, knot.nextPosition, knot.tangent, knot.nextTangent);
    const Core::Vector3 localTangent =
        NormalisedUnlessZero(Combine(Derivative(f), knot.position, knot.nextPosition, knot.tangent, knot.nextTangent));
    const int32_t j = m_looping ? (i + 1) % count : std::min(i + 1, count - 1);
    const Core::Vector3 localUp =
        NormalisedUnlessZero(Combine(h, knot.up, m_knots[j].up, knot.upOutTangent, knot.upInTangent));

    Core::TransformCoord(position, localPosition, m_worldMatrix);
    Core::TransformNormal(tangent, localTangent, m_worldMatrix);
    Core::TransformNormal(up, localUp, m_worldMatrix);
    // A world matrix with scale changes the lengths, so both vectors are made unit again.
    tangent = NormalisedUnlessZero(tangent);
    up = NormalisedUnlessZero(up);
}

} // namespace Tessarine::Scenegraph
