// Cylinder camera: the view-space position of a screen point on a cylinder
// of the given radius around the camera's y axis. uv in 0..1 spans the
// horizontal angle range (radians) and the height range.
#ifndef CAMERA_PROJECTION_HELPERS_H
#define CAMERA_PROJECTION_HELPERS_H

float3 CylinderCameraPosition(float2 uv, float angleRange, float height, float radius)
{
    float angle = (uv.x - 0.5) * angleRange;
    float s, c;
    sincos(angle, s, c);
    return float3(s * radius, (0.5 - uv.y) * height, c * radius);
}

#endif
