/*
 * Eye queries are answered from stored matrices, which are inverted, split into rotation and
 * position and passed through the static OculusRift::PoseToMatrix, which needs no session.
 */
#include "d3d11/OpenVR.h"

#include "d3d11/OculusRift.h"
#include "d3d11/Texture.h"

namespace Tessarine::D3D11 {

OpenVR::OpenVR()
{
    m_deviceName = "OpenVR";
    m_eyeWidth = 1280;
    m_eyeHeight = 1024;
    Core::BaseHMD::m_reserved1 = 1;
}

OpenVR::~OpenVR() { Shutdown(); }

void OpenVR::Shutdown()
{
    if (!m_connected) return;
    if (m_held) m_held->Release();
    m_held = nullptr;
    // Each pointer is cleared after its release, so a second Shutdown finds nothing left to
    // release.
    for (Texture*& texture : m_eyeTextures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
}

Core::Matrix44 OpenVR::GetEyeMatrix(int32_t eye)
{
    Core::Matrix44 inverse;
    // Any eye other than 1 is read as eye 0, which keeps the index inside the two matrices.
    inverse.SetInverse(m_eyeMatrices[eye == 1 ? 1 : 0], false, nullptr);
    Core::Quaternion q;
    q.SetFromMatrix(inverse);
    OVRPose pose;
    // PoseToMatrix negates x again: the quaternion enters with x negated.
    pose.orientation = OVRQuat{q.x, q.y, q.z, q.w};
    pose.position = OVRVector3{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    return OculusRift::PoseToMatrix(pose);
}

Core::Matrix44 OpenVR::GetProjection(int32_t, float, float)
{
    Core::Matrix44 projection;
    projection.m[2][2] = -1.0f;
    return projection;
}

} // namespace Tessarine::D3D11
