// The panorama camera's conversions of its six cube faces into the layer's
// final image: an equirectangular 360-degree image, a 180-degree fisheye
// (plain or warped for VR180), three cube layouts, and the faces mapped
// onto a linked object by its positions or its UVs.
#include "CubeFaceLookup.fxh"

#define PI 3.14159265358979

uint InvertX : INVERTX;
uint InvertY : INVERTY;
float VR180WarpAngle : VR180WARPANGLE;
float VR180WarpAmount : VR180WARPAMOUNT;
float VR180Zoom : VR180ZOOM;
float2 MeshUVScale : MESHUVSCALE;

struct ObjectFloat4 { float4 Value; };
struct ObjectFloat2 { float2 Value; };
StructuredBuffer<ObjectFloat4> ObjectPositions : OBJPOSITIONBUFFER;
StructuredBuffer<uint> ObjectIndices : OBJINDEXNBUFFER;
StructuredBuffer<ObjectFloat4> ObjectNormals : OBJNORMALBUFFER;
StructuredBuffer<ObjectFloat2> ObjectUVs : OBJUVBUFFER;

// u and v (0..1, v upwards) of the pixel, mirrored by the invert flags.
float2 InvertedUV(float2 ndc)
{
    float2 uv = ndc * 0.5 + 0.5;
    if (InvertX != 0) uv.x = 1 - uv.x;
    if (InvertY != 0) uv.y = 1 - uv.y;
    return uv;
}

// The equidistant fisheye along +Z: the unit circle spans 180 degrees.
float3 FisheyeDirection(float a, float b)
{
    float r = sqrt(a * a + b * b);
    float theta = r * PI * 0.5;
    float psi = atan2(a, b);
    return normalize(float3(sin(theta) * cos(psi), sin(theta) * sin(psi), cos(theta)));
}

CubeOutput CubeToPanoramaPS(CubeScreenVertex input)
{
    float2 uv = InvertedUV(input.Ndc);
    float lambda = (2 * uv.x - 1) * PI;
    float phi = (2 * uv.y - 1) * PI * 0.5;
    return CubeSupersampled(normalize(float3(-sin(lambda) * cos(phi), sin(phi), cos(lambda) * cos(phi))), 4);
}

CubeOutput CubeTo180PS(CubeScreenVertex input)
{
    // Mirrored twice by the flags: the fisheye never is.
    return CubeSupersampled(FisheyeDirection(input.Ndc.y, input.Ndc.x), 4);
}

CubeOutput CubeTo180WarpedPS(CubeScreenVertex input)
{
    float a = input.Ndc.y * VR180Zoom, b = input.Ndc.x * VR180Zoom;
    float r = sqrt(a * a + b * b);
    if (r > 0) {
        float k = max(r - VR180WarpAngle, 0.0) * VR180WarpAmount * 0.35;
        float s = 1 - k * sqrt(pow(abs(a), 3) + pow(abs(b), 3)) / r;
        a *= s;
        b *= s;
    }
    return CubeSupersampled(FisheyeDirection(a, b), 4);
}

float3 CubeTileDirection(uint face, float s, float t)
{
    float3 d[6] = {float3(-1, s, t), float3(1, s, t), float3(s, -1, t),
                   float3(s, 1, t),  float3(s, t, -1), float3(s, t, 1)};
    return normalize(d[min(face, 5u)]);
}

CubeOutput CubeLayout(uint face, float s, float t)
{
    float3 d = CubeTileDirection(face, s, t);
    CubeOutput o;
    o.Colour = CubeColour(d);
    o.Depth = min(CubeDepth(d), 1.0);
    return o;
}

CubeOutput CubeToCube61PS(CubeScreenVertex input)
{
    float2 uv = input.Ndc * 0.5 + 0.5;
    float x = min(uv.x * 6, 5.9999);
    return CubeLayout(uint(x), 2 * frac(x) - 1, 2 * uv.y - 1);
}

CubeOutput CubeToCube32PS(CubeScreenVertex input)
{
    float2 uv = input.Ndc * 0.5 + 0.5;
    float x = min(uv.x * 3, 2.9999), y = min(uv.y * 2, 1.9999);
    return CubeLayout(uint(x) + 3 * uint(y), 2 * frac(x) - 1, 2 * frac(y) - 1);
}

CubeOutput CubeToCube23PS(CubeScreenVertex input)
{
    float2 uv = input.Ndc * 0.5 + 0.5;
    float x = min(uv.x * 2, 1.9999), y = min(uv.y * 3, 2.9999);
    return CubeLayout(uint(x) + 2 * uint(y), 2 * frac(x) - 1, 2 * frac(y) - 1);
}

// ---- the faces on a linked object: one draw vertex per triangle corner

struct MeshVertex {
    float4 Position : SV_Position;
    float3 Normal : TEXCOORD0;
};

float2 InvertedPlace(float2 p)
{
    if (InvertX != 0) p.x = -p.x;
    if (InvertY != 0) p.y = -p.y;
    return p;
}

MeshVertex CubeToMeshVS(uint id : SV_VertexID)
{
    MeshVertex o;
    uint index = ObjectIndices[id];
    o.Position = float4(InvertedPlace(ObjectPositions[index].Value.xy), 0, 1);
    o.Normal = ObjectNormals[id].Value.xyz;
    return o;
}

MeshVertex CubeToMeshUVVS(uint id : SV_VertexID)
{
    MeshVertex o;
    o.Position = float4(InvertedPlace((2 * ObjectUVs[id].Value - 1) * MeshUVScale), 0, 1);
    o.Normal = ObjectNormals[id].Value.xyz;
    return o;
}

CubeOutput CubeToMeshPS(MeshVertex input)
{
    float3 n = input.Normal;
    return CubeSupersampled(dot(n, n) > 0 ? normalize(n) : float3(0, 0, 1), 4);
}

CUBE_COPY_TECHNIQUE(CopyTargetToFace, CopyTargetToFacePS)
CUBE_COPY_TECHNIQUE(CopyDepthTargetToFace, CopyDepthTargetToFacePS)
CUBE_CONVERT_TECHNIQUE(CubeToPanorama, CubeFullScreenVS, CubeToPanoramaPS)
CUBE_CONVERT_TECHNIQUE(CubeTo180, CubeFullScreenVS, CubeTo180PS)
CUBE_CONVERT_TECHNIQUE(CubeToCube61, CubeFullScreenVS, CubeToCube61PS)
CUBE_CONVERT_TECHNIQUE(CubeToCube32, CubeFullScreenVS, CubeToCube32PS)
CUBE_CONVERT_TECHNIQUE(CubeToCube23, CubeFullScreenVS, CubeToCube23PS)
CUBE_CONVERT_TECHNIQUE(CubeTo180Warped, CubeFullScreenVS, CubeTo180WarpedPS)
CUBE_CONVERT_TECHNIQUE(CubeToMesh, CubeToMeshVS, CubeToMeshPS)
CUBE_CONVERT_TECHNIQUE(CubeToMeshUV, CubeToMeshUVVS, CubeToMeshPS)
