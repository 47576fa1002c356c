/*
 * Hands the authored follower settings to a run-time node. The constructor ties each property to a
 * member; ApplyProperties passes the two times on as envelopes and the remaining settings as plain
 * numbers. DescribeProperty greys out the rotation settings that have no effect in the current
 * mode. Properties are found by their text, so a renamed one must change in the lists, the
 * constructor and the bindings alike.
 */
#include "fxbase/effect/SplineFollowerNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"

namespace Tessarine::FXBase {

namespace {

const char* const kCheckboxes[] = {"Rotation Follows Direction", "Follower Rotation - Heading",
                                   "Follower Rotation - Pitch",  "Follower Rotation - Bank",
                                   "Use Matrix Rotations",       "Fix Heading Flips"};
// Enabled while the rotation follows the direction ...
const char* const kFollowing[] = {"Rotation Look Ahead Time", "Use Matrix Rotations"};
// ... and, of these, only without matrix rotations.
const char* const kAxisSettings[] = {"Fix Heading Flips", "Follower Rotation - Heading", "Follower Rotation - Pitch",
                                     "Follower Rotation - Bank"};

// N is deduced from the array, so a list can grow without a count to keep in step.
template <size_t N> bool IsForAny(const PropertyRequest& request, const char* const (&names)[N])
{
    for (const char* name : names)
        if (PropertyChoices::IsFor(request, name)) return true;
    return false;
}

} // namespace

SplineFollowerNode::SplineFollowerNode()
{
    AddFloatProperty("Attributes", "Spline Time", "0", &m_splineTime);
    AddIntProperty("Attributes", "Rotation Follows Direction", "0", &m_rotationFollowsDirection);
    AddFloatProperty("Attributes", "Rotation Look Ahead Time", "0", &m_lookAheadTime);
    AddIntProperty("Attributes", "Follower Rotation - Heading", "1", &m_followHeading);
    AddIntProperty("Attributes", "Follower Rotation - Pitch", "1", &m_followPitch);
    AddIntProperty("Attributes", "Follower Rotation - Bank", "0", &m_followBank);
    AddIntProperty("Attributes", "Use Matrix Rotations", "0", &m_useMatrixRotations);
    AddIntProperty("Attributes", "Fix Heading Flips", "0", &m_fixHeadingFlips);
}

void SplineFollowerNode::ApplyProperties(RuntimeNode* node)
{
    // Everything below goes to this target, which need not be the node's own m_runtime.
    Scenegraph::SplineFollowerNode* target = MatchingTarget(node);
    // The two times are bound as envelopes so that the target can follow their animation; the
    // settings after them are copied as they stand at this call.
    BindEnvelope("Attributes", "Spline Time", 0, &target->m_splineTime);
    BindEnvelope("Attributes", "Rotation Look Ahead Time", 0, &target->m_lookAheadTime);
    target->m_align = m_rotationFollowsDirection != 0 ? 1 : 0;
    // Three switches become one mask: the defaults 1, 1, 0 give the heading and pitch bits without
    // the bank bit.
    target->m_rotationMask = (m_followHeading != 0 ? Scenegraph::SplineFollowerNode::kMaskHeading : 0) |
                             (m_followPitch != 0 ? Scenegraph::SplineFollowerNode::kMaskPitch : 0) |
                             (m_followBank != 0 ? Scenegraph::SplineFollowerNode::kMaskBank : 0);
    target->m_matrixMode = m_useMatrixRotations;
    target->m_derivedHeading = m_fixHeadingFlips;
}

bool SplineFollowerNode::DescribeProperty(PropertyRequest& request)
{
    if (request.m_code == PropertyRequest::REQUEST_ENABLED) {
        if (IsForAny(request, kFollowing)) {
            request.m_enabled = m_rotationFollowsDirection != 0;
            return true;
        }
        // With following on and matrix rotations on, the look-ahead time stays enabled while these
        // four are disabled; with following off, both groups are.
        if (IsForAny(request, kAxisSettings)) {
            request.m_enabled = m_rotationFollowsDirection != 0 && m_useMatrixRotations == 0;
            return true;
        }
    }
    // "Use Matrix Rotations" and the axis settings return above only for the enabled request, so
    // their widget request still arrives here.
    if (IsForAny(request, kCheckboxes) && PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX))
        return true;
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
