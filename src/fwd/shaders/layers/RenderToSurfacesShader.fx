// A render-to-surfaces node's image projected onto the main layer's
// surfaces, as a video projector would: every surface pixel inside one of
// the node's views and facing it takes, weighted, the colour that view
// rendered at its world position. No occlusion test is made. In the
// six-view mode the tiles are first copied into a cube ("CopyToCubeMap"),
// which then gives the colour in the direction of the pixel's world
// position from the origin. "ApplyToGBuffers" merges the node's G-buffers
// into the main layer's instead, before lighting.
#include "DeferredLightingCommon.h"

#define RTT_MAX_VIEWS 12

Texture2D RttTexture : RTTTEXTURE;
Texture2D CompositeBuffer : COMPOSITEBUFFER;
uint RttNumMultiViews : RTTNUMMULTIVIEWS;
float4x4 RttViewProjections[RTT_MAX_VIEWS] : RTTVIEWPROJECTIONS;
float4 RttEyePositions[RTT_MAX_VIEWS] : RTTEYEPOSITIONS;

// The six-view mode.
TextureCube RttCubeTexture : RTTCUBETEXTURE;
int FaceOffsetX : FACEOFFSETX;
int FaceOffsetY : FACEOFFSETY;

// The G-buffer merge: the node's buffers (one sample), its view and the
// target layer's view.
Texture2D RttDepthBuffer : RTTDEPTHBUFFERMS;
Texture2D RttNormalBuffer : RTTNORMALBUFFERMS;
Texture2D RttColourBuffer : RTTCOLOURBUFFERMS;
Texture2D RttSpecularBuffer : RTTSPECULARBUFFERMS;
float4x4 RttViewInverse : RTTVIEWINVERSE;
float4x4 RttTransform : RTTTRANSFORM;
float4x4 RttTransformInverse : RTTTRANSFORMINVERSE;
float2 RttTextureSize : RTTTEXTURESIZE;
float4x4 TargetView : VIEW;
float4x4 TargetViewProjection : VIEWPROJECTION;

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

// The six views around the world origin, as a cube: the direction of the
// pixel's world position gives the colour, which replaces the composite in
// proportion to its alpha.
float4 ApplyCubeToSurfacesPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float4 composite = CompositeBuffer.Load(int3(pixel, 0));
    float depth = DepthBuffer.Load(int3(pixel, 0)).r;
    if (depth >= 1.0)
        return composite;
    float3 p = WorldPosition(position.xy, depth);
    float4 s = RttCubeTexture.SampleLevel(LinearClamp, p, 0);
    return composite + composite.a * (s - composite);
}

// One cube face: its tile of the six-view image, texel for texel.
float4 CopyToCubeMapPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy) + int2(FaceOffsetX, FaceOffsetY);
    return RttColourBuffer.Load(int3(pixel, 0));
}

struct GBufferMerge {
    float4 world : SV_Target0;
    float4 colour : SV_Target1;
    float4 normal : SV_Target2;
    float4 specular : SV_Target3;
    float depth : SV_Depth;
};

// Each target pixel looks up the node's buffers where its own surface (or
// the far plane, where it has none) falls in the node's view; where the node
// drew something there, the pixel takes the node's surface: its position
// rebuilt from the node's depth, its colour and specular values, its normal
// turned from the node's view into the target's, and the depth of that
// position in the target's view. Elsewhere the pixel keeps its own.
GBufferMerge ApplyToGBuffersPS(float4 position : SV_Position)
{
    int2 pixel = int2(position.xy);
    GBufferSample own = LoadGBuffer1(pixel);
    float3 p = WorldPosition(position.xy, own.depth);
    GBufferMerge o;
    o.world = float4(p, own.depth < 1.0 ? 1.0 : 0.0);
    o.colour = own.colour;
    o.normal = own.normal;
    o.specular = own.specular;
    o.depth = own.depth;
    float4 c = mul(float4(p, 1.0), RttTransform);
    if (c.w > 1e-6) {
        float2 uv = float2(c.x / c.w + 1.0, 1.0 - c.y / c.w) * 0.5;
        int2 texel = int2(floor(uv * RttTextureSize));
        int2 size = int2(RttTextureSize);
        if (texel.x >= 0 && texel.y >= 0 && texel.x < size.x && texel.y < size.y) {
            float d = RttDepthBuffer.Load(int3(texel, 0)).r;
            if (d < 1.0) {
                float2 ndc = (float2(texel) + 0.5) / RttTextureSize * 2.0 - 1.0;
                ndc.y = -ndc.y;
                float4 w = mul(float4(ndc, d, 1.0), RttTransformInverse);
                float3 world = w.xyz / w.w;
                float4 n = RttNormalBuffer.Load(int3(texel, 0));
                float3 worldNormal = mul(float4(n.xyz, 0.0), RttViewInverse).xyz;
                float3 targetNormal = normalize(mul(float4(worldNormal, 0.0), TargetView).xyz);
                float4 clip = mul(float4(world, 1.0), TargetViewProjection);
                o.world = float4(world, 1.0);
                o.colour = RttColourBuffer.Load(int3(texel, 0));
                o.normal = float4(targetNormal, n.w);
                o.specular = RttSpecularBuffer.Load(int3(texel, 0));
                o.depth = saturate(clip.z / clip.w);
            }
        }
    }
    return o;
}

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState WriteDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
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

technique11 CopyToCubeMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToCubeMapPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 ApplyToGBuffers
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyToGBuffersPS()));
        SetDepthStencilState(WriteDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
