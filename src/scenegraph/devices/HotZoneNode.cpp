/*
 * Publishes which zone, if any, holds a test point. Update and ProcessFrame both end in HitTest,
 * which gathers the points' world positions, tries them zone by zone through IsInside and writes
 * both result envelopes through SetOutputs. Nothing is carried over between calls: the outputs are
 * cleared first and worked out again from the current links and matrices.
 */
#include "scenegraph/devices/HotZoneNode.h"

#include "scenegraph/RenderContext.h"

#include <cmath>
#include <vector>

namespace Tessarine::Scenegraph {

HotZoneNode::HotZoneNode()
    : m_testPoints("Test Points"), m_zones("Zones"), m_currentHitZone("Current Hit Zone", 0.0f),
      m_anyZoneHit("Any Zone Hit", 0.0f)
{
}

HotZoneNode::~HotZoneNode() = default;

void HotZoneNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    if (m_active) HitTest();
}

void HotZoneNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    // Being out of range releases the frame resources but does not stop the test below, which
    // depends on the active flag alone.
    if (!m_active || (context && !IsInRangeAt(context->m_time))) ReleaseFrameResources();
    if (m_active) HitTest();
}

int32_t HotZoneNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_testPoints);
    out.PushBack(&m_zones);
    return 2 + Node::GetNodeInputs(out);
}

int32_t HotZoneNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_currentHitZone);
    out.PushBack(&m_anyZoneHit);
    return 2 + Node::GetEnvelopes(out);
}

bool HotZoneNode::GetValueOutput(float& value) const
{
    value = m_anyZoneHit.GetValue();
    return true;
}

void HotZoneNode::SetOutputs(float zone, float any)
{
    m_currentHitZone.SetDefault(zone);
    m_currentHitZone.SetValue(zone);
    m_anyZoneHit.SetDefault(any);
    m_anyZoneHit.SetValue(any);
}

bool HotZoneNode::IsInside(int32_t shape, const Core::Matrix44& zoneWorld, const Core::Vector3& point)
{
    // Rejects matrices that are flat or not finite before inverting. The limit is on volume: a
    // uniform scale of 0.00005 gives about 1.25e-13 and holds no point.
    const float determinant = zoneWorld.Determinant();
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12f) return false;
    Core::Matrix44 inverse;
    inverse.SetInverse(zoneWorld, false, nullptr);
    const float* m = inverse.Data();
    // Takes the point into the zone's own space, where the shape has half-size 1. For an unrotated
    // zone at x = 5 scaled by 2, a point at x = 6 becomes 0.5 and is inside, while x = 7 becomes
    // exactly 1 and is outside.
    const float q[3] = {point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12],
                        point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13],
                        point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14]};
    switch (shape) {
    case kBox3D: return std::fabs(q[0]) < 1.0f && std::fabs(q[1]) < 1.0f && std::fabs(q[2]) < 1.0f;
    // The flat shapes ignore local z, so they reach without limit along the zone's z axis.
    case kBox2D: return std::fabs(q[0]) < 1.0f && std::fabs(q[1]) < 1.0f;
    case kSphere: return q[0] * q[0] + q[1] * q[1] + q[2] * q[2] < 1.0f;
    case kCircle: return q[0] * q[0] + q[1] * q[1] < 1.0f;
    default: return false;
    }
}

void HotZoneNode::HitTest()
{
    // Cleared first, so each early return below leaves "no hit" behind.
    SetOutputs(0.0f, 0.0f);
    std::vector<Core::Vector3> points;
    for (uint32_t l = 0; l < m_testPoints.GetNumLinks(); ++l)
        if (const BaseNode* node = m_testPoints.GetNode(l))
            points.emplace_back(node->m_worldMatrix.m[3][0], node->m_worldMatrix.m[3][1], node->m_worldMatrix.m[3][2]);
    if (m_testPoints.GetNumLinks() == 0) return;

    bool anyZone = false;
    for (uint32_t l = 0; l < m_zones.GetNumLinks(); ++l) {
        const BaseNode* zone = m_zones.GetNode(l);
        if (!zone) continue;
        anyZone = true;
        bool hit = false;
        for (const Core::Vector3& p : points)
            if (IsInside(m_shape, zone->m_worldMatrix, p)) hit = true;
        if (hit) {
            // The number counts links, including those without a node: with link 0 empty, a hit on
            // link 1 still reports 2.
            SetOutputs(float(l + 1), 1.0f);
            return;
        }
    }
    // A linked input rules out the node's own transform even when its links yield no node.
    if (anyZone || m_zones.GetNumLinks() > 0) return;
    for (const Core::Vector3& p : points)
        if (IsInside(m_shape, m_worldMatrix, p)) {
            SetOutputs(1.0f, 1.0f);
            return;
        }
}

} // namespace Tessarine::Scenegraph
