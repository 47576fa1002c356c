/*
 * Places the node on a linked spline by writing its own channels and, in matrix mode, a stored
 * transform. Update leads to Step, which checks the link, brings the spline up to date, gets
 * position, direction and up from ComputeFrame, turns them into a matrix or the angles of
 * ComputeAngles, and finishes with the world transform. The matrix entry is allocated once and
 * rewritten by later steps, while m_entryInList records who frees it.
 */
#include "scenegraph/rigs/SplineFollowerNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/rigs/SplineNode.h"
#include "scenegraph/StoredTransform.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_splineFollowerNodeListed =
        ListParameterTable("SplineFollowerNode", kSplineFollowerNodeParameters);

} // namespace

SplineFollowerNode::SplineFollowerNode() : m_splineNode("Spline Node", 1), m_matrixEntry(new StoredTransform)
{
    NameParameters(*this, kSplineFollowerNodeParameters);
    m_splineNode.AddAcceptedType(SplineNode::kTypeId);
}

SplineFollowerNode::~SplineFollowerNode()
{
    // After the entry has joined the list, deleting it here as well would free it twice.
    if (!m_entryInList)
        delete m_matrixEntry;
}

int32_t SplineFollowerNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_splineNode);
    return 1 + Node::GetNodeInputs(out);
}

void SplineFollowerNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    Evaluate(parent, context);
    Step(context, parent);
}

// The caller must set up beforehand, because a spline without knots leaves it untouched; Step
// passes +Y.
void SplineFollowerNode::ComputeFrame(const SplineNode& spline, float t, Core::Vector3& position,
                                      Core::Vector3& direction, Core::Vector3& up) const
{
    spline.EvaluateAt(t, position, direction, up);
    const float lookAhead = m_lookAheadTime.GetValue();
    if (std::fabs(lookAhead) > 0.0001f) {
        Core::Vector3 ahead, aheadDirection, aheadUp = up;
        spline.EvaluateAt(t + lookAhead, ahead, aheadDirection, aheadUp);
        const Core::Vector3 step = ahead - position;
        // Both samples coincide at the clamped end of an open spline, which gives no direction, so
        // the spline's tangent is kept.
        if (step.Length() > 0.00001f)
            direction = step.Normalised();
    }
    // Up is made perpendicular to the direction on the side of the
    // spline's up: direction x side (side x direction would turn it over).
    const Core::Vector3 side = Core::Cross(up, direction).Normalised();
    // With direction +Z and up +Y, side is +X, and +Z x +X gives +Y again.
    up = Core::Cross(direction, side).Normalised();
}

void SplineFollowerNode::ComputeAngles(const Core::Vector3& direction, const Core::Vector3& up, float& heading,
                                       float& pitch, float& bank) const
{
    heading = pitch = bank = 0.0f;
    if (direction.LengthSquared() <= 0.00001f)
        return;
    const Core::Vector3 d = direction.Normalised();
    // Rounding can push a unit vector's y just past 1, where asin gives NaN, hence the clamp. A y
    // of 0.5 gives a pitch of about -0.524 radians.
    pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f));
    // Close to vertical, x and z are too small for a steady heading, so a fixed one is used.
    if (d.y > 0.95f)
        heading = 0.0f;
    else if (d.y < -0.95f)
        heading = 3.1415927f;
    else
        heading = std::atan2(d.x, d.z);
    bank = std::atan2(up.z, up.y);
    if (m_derivedHeading) {
        Core::Matrix44 frame;
        frame.SetLookAt(d, Core::Vector3(0, 0, 0), up);
        const Core::Matrix44 m = Core::MatrixRotationEuler(pitch, 0.0f, bank) * frame;
        heading = -std::atan2(m.m[2][0], m.m[2][2]);
    }
}

void SplineFollowerNode::Step(RenderContext* context, BaseNode* parent)
{
    // Cleared before the checks, so an unlinked or out-of-range spline leaves no channels from an
    // earlier step.
    m_channels.Clear();
    if (m_splineNode.GetNumLinks() == 0)
        return;
    BaseNode* linked = m_splineNode.GetNode(0);
    if (!linked || !linked->IsKindOf(SplineNode::kTypeId) || !linked->IsInRangeAt(context->m_absoluteTime))
        return;
    const SplineNode& spline = static_cast<const SplineNode&>(*linked);
    BringUpToDate(context, linked);

    Core::Vector3 position, direction, up(0, 1, 0);
    ComputeFrame(spline, m_splineTime.GetValue(), position, direction, up);

    m_channels.SetPosition(position);
    m_useStoredTransforms = 0;

    float angles[3] = {0, 0, 0}; // heading, pitch, bank
    if (m_align != 0 && m_matrixMode != 0) {
        m_useStoredTransforms = 1;
        Core::Matrix44 view;
        view.SetLookAt(position + direction, position, up);
        // A look-at matrix maps world to view space; its inverse places the node at the position.
        m_matrixEntry->m_base.SetInverse(view, true, nullptr);
        m_matrixEntry->m_current = m_matrixEntry->m_base;
        // The entry is added only to an empty list; later steps change it through the same
        // pointer.
        if (GetNumStoredTransforms() == 0) {
            AddStoredTransform(m_matrixEntry);
            m_entryInList = true;
        }
    } else if (m_align != 0) {
        float heading, pitch, bank;
        ComputeAngles(direction, up, heading, pitch, bank);
        angles[0] = (m_rotationMask & kMaskHeading) ? heading : 0.0f;
        angles[1] = (m_rotationMask & kMaskPitch) ? pitch : 0.0f;
        angles[2] = (m_rotationMask & kMaskBank) ? bank : 0.0f;
    }
    // Also written in matrix mode and without alignment, then as zeros.
    m_channels.Set(kRotationHeading, angles[0]);
    m_channels.Set(kRotationPitch, angles[1]);
    m_channels.Set(kRotationBank, angles[2]);
    SetWorldTransform(context, parent);
}

} // namespace Tessarine::Scenegraph
