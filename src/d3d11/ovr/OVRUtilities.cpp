/*
 * Builds projection matrices from fields of view and places the two eyes relative to the head,
 * keeping no state. GetEyePoses asks the runtime for the head pose at the frame's predicted
 * display time and hands it to ComputeEyePoses. That step and ProjectionFromFov are plain
 * arithmetic and need no runtime.
 */
#include "d3d11/ovr/OVRRuntime.h"

namespace Tessarine::D3D11 {

void ProjectionFromFov(const OVRFov& fov, float n, float f, uint32_t flags, float m[4][4])
{
    const bool leftHanded = flags & 1, reversed = flags & 2, infinite = flags & 4, openGL = flags & 8;
    const float h = leftHanded ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
    // Opposite tangents must not sum to zero, nor may n equal f below. Left 1 and right 3 give
    // scale 0.5 and offset -0.5, so tangents -1 and 3 land on -1 and 1.
    const float xScale = 2.0f / (fov.left + fov.right);
    const float xOffset = (fov.left - fov.right) / (fov.left + fov.right);
    const float yScale = 2.0f / (fov.up + fov.down);
    const float yOffset = (fov.up - fov.down) / (fov.up + fov.down);
    m[0][0] = xScale;
    m[0][1] = 0.0f;
    m[0][2] = xOffset * h;
    m[0][3] = 0.0f;
    m[1][0] = 0.0f;
    m[1][1] = yScale;
    m[1][2] = -yOffset * h;
    m[1][3] = 0.0f;
    // Flag 4 acts only together with flag 2; alone it leaves the finite formulas in use.
    if (reversed && infinite) {
        m[2][2] = openGL ? -h : 0.0f;
        m[2][3] = openGL ? 2.0f * n : n;
    } else {
        const float r = reversed ? -1.0f : 1.0f;
        const float d = n - f;
        const float t = reversed ? n * -f : n * f;
        if (openGL) {
            m[2][2] = -(n + f) * r * h / d;
            m[2][3] = 2.0f * t / d;
        } else {
            // Left-handed with n = 1 and f = 3 gives 1.5 and -1.5: depth 1 maps to 0, depth 3 to 3
            // / 3 = 1.
            m[2][2] = -(reversed ? -n : f) * h / d;
            m[2][3] = t / d;
        }
    }
    m[2][0] = m[2][1] = 0.0f;
    m[3][0] = m[3][1] = 0.0f;
    m[3][2] = h;
    m[3][3] = 0.0f;
}

namespace {

// Hamilton product: the result rotates by b first, then by a.
OVRQuat Multiply(const OVRQuat& a, const OVRQuat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

OVRVector3 Cross(const OVRVector3& a, const OVRVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v + w t + q x t with t = 2 (q x v).
OVRVector3 Rotate(const OVRQuat& rotation, const OVRVector3& v)
{
    // The formula holds only for a unit quaternion.
    const OVRVector3 q = {rotation.x, rotation.y, rotation.z};
    OVRVector3 t = Cross(q, v);
    t = {2.0f * t.x, 2.0f * t.y, 2.0f * t.z};
    const OVRVector3 c = Cross(q, t);
    return {v.x + rotation.w * t.x + c.x, v.y + rotation.w * t.y + c.y, v.z + rotation.w * t.z + c.z};
}

} // namespace

void ComputeEyePoses(const OVRPose& head, const OVRPose offsets[2], OVRPose eyes[2])
{
    // head must not be an element of eyes: its orientation is read again after
    // eyes[eye].orientation is written.
    for (int eye = 0; eye < 2; ++eye) {
        eyes[eye].orientation = Multiply(head.orientation, offsets[eye].orientation);
        const OVRVector3 moved = Rotate(head.orientation, offsets[eye].position);
        eyes[eye].position = {head.position.x + moved.x, head.position.y + moved.y, head.position.z + moved.z};
    }
}

OVRResult GetEyePoses(OVRSession session, int64_t frameIndex, bool latencyMarker, const OVRPose offsets[2],
                      OVRPose eyes[2], double* sampleTime)
{
    const double displayTime = ovr_GetPredictedDisplayTime(session, frameIndex);
    const OVRTrackingState tracking = ovr_GetTrackingState(session, displayTime, latencyMarker);
    ComputeEyePoses(tracking.headPose.pose, offsets, eyes);
    if (sampleTime) *sampleTime = ovr_GetTimeInSeconds();
    return kOVRSuccess;
}

} // namespace Tessarine::D3D11
