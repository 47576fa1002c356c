// Cube maps kept as six slices (+x, -x, +y, -y, +z, -z), each seen as a
// cube-map face is: where a direction meets them.
#ifndef CUBE_FACE_COORDINATES_H
#define CUBE_FACE_COORDINATES_H

// The face and the place on it (u to the right, v downwards, 0..1) that a
// direction meets.
float3 CubeFaceCoordinates(float3 d)
{
    float3 a = abs(d);
    float face;
    float2 st;
    float m;
    if (a.x >= a.y && a.x >= a.z) {
        m = a.x;
        face = d.x > 0 ? 0 : 1;
        st = float2(d.x > 0 ? -d.z : d.z, -d.y);
    } else if (a.y >= a.z) {
        m = a.y;
        face = d.y > 0 ? 2 : 3;
        st = float2(d.x, d.y > 0 ? d.z : -d.z);
    } else {
        m = a.z;
        face = d.z > 0 ? 4 : 5;
        st = float2(d.z > 0 ? d.x : -d.x, -d.y);
    }
    return float3(st / max(m, 1e-20) * 0.5 + 0.5, face);
}

#endif
