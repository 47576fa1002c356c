// The volume root's effect. The procedural shader generator puts the
// meshing tree's distance function in front of this source (defining
// USE_GENERATED_SHADER); the function takes world-space positions. Compiled
// on its own every distance is that of a sphere of radius 0.5.
//
// Grid coordinates run from 0 to 1 across the grid; GRIDTOWORLD takes them
// into the world and WORLDTOGRID back. The grid's depth axis is the one the
// light travels along: every column is lit at slice 0 and absorbs light
// toward the last slice. Every kernel checks its cell against the grid, so
// grids of any size are covered by dispatches rounded up.
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "TriangleOctreeCapture.h"
#include "FastPerlinShader.h"

float4x4 VlViewInverse : VIEWINVERSE;
float2 VlInverseProjectionScale : INVERSEPROJECTIONSCALE;
// The target drawn into: width, height and their inverses.
float4 VlViewport : SCREENPASSVIEWPORTSIZE;
float4x4 VlGridToWorld : GRIDTOWORLD;
float4x4 VlWorldToGrid : WORLDTOGRID;

float3 VlGridSize : GRIDSIZE;
float3 VlInvGridSize : INVGRIDSIZE;
uint VlGridWidth : GRIDWIDTH;
uint VlGridHeight : GRIDHEIGHT;
uint VlGridDepth : GRIDDEPTH;
float VlPreviousFrameFeedback : PREVIOUSFRAMEFEEDBACK;
float VlShadowAbsorb : SHADOWABSORB;
float VlAoDistance : AODISTANCE;
float VlAoAmount : AOAMOUNT;
float VlLightingBrightness : LIGHTINGBRIGHTNESS;
float VlDistanceAlphaScale : DISTANCEALPHASCALE;
float VlVisible : VISIBLE;
float VlMinimumDistanceThreshold : MINIMUMDISTANCETHRESHOLD;
float4 VlHemisphereColour0 : HEMISPHERECOL0;
float4 VlHemisphereColour1 : HEMISPHERECOL1;
float4 VlVoxelColour : VOXELCOLOUR;
float3 VlBoundsMin : VOXELBOUNDSMIN;
float3 VlBoundsMax : VOXELBOUNDSMAX;

// The coarse field (a cell per four grid cells along each axis).
Texture3D<float> VlCoarseVoxels : COARSEVOXELTEXTURE;
RWTexture3D<float> VlRWVoxels : RWVOXELTEXTURE;
Texture3D<float> VlVoxels : VOXELTEXTURE;
RWTexture3D<float4> VlRWVoxelColours : RWVOXELCOLOURTEXTURE;
Texture3D<float4> VlVoxelColours : VOXELCOLOURTEXTURE;
Texture2D<float> VlDepthBuffer : DEPTHBUFFER;
Texture3D<float4> VlPerlin : PERLIN3DTEXTURE;

SamplerState VlLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

BlendState VlNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState VlNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState VlNoCull { FillMode = SOLID; CullMode = NONE; };

float VlField(float3 p)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p);
#else
    return length(p) - 0.5f;
#endif
}

bool VlInside(uint3 c, uint3 size) { return c.x < size.x && c.y < size.y && c.z < size.z; }

uint3 VlGrid() { return uint3(VlGridWidth, VlGridHeight, VlGridDepth); }

// The field at a grid cell (INVGRIDSIZE describing the grid it belongs to).
float VlCellDistance(uint3 c) { return VlField(mul(float4(float3(c) * VlInvGridSize, 1.0f), VlGridToWorld).xyz); }

// ---- the field: coarse, then the full grid where the coarse cell is near
// the surface (elsewhere the clear value 100)

[numthreads(4, 4, 4)]
void VlGenerateVoxelsLowCS(uint3 c : SV_DispatchThreadID)
{
    if (!VlInside(c, VlGrid())) return;
    VlRWVoxels[c] = VlCellDistance(c);
}

[numthreads(4, 4, 4)]
void VlGenerateVoxelsCS(uint3 c : SV_DispatchThreadID)
{
    if (!VlInside(c, VlGrid())) return;
    // The coarse cell's corner value against the coarse cell's diagonal in
    // the world (at least twice its length in grid units): a cell of a
    // coarse cell farther than that from the surface lies outside it.
    const float3 coarseCell = 4.0f * VlInvGridSize;
    const float reach = max(2.0f * length(coarseCell), length(mul(float4(coarseCell, 0.0f), VlGridToWorld).xyz) * 1.01f);
    const float d = VlCoarseVoxels.Load(int4(c / 4, 0));
    VlRWVoxels[c] = d < reach ? VlCellDistance(c) : 100.0f;
}

