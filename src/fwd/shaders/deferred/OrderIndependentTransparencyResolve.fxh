// The alpha resolve of order-independent transparency, included by the
// compositing effect (names carry an OIT prefix so they cannot collide):
// - "SortAlphaOIT", one thread per pixel (8 x 8 a group): the pixel's kept
//   samples sorted far to near (equal depths by packed colour, so the draw
//   order never shows) and blended with "over"; the result is premultiplied
//   colour with alpha = 1 - transmittance, and the nearest sample's depth;
// - "ResolveAlphaOIT": the result drawn over the layer's composite target
//   (colour = source + destination x (1 - source alpha), alpha = source +
//   destination) where the nearest sample lies in front of the layer's
//   depth.
#ifndef TESS_ORDER_INDEPENDENT_TRANSPARENCY_RESOLVE_FXH
#define TESS_ORDER_INDEPENDENT_TRANSPARENCY_RESOLVE_FXH
#include "OrderIndependentTransparency.h"

StructuredBuffer<OITSampleValue> OITSamples : OITSAMPLEBUFFER;
Texture2D<uint> OITCounts : OITCOUNTBUFFER;
RWTexture2D<float4> OITResultOut : RWOITRESULTTEXTURE;
RWTexture2D<float> OITResultDepthOut : RWOITRESULTDEPTHTEXTURE;
Texture2D<float4> OITResult : OITRESULTTEXTURE;
Texture2D<float> OITResultDepth : OITRESULTDEPTHTEXTURE;
Texture2DMS<float> OITSceneDepthMS : DEPTHBUFFERMS;
Texture2D<float> OITSceneDepth : DEPTHBUFFER;
uint OITSceneDepthSamples; // 0: no depth bound, 1: DEPTHBUFFER, more: DEPTHBUFFERMS

DepthStencilState OITNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState OITForwardBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
RasterizerState OITNoCull { CullMode = NONE; };

[numthreads(8, 8, 1)]
void OITSortCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    OITResultOut.GetDimensions(width, height);
    if (id.x >= width || id.y >= height)
        return;
    uint total, stride;
    OITSamples.GetDimensions(total, stride);
    uint base = (id.y * width + id.x) * OIT_ALPHA_SAMPLES_PER_PIXEL;
    uint n = min(OITCounts.Load(int3(id.xy, 0)), (uint)OIT_ALPHA_SAMPLES_PER_PIXEL);
    n = base < total ? min(n, total - base) : 0;

    OITSampleValue kept[OIT_ALPHA_SAMPLES_PER_PIXEL];
    for (uint i = 0; i < n; ++i) {
        OITSampleValue s = OITSamples[base + i];
        // Insertion, farthest first.
        uint j = i;
        while (j > 0 && (kept[j - 1].Depth < s.Depth ||
                         (kept[j - 1].Depth == s.Depth && kept[j - 1].Colour < s.Colour))) {
            kept[j] = kept[j - 1];
            --j;
        }
        kept[j] = s;
    }
    float4 result = float4(0, 0, 0, 0);
    float nearest = 1.0;
    for (uint k = 0; k < n; ++k) {
        float4 c = UnpackOITColour(kept[k].Colour);
        result.rgb = c.rgb * c.a + result.rgb * (1.0 - c.a);
        result.a = c.a + result.a * (1.0 - c.a);
        nearest = min(nearest, kept[k].Depth);
    }
    OITResultOut[id.xy] = result;
    OITResultDepthOut[id.xy] = nearest;
}

float4 OITFullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 OITResolvePS(float4 position : SV_Position) : SV_Target
{
    int3 texel = int3(position.xy, 0);
    float4 result = OITResult.Load(texel);
    float depth = OITResultDepth.Load(texel);
    float scene = 1.0;
    if (OITSceneDepthSamples > 1)
        scene = OITSceneDepthMS.Load(texel.xy, 0);
    else if (OITSceneDepthSamples == 1)
        scene = OITSceneDepth.Load(texel);
    if (result.a <= 0.0 || depth > scene)
        discard;
    return result;
}

technique11 SortAlphaOIT
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, OITSortCS()));
    }
}

technique11 ResolveAlphaOIT
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, OITFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, OITResolvePS()));
        SetDepthStencilState(OITNoDepth, 0);
        SetBlendState(OITForwardBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(OITNoCull);
    }
}

#endif
