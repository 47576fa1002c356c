// The sky box's cube is six slices of a 2D array (+x, -x, +y, -y, +z, -z;
// texture v runs down each face), looked up by a direction in the sky box's
// own axes.
#ifndef SKYBOX_CUBE_LOOKUP_FXH
#define SKYBOX_CUBE_LOOKUP_FXH

// The face and point of a direction: (u, v, face).
float3 CubeCoordinates(float3 d)
{
    float3 a = abs(d);
    if (a.x >= a.y && a.x >= a.z) {
        float2 p = d.x > 0.0 ? float2(-d.z, -d.y) : float2(d.z, -d.y);
        return float3(p / a.x * 0.5 + 0.5, d.x > 0.0 ? 0.0 : 1.0);
    }
    if (a.y >= a.z) {
        float2 p = d.y > 0.0 ? float2(d.x, d.z) : float2(d.x, -d.z);
        return float3(p / a.y * 0.5 + 0.5, d.y > 0.0 ? 2.0 : 3.0);
    }
    float2 p = d.z > 0.0 ? float2(d.x, -d.y) : float2(-d.x, -d.y);
    return float3(p / a.z * 0.5 + 0.5, d.z > 0.0 ? 4.0 : 5.0);
}

#endif
