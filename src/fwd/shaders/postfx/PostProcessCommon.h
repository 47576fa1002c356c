// What every image post effect shares: the blend variables the base node
// sets, the blend that ends every effect's pixel shader, and the
// full-screen pass (the base node's full-screen triangle, its POSITION
// passed through, no blending, no depth, no culling).
#ifndef POST_PROCESS_COMMON_H
#define POST_PROCESS_COMMON_H

// Weight of the effect's result per channel (0 in the channels the effect
// may not change), and the blend modes of the colour and alpha channels.
float4 BlendAmount : BLENDAMOUNT;
int BlendModeColour : BLENDMODECOLOUR;
int BlendModeAlpha : BLENDMODEALPHA;

#define POST_BLEND_SOLID 0
#define POST_BLEND_BLEND 1
#define POST_BLEND_ADDITIVE 2
#define POST_BLEND_SUBTRACTIVE 3
#define POST_BLEND_MULTIPLY 4
#define POST_BLEND_MAX 5
#define POST_BLEND_MIN 6
#define POST_BLEND_SCREEN 7
#define POST_BLEND_LIGHT 8
#define POST_BLEND_PREMUL_BLEND 9

// The input value i and the effect's result r mixed by the weight b.
float4 PostProcessBlendMode(float4 i, float4 r, float4 b, int mode)
{
    if (mode == POST_BLEND_SOLID) return b * r;
    if (mode == POST_BLEND_BLEND || mode == POST_BLEND_PREMUL_BLEND) return i + b * (r - i);
    if (mode == POST_BLEND_ADDITIVE) return i + b * r;
    if (mode == POST_BLEND_SUBTRACTIVE) return i - b * r;
    if (mode == POST_BLEND_MULTIPLY) return i + b * (r * i - i);
    if (mode == POST_BLEND_MAX) return i + b * (max(i, r) - i);
    if (mode == POST_BLEND_MIN) return i + b * (min(i, r) - i);
    // Screen takes the product away: it darkens where 1 - i and r are large.
    if (mode == POST_BLEND_SCREEN) return i - b * r * (1.0 - i);
    if (mode == POST_BLEND_LIGHT) return i + b * r * i;
    return r;
}

// Colour by BlendModeColour, alpha by BlendModeAlpha, clamped below at 0
// (never above: HDR values stay).
float4 PostProcessBlend(float4 input, float4 result)
{
    float4 colour = PostProcessBlendMode(input, result, BlendAmount, BlendModeColour);
    float4 alpha = PostProcessBlendMode(input, result, BlendAmount, BlendModeAlpha);
    return max(float4(colour.rgb, alpha.a), 0.0);
}

DepthStencilState PostProcessNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState PostProcessNoBlend { BlendEnable[0] = FALSE; };
RasterizerState PostProcessNoCull { CullMode = NONE; };

struct PostProcessVertex {
    float4 position : SV_Position;
};

PostProcessVertex PostProcessVS(float3 position : POSITION)
{
    PostProcessVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

// One full-screen pass of the pixel shader ps.
#define POST_PROCESS_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PostProcessVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

#endif
