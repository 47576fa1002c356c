// The volumetric generator's tree effect. The procedural shader generator
// puts the meshing tree's distance function in front of this source
// (defining USE_GENERATED_SHADER); the function takes world-space
// positions. Compiled on its own every distance is that of a sphere of
// radius 0.5.
//
// The field becomes a density, saturate(-distance x ALPHADISTANCESCALE), in
// three levels: blocks (16 x 16 x 16 voxels), sub-blocks (4 x 4 x 4) and
// voxels. A level marks which of its cells straddle the surface's band
// (GRIDCELLINDEXTEXTURE 1, else 0); the next level refines only those and
// writes 0 elsewhere, which the coarser level's value covers. Grid
// positions run from -1 to 1 across the grid, mapped into the world by
// WORLD. Every kernel checks its cell against the grid.
#include "ShaderSharedStructures.h"

float4x4 VgWorld : WORLD;
float4x4 VgShadowWorld : SHADOWWORLD;
float3 VgGridSize : GRIDSIZE;
float3 VgInvGridSize : INVGRIDSIZE;
uint VgGridWidth : GRIDWIDTH;
uint VgGridHeight : GRIDHEIGHT;
uint VgGridDepth : GRIDDEPTH;
float VgCellRadius : GRIDCELLRADIUS;
float VgAlphaScale : ALPHADISTANCESCALE;

RWTexture3D<float> VgRWVolume : RWVOLUMETEXTURE;
RWTexture3D<uint> VgRWCellState : RWGRIDCELLINDEXTEXTURE;
// The coarser level's cell states (a cell of this level lies in cell / 4).
Texture3D<uint> VgParentState : GRIDCELLINDEXTEXTURE;

float VgField(float3 p)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p);
#else
    return length(p) - 0.5f;
#endif
}

float VgDistanceToAlpha(float d) { return saturate(-d * VgAlphaScale); }

bool VgInside(uint3 c) { return c.x < VgGridWidth && c.y < VgGridHeight && c.z < VgGridDepth; }

float3 VgCellCentre(uint3 c) { return mul(float4((float3(c) + 0.5f) * VgInvGridSize * 2.0f - 1.0f, 1.0f), VgWorld).xyz; }

// A cell of a refining level: skipped (the density it is sure of) or
// marked for the next level (the mean of the band's two densities).
void VgRefine(uint3 c, float full, float empty)
{
    const float d = VgField(VgCellCentre(c));
    const float a0 = VgDistanceToAlpha(d - VgCellRadius), a1 = VgDistanceToAlpha(d + VgCellRadius);
    const uint3 last = uint3(VgGridWidth, VgGridHeight, VgGridDepth) - 1;
    const bool edge = any(c == uint3(0, 0, 0)) || any(c == last);
    const bool skip = (min(a0, a1) > full && !edge) || max(a0, a1) < empty;
    VgRWVolume[c] = skip ? (d < 0.0f ? 1.0f : 0.0f) : clamp((a0 + a1) * 0.5f, 0.01f, 0.99f);
    VgRWCellState[c] = skip ? 0 : 1;
}

[numthreads(4, 4, 4)]
void VgLevel0CS(uint3 c : SV_DispatchThreadID)
{
    if (!VgInside(c)) return;
    VgRefine(c, 0.99995f, 0.00005f);
}

[numthreads(4, 4, 4)]
void VgLevelNCS(uint3 c : SV_DispatchThreadID)
{
    if (!VgInside(c)) return;
    if (VgParentState.Load(int4(c / 4, 0)) == 0) {
        VgRWVolume[c] = 0.0f;
        VgRWCellState[c] = 0;
        return;
    }
    VgRefine(c, 0.9999f, 0.00001f);
}

[numthreads(4, 4, 4)]
void VgLevelLastCS(uint3 c : SV_DispatchThreadID)
{
    if (!VgInside(c)) return;
    VgRWVolume[c] = VgParentState.Load(int4(c / 4, 0)) == 0 ? 0.0f : VgDistanceToAlpha(VgField(VgCellCentre(c)));
}

// The density seen from a light: the grid -1..1 mapped by SHADOWWORLD.
[numthreads(4, 4, 4)]
void VgShadowDistanceFieldCS(uint3 c : SV_DispatchThreadID)
{
    if (!VgInside(c)) return;
    const float3 p = mul(float4((float3(c) + 0.5f) * VgInvGridSize * 2.0f - 1.0f, 1.0f), VgShadowWorld).xyz;
    VgRWVolume[c] = VgDistanceToAlpha(VgField(p));
}

technique11 GenerateDistanceFieldLevel0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, VgLevel0CS())); } }
technique11 GenerateDistanceFieldLevelN { pass P0 { SetComputeShader(CompileShader(cs_5_0, VgLevelNCS())); } }
technique11 GenerateDistanceFieldLevelLast { pass P0 { SetComputeShader(CompileShader(cs_5_0, VgLevelLastCS())); } }
technique11 GenerateShadowDistanceField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, VgShadowDistanceFieldCS())); }
}
