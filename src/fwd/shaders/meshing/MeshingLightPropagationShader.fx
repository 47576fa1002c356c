// The light-propagation root's tree effect. The procedural shader generator
// puts the meshing tree's distance function in front of this source
// (defining USE_GENERATED_SHADER); the function takes world-space
// positions. Compiled on its own every distance is 1 (no medium).
//
// "GenerateDistanceField" stores the raw signed distance at every cell
// centre of the grid; grid positions run from -1 to 1 across the grid and
// are mapped into the world by WORLD. Every thread checks its cell.
#include "ShaderSharedStructures.h"

float4x4 LpWorldViewProjection : WORLDVIEWPROJECTION;
float4x4 LpWorld : WORLD;
float3 LpGridSize : GRIDSIZE;
float3 LpInvGridSize : INVGRIDSIZE;
uint LpGridWidth : GRIDWIDTH;
uint LpGridHeight : GRIDHEIGHT;
uint LpGridDepth : GRIDDEPTH;
float LpCellRadius : GRIDCELLRADIUS;
float LpAlphaScale : ALPHADISTANCESCALE;

RWTexture3D<float> LpRWVolume : RWVOLUMETEXTURE;

float LpField(float3 p)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p);
#else
    return 1.0f;
#endif
}

[numthreads(4, 4, 4)]
void LpGenerateDistanceFieldCS(uint3 c : SV_DispatchThreadID)
{
    if (c.x >= LpGridWidth || c.y >= LpGridHeight || c.z >= LpGridDepth)
        return;
    const float3 p = mul(float4((float3(c) + 0.5f) * LpInvGridSize * 2.0f - 1.0f, 1.0f), LpWorld).xyz;
    LpRWVolume[c] = LpField(p);
}

technique11 GenerateDistanceField { pass P0 { SetComputeShader(CompileShader(cs_5_0, LpGenerateDistanceFieldCS())); } }
