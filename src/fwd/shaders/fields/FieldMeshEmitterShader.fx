// The mesh emitter's passes: objects turned into a volume aligned with the
// field, written into the field's colour or density.
// - voxel mode ("EmitMesh2D/3D"): a packed voxel volume (coverage in bits
//   24-31, the object's colour bytes below) drawn by the render pipeline;
//   each field texel reads its own voxel;
// - filled mode ("EmitMeshFilled2D/3D"): a signed distance volume of the
//   first object, filled inside its surface (density sat(-10 d));
// - level sets ("EmitMeshLevelSet2D/3D"): the distance itself, combined
//   with the other emitters' by minimum.
// The distance volume's rows run upwards (voxel y stands for 2y/H - 1)
// while the field's rows run downwards, so it is read at 1 - v.
#include "FieldEmitterSlices.fxh"

float Amount : AMOUNT;
float4 MeshColour : MESHCOLOUR;
int UseMeshColours : USEMESHCOLOURS;
int UseColourRamp : USECOLOURRAMP;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
Texture3D<uint> VoxelBuffer : VOXELBUFFER;
Texture3D<float> SdfVoxelBuffer : SDFVOXELBUFFER;
float3 VoxelResolution : VOXELRESOLUTION;
float3 InvVoxelResolution : INVVOXELRESOLUTION;
int OutputColours : OUTPUTCOLOURS;
float DistanceThreshold : DISTANCETHRESHOLD;

float4 MeshTint(float density)
{
    if (UseColourRamp != 0)
        return ColourRampTexture.SampleLevel(FieldLinearClamp, float2(density, 0.5), 0);
    return MeshColour;
}

// Value noise: frac(sin(n) x 43758.5469) at the lattice points,
// n = i.x + 57 i.y + 113 i.z, blended with t^2 (3 - 2t).
float MeshHash(float n) { return frac(sin(n) * 43758.5469); }

float MeshValueNoise(float3 p)
{
    float3 i = floor(p);
    float3 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    float n = i.x + 57.0 * i.y + 113.0 * i.z;
    float a = lerp(MeshHash(n), MeshHash(n + 1.0), f.x);
    float b = lerp(MeshHash(n + 57.0), MeshHash(n + 58.0), f.x);
    float c = lerp(MeshHash(n + 113.0), MeshHash(n + 114.0), f.x);
    float d = lerp(MeshHash(n + 170.0), MeshHash(n + 171.0), f.x);
    return lerp(lerp(a, b, f.y), lerp(c, d, f.y), f.z);
}

// The texel's own voxel, inside the voxel volume.
uint ReadVoxel(float3 uvw)
{
    int3 size = int3(VoxelResolution);
    int3 v = clamp(int3(floor(uvw * VoxelResolution)), int3(0, 0, 0), max(size - 1, 0));
    uint w, h, d;
    VoxelBuffer.GetDimensions(w, h, d);
    if (v.x >= (int)w || v.y >= (int)h || v.z >= (int)d)
        return 0;
    return VoxelBuffer.Load(int4(v, 0));
}

float4 VoxelOutput(float3 uvw, bool volume)
{
    uint voxel = ReadVoxel(uvw);
    float coverage = float(voxel >> 24) / 255.0;
    float3 objectColour =
        UseMeshColours != 0 ? float3(voxel & 0xFF, (voxel >> 8) & 0xFF, (voxel >> 16) & 0xFF) / 255.0 : float3(1, 1, 1);
    float density = volume ? max(coverage - DistanceThreshold, 0.0) : coverage;
    float4 tint = MeshTint(density);
    float amount = density * Amount;
    if (OutputColours != 0)
        return float4(objectColour * tint.rgb, amount * tint.a);
    if (!volume)
        return float4(amount, amount, amount, amount);
    float n = abs(MeshValueNoise(20.0 * float3(uvw.x, 1.0 - uvw.y, uvw.z))) * 0.5 + 0.5;
    return float4(amount, n * amount, 0.0, 1.0);
}

float SampleDistance(float3 uvw) { return SdfVoxelBuffer.SampleLevel(FieldLinearClamp, float3(uvw.x, 1.0 - uvw.y, uvw.z), 0); }

float4 FilledOutput(float3 uvw)
{
    float fill = saturate(-10.0 * SampleDistance(uvw));
    float4 tint = MeshTint(fill);
    if (OutputColours != 0)
        return float4(tint.rgb, tint.a * fill * Amount);
    float amount = fill * Amount;
    return float4(amount, amount, amount, amount);
}

float4 EmitMesh2DPS(FieldVertex i) : SV_Target { return VoxelOutput(float3(i.uvw.xy, 0.0), false); }
float4 EmitMesh3DPS(FieldSliceVertex i) : SV_Target { return VoxelOutput(i.uvw, true); }
float4 EmitMeshFilled2DPS(FieldVertex i) : SV_Target { return FilledOutput(float3(i.uvw.xy, 0.5)); }
float4 EmitMeshFilled3DPS(FieldSliceVertex i) : SV_Target { return FilledOutput(i.uvw); }
float4 EmitMeshLevelSet2DPS(FieldVertex i) : SV_Target { return SampleDistance(float3(i.uvw.xy, 0.5)).xxxx; }
float4 EmitMeshLevelSet3DPS(FieldSliceVertex i) : SV_Target { return SampleDistance(i.uvw).xxxx; }

FIELD_EMIT_2D(EmitMesh2D, EmitMesh2DPS, CurrentBlendState)
FIELD_EMIT_3D(EmitMesh3D, EmitMesh3DPS, CurrentBlendState)
FIELD_EMIT_2D(EmitMeshFilled2D, EmitMeshFilled2DPS, CurrentBlendState)
FIELD_EMIT_3D(EmitMeshFilled3D, EmitMeshFilled3DPS, CurrentBlendState)
FIELD_EMIT_2D(EmitMeshLevelSet2D, EmitMeshLevelSet2DPS, FieldMinimumBlend)
FIELD_EMIT_3D(EmitMeshLevelSet3D, EmitMeshLevelSet3DPS, FieldMinimumBlend)
