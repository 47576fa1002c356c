// A render-to-surfaces node's image projected onto the main layer's
// surfaces, as a video projector would: every surface pixel inside one of
// the node's views and facing it takes, weighted, the colour that view
// rendered at its world position. No occlusion test is made. In the
// six-view mode the faces around the world origin give the colour instead.
#include "DeferredLightingCommon.h"

#define RTT_MAX_VIEWS 12

Texture2D RttTexture : RTTTEXTURE;
Texture2D CompositeBuffer : COMPOSITEBUFFER;
uint RttNumMultiViews : RTTNUMMULTIVIEWS;
float4x4 RttViewProjections[RTT_MAX_VIEWS] : RTTVIEWPROJECTIONS;
float4 RttEyePositions[RTT_MAX_VIEWS] : RTTEYEPOSITIONS;

SamplerState LinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 ApplyToSurfacesPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float4 composite = CompositeBuffer.Load(int3(pixel, 0));
    float depth = DepthBuffer.Load(int3(pixel, 0)).r;
    if (depth >= 1.0)
        return composite; // no surface here
    float3 p = WorldPosition(position.xy, depth);
    float3 n = normalize(mul(float4(NormalBuffer.Load(int3(pixel, 0)).xyz, 0.0), ViewInverse).xyz);
    uint views = clamp(RttNumMultiViews, 1u, (uint)RTT_MAX_VIEWS);
    float columns = min(views, 4u), rows = (views + 3u) / 4u;
    float total = 0.00001;
    float3 sum = float3(0, 0, 0);
    for (uint i = 0; i < views; ++i) {
        float4 c = mul(float4(p, 1.0), RttViewProjections[i]);
        float w = abs(c.w) > 1e-6 ? c.w : 1e-6;
        float a = (c.y / w + 1.0) * 0.5, b = (c.x / w + 1.0) * 0.5;
        float facing = saturate(dot(normalize(RttEyePositions[i].xyz - p), n));
        float inside = saturate(1000.0 * min(min(a, 1.0 - a), min(b, 1.0 - b)));
        float weight = min(20.0 * facing, 1.0) * saturate(100.0 * c.w) * inside;
        // The image holds the views in rows of four tiles.
        float2 tile = float2(i % 4u, i / 4u);
        float2 uv = (tile + float2(b, 1.0 - a)) / float2(columns, rows);
        float3 colour = RttTexture.SampleLevel(LinearClamp, uv, 0).rgb;
        sum += colour * weight;
        total += weight;
    }
    float3 projected = sum / total;
    float amount = min(10.0 * total, 1.0) * composite.a;
    return float4(lerp(composite.rgb, projected, amount), composite.a);
}

// The six views around the world origin (RTTVIEWPROJECTIONS, tiles of a
// 4 x 2 grid): the face the pixel's world position lies in gives its
// colour, which replaces the composite in proportion to its alpha.
float4 ApplyCubeToSurfacesPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float4 composite = CompositeBuffer.Load(int3(pixel, 0));
    float depth = DepthBuffer.Load(int3(pixel, 0)).r;
    if (depth >= 1.0)
        return composite;
    float3 p = WorldPosition(position.xy, depth);
    float4 s = composite;
    for (uint f = 0; f < 6; ++f) {
        float4 c = mul(float4(p, 1.0), RttViewProjections[f]);
        if (c.w <= 1e-6)
            continue;
        float2 ndc = c.xy / c.w;
        if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0)
            continue;
        // Filtered within the face's own tile: no texel of a neighbour.
        float2 size;
        RttTexture.GetDimensions(size.x, size.y);
        float2 tile = size / float2(4.0, 2.0);
        float2 local = clamp(float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) * tile, 0.5, tile - 0.5);
        s = RttTexture.SampleLevel(LinearClamp, (float2(f % 4u, f / 4u) * tile + local) / size, 0);
        break;
    }
    return composite + composite.a * (s - composite);
}

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

technique11 ApplyToSurfaces
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyToSurfacesPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 ApplyCubeToSurfaces
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyCubeToSurfacesPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
