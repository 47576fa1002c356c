// The procedural shading root's effect. The procedural shader generator
// puts the tree's distance function (world-space input) in front of this
// source; "RenderProceduralShadingNormal" then rewrites the normal and the
// colour of the G-buffer pixels of the chosen objects: each pixel's world
// position (rebuilt from the depth buffer) slides along its view ray onto
// the field's zero surface, and the field's normal and colour there are
// blended into the pixel, the more the nearer that surface lies (between
// FADEDISTANCEINNER and FADEDISTANCEOUTER). Compiled on its own the field
// is a sphere of radius 0.5 and its normal points up.
//
// The G-buffer comes through the deferred lighting functions: one sample
// ("RenderProceduralShadingNormal") or multisampled
// ("RenderProceduralShadingNormalMS", run once per sample, each sample
// shaded from its own colour, normal and depth into the same sample of
// the multisampled outputs). Positions are rebuilt at the pixel's centre
// within the layer (RENDERLAYERSIZE).
//
// G-buffer: colour rgb with the object index (k / 255) in alpha, normal
// xyz in view space with the material index in w. The object mask holds
// one bit per object index 0..255: bits 0-127 in AFFECTINGOBJECTMASK,
// 128-255 in AFFECTINGOBJECTMASKHIGH.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

float4x4 PsView : VIEW;
float4x4 PsWorldToGrid : WORLDTOGRID;
float4 PsEffectColour : EFFECTCOLOUR;
float PsNormalAffectScale : NORMALAFFECTSCALE;
float PsColourAffectScale : COLOURAFFECTSCALE;
float PsShaderLodDistance : SHADERLODDISTANCE;
float PsFadeDistanceInner : FADEDISTANCEINNER;
float PsFadeDistanceOuter : FADEDISTANCEOUTER;
uint4 PsObjectMaskLow : AFFECTINGOBJECTMASK;
uint4 PsObjectMaskHigh : AFFECTINGOBJECTMASKHIGH;

BlendState PsNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
DepthStencilState PsNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState PsNoCull { CullMode = NONE; };

static const int kPsMarchSteps = 64;
static const float kPsNormalOffset = 0.002;

float PsField(float3 pos, inout float4 colour)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(pos, colour);
#else
    return length(pos) - 0.5;
#endif
}

float PsFieldOnly(float3 pos)
{
    float4 colour = float4(1, 1, 1, 1);
    return PsField(pos, colour);
}

// The field's outward normal at pos (world space).
float3 PsFieldNormal(float3 pos)
{
#ifdef USE_GENERATED_SHADER
    const float e = kPsNormalOffset;
    const float3 g = float3(PsFieldOnly(pos + float3(e, 0, 0)) - PsFieldOnly(pos - float3(e, 0, 0)),
                            PsFieldOnly(pos + float3(0, e, 0)) - PsFieldOnly(pos - float3(0, e, 0)),
                            PsFieldOnly(pos + float3(0, 0, e)) - PsFieldOnly(pos - float3(0, 0, e)));
    return length(g) > 0.0001 ? normalize(g) : g;
#else
    return float3(0, 1, 0);
#endif
}

// Whether the object index's bit is set.
bool PsObjectChosen(float packedIndex)
{
    const uint index = (uint)clamp((int)round(packedIndex * 255.0), 0, 255);
    const uint4 words = index < 128 ? PsObjectMaskLow : PsObjectMaskHigh;
    const uint word = (index >> 5) & 3;
    const uint bits = word == 0 ? words.x : (word == 1 ? words.y : (word == 2 ? words.z : words.w));
    return ((bits >> (index & 31)) & 1u) != 0u;
}

struct PsVertex {
    float4 position : SV_Position;
};

PsVertex PsFullScreenVS(float3 position : POSITION)
{
    PsVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

struct PsOutput {
    float4 normal : SV_Target0;
    float4 colour : SV_Target1;
};

// One G-buffer sample of the pixel, shaded.
PsOutput PsShade(int2 pixel, float4 gNormal, float4 gColour, float depth)
{
    PsOutput o;
    o.normal = gNormal;
    o.colour = gColour;
    if (gColour.a <= 0.0 || !PsObjectChosen(gColour.a)) return o;

    // The sample's world position and the eye (the view's own).
    float3 pos = ReconstructWorldPosition(float2(pixel) + 0.5, depth);
    const float3 dir = normalize(pos - ViewInverse[3].xyz);

    // Slide onto the zero surface from either side.
    float d = 0.0;
    [loop] for (int i = 0; i < kPsMarchSteps; ++i) {
        d = PsFieldOnly(pos);
        pos -= dir * d * 0.5;
    }
    float4 fieldColour = float4(1, 1, 1, 1);
    d = PsField(pos, fieldColour);
    if (d > 0.0) fieldColour.a = 1.0;
    fieldColour *= PsEffectColour;
    const float range = PsFadeDistanceOuter - PsFadeDistanceInner;
    const float fade = 1.0 - saturate(range != 0.0 ? (d - PsFadeDistanceInner) / range : (d > PsFadeDistanceInner ? 1.0 : 0.0));

    const float3 viewNormal = mul(float4(PsFieldNormal(pos), 0.0), PsView).xyz;
    const float3 surfaceNormal = normalize(gNormal.xyz);
    const float3 blended = lerp(surfaceNormal, viewNormal, fade * PsNormalAffectScale);
    o.normal = float4(length(blended) > 0.0001 ? normalize(blended) : surfaceNormal, gNormal.w);
    o.colour = float4(lerp(gColour.rgb, fieldColour.rgb, fade * PsColourAffectScale), gColour.a);
    return o;
}

PsOutput RenderProceduralShadingNormalPS(PsVertex v)
{
    const int2 pixel = int2(v.position.xy);
    const int3 texel = int3(pixel, 0);
    return PsShade(pixel, NormalBuffer.Load(texel), ColourBuffer.Load(texel), DepthBuffer.Load(texel).r);
}

PsOutput RenderProceduralShadingNormalMSPS(PsVertex v, uint s : SV_SampleIndex)
{
    const int2 pixel = int2(v.position.xy);
    return PsShade(pixel, NormalBufferMS.Load(pixel, int(s)), ColourBufferMS.Load(pixel, int(s)),
                   DepthBufferMS.Load(pixel, int(s)).r);
}

technique11 RenderProceduralShadingNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PsFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderProceduralShadingNormalPS()));
        SetBlendState(PsNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PsNoDepth, 0);
        SetRasterizerState(PsNoCull);
    }
}

technique11 RenderProceduralShadingNormalMS
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PsFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderProceduralShadingNormalMSPS()));
        SetBlendState(PsNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PsNoDepth, 0);
        SetRasterizerState(PsNoCull);
    }
}