// ---- shading: one thread per column, the light entering at slice 0

[numthreads(8, 8, 1)]
void VlEvaluateVoxelShadingCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= VlGridWidth || id.y >= VlGridHeight) return;
    const float3 h = normalize(mul(float4(1.0f, 0.0f, 0.0f, 0.0f), VlWorldToGrid).xyz);
    float s = 0.0f;
    for (uint z = 0; z < VlGridDepth; ++z) {
        const uint3 c = uint3(id.xy, z);
        const float d = VlVoxels.Load(int4(c, 0));
        const float alpha = saturate(-d * VlDistanceAlphaScale);
        const float ahead = VlVoxels.SampleLevel(VlLinearClamp, float3(c) * VlInvGridSize + h * 0.005f, 0);
        const float hemisphere = (ahead - d) / 0.005f * 0.5f + 0.5f;
        const float4 colour = (lerp(VlHemisphereColour0, VlHemisphereColour1, saturate(hemisphere)) +
                               VlLightingBrightness * saturate(1.0f - s * VlShadowAbsorb)) * VlVoxelColour;
        VlRWVoxelColours[c] = float4(colour.rgb, alpha);
        s += alpha;
    }
}

// ---- drawing: the camera ray through the grid's box, composited back to
// front over the box's footprint

struct VlScreenVertex {
    float4 position : SV_Position;
};

VlScreenVertex VlFullScreenVS(uint v : SV_VertexID)
{
    VlScreenVertex o;
    const float2 corner = float2((v << 1) & 2, v & 2);
    o.position = float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
    return o;
}

float4 VlRenderToScreenPS(VlScreenVertex i) : SV_Target
{
    const float2 uv = i.position.xy * VlViewport.zw;
    const float2 ndc = float2(uv.x * 2.0f - 1.0f, -(uv.y * 2.0f - 1.0f));
    const float3 view = float3(ndc * VlInverseProjectionScale, 1.0f);
    const float3 originWorld = mul(float4(0.0f, 0.0f, 0.0f, 1.0f), VlViewInverse).xyz;
    const float3 directionWorld = mul(float4(view, 0.0f), VlViewInverse).xyz;
    const float3 origin = mul(float4(originWorld, 1.0f), VlWorldToGrid).xyz;
    const float3 direction = mul(float4(directionWorld, 0.0f), VlWorldToGrid).xyz;
    // The slab test against the box from -0.0001 to 1.0001.
    const float3 inverse = 1.0f / (abs(direction) > 1e-12f ? direction : float3(1e-12f, 1e-12f, 1e-12f));
    const float3 t0 = (-0.0001f - origin) * inverse, t1 = (1.0001f - origin) * inverse;
    const float tmin = max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z));
    const float tmax = min(min(max(t0.x, t1.x), max(t0.y, t1.y)), max(t0.z, t1.z));
    if (tmax < tmin || tmax < 0.0f) discard;
    const float start = max(tmin, 0.0f);
    const float span = (tmax - start) * length(direction);
    const float3 unit = normalize(direction);
    const float step = max(span / 256.0f, VlInvGridSize.z);
    const int count = (int)min(ceil(span / step), 1024.0f);
    const float3 far = origin + direction * tmax;
    float3 result = float3(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < count; ++k) {
        const float3 g = far - unit * (step * (k + 0.5f));
        const float4 sample = VlVoxelColours.SampleLevel(VlLinearClamp, g, 0);
        result = lerp(result, sample.rgb, sample.a);
    }
    return float4(result, 1.0f);
}

technique11 GenerateVoxelsLow { pass P0 { SetComputeShader(CompileShader(cs_5_0, VlGenerateVoxelsLowCS())); } }
technique11 GenerateVoxels { pass P0 { SetComputeShader(CompileShader(cs_5_0, VlGenerateVoxelsCS())); } }
technique11 EvaluateVoxelShading
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, VlEvaluateVoxelShadingCS())); }
}

technique11 RenderToScreen
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VlFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VlRenderToScreenPS()));
        SetBlendState(VlNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VlNoDepth, 0);
        SetRasterizerState(VlNoCull);
    }
}
