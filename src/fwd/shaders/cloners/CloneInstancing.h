// Clone instances as shaders read them. Every per-instance matrix is held
// as its four rows (64 bytes), in the engine's row-vector convention:
// p' = mul(p, M). Element [3][3] of a transform-buffer entry carries the
// clone index as a float; readers take round() of it as the index and use
// 1 in its place.
#ifndef CLONE_INSTANCING_H
#define CLONE_INSTANCING_H

struct CloneMatrix {
    float4 row0;
    float4 row1;
    float4 row2;
    float4 row3;
};

float4x4 CloneMatrixToFloat4x4(CloneMatrix m) { return float4x4(m.row0, m.row1, m.row2, m.row3); }

CloneMatrix Float4x4ToCloneMatrix(float4x4 m)
{
    CloneMatrix r;
    r.row0 = m[0];
    r.row1 = m[1];
    r.row2 = m[2];
    r.row3 = m[3];
    return r;
}

// The transform of a transform-buffer entry, with the clone index split off.
float4x4 CloneTransformOf(CloneMatrix m, out uint cloneIndex)
{
    cloneIndex = (uint)round(m.row3.w);
    float4x4 t = CloneMatrixToFloat4x4(m);
    t[3][3] = 1.0;
    return t;
}

#endif
