// Cubes kept as six slices of a 2D array (+x, -x, +y, -y, +z, -z; texture
// v runs down each face), looked up by a direction in the cube's own axes;
// and the passes that draw all six faces at once: one full-screen triangle
// per face (the instance), sent to its slice by the geometry stage.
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


// The direction through a point of a face (uv 0..1, v down).
float3 FaceDirection(uint face, float2 uv)
{
    float u = uv.x * 2.0 - 1.0;
    float v = uv.y * 2.0 - 1.0;
    float3 d;
    if (face == 0) d = float3(1.0, -v, -u);
    else if (face == 1) d = float3(-1.0, -v, u);
    else if (face == 2) d = float3(u, 1.0, v);
    else if (face == 3) d = float3(u, -1.0, -v);
    else if (face == 4) d = float3(u, -v, 1.0);
    else d = float3(-u, -v, -1.0);
    return normalize(d);
}

struct FaceVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    uint face : TEXCOORD1;
};

struct FaceTarget {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation uint face : TEXCOORD1;
    uint slice : SV_RenderTargetArrayIndex;
};

FaceVertex FaceVS(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    FaceVertex o;
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = corner;
    o.face = instance;
    return o;
}

[maxvertexcount(3)]
void FaceGS(triangle FaceVertex input[3], inout TriangleStream<FaceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        FaceTarget o;
        o.position = input[k].position;
        o.uv = input[k].uv;
        o.face = input[k].face;
        o.slice = input[k].face;
        output.Append(o);
    }
}

#endif
