// A document's own uber shader that paints with the renderer's noise
// headers: each covered pixel's colour is simplex (red), improved Perlin
// (green) and Worley (blue) noise of its world position.
#include "SimplexNoise.h"
#include "PerlinShader.h"
#include "WorleyNoiseShader.h"

float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;

RasterizerState NoCulling { CullMode = NONE; };
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

uint Bounded(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

struct Painted {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
};

Painted FlatVS(uint id : SV_VertexID)
{
    uint count, stride;
    uint index = id;
    if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        index = Indices[Bounded(id, count)];
    }
    Positions.GetDimensions(count, stride);
    float4 world = mul(float4(Positions[Bounded(index, count)].xyz, 1.0), World);
    Painted result;
    result.position = mul(world, ViewProjection);
    result.world = world.xyz;
    return result;
}

float4 FlatPS(Painted input) : SV_Target
{
    float3 p = input.world * 12.0;
    return float4(0.5 + 0.5 * SimplexNoise3D(p), 0.5 + 0.5 * PerlinNoise(p), saturate(WorleyNoise3D(p).x), 1);
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FlatVS()));
        SetPixelShader(CompileShader(ps_5_0, FlatPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}
