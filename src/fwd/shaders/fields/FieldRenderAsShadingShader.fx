// A field painted onto the surfaces of scene objects. After a layer's
// G-buffer pass and its composition, every sample of the chosen objects
// whose world position lies inside the node's box takes the field's colour
// there, blended into the composition buffer by CurrentBlendState.
//
// The box is the node's: WORLDINVERSE maps world space into it (-1..1).
// A 3D field fills the box (texture coordinate p x 0.5 + 0.5); a 2D field
// is projected along the box's z axis and laid out as the field renderer
// lays it (row 0 at the top, +y). The G-buffer colour's alpha carries the
// object index (k / 255); the object mask has one bit per index 0..255,
// indices 0..127 in AFFECTINGOBJECTMASK and 128..255 in
// AFFECTINGOBJECTMASKHIGH. Index 0 (no object) is never shaded.
// World positions are rebuilt from depth through the view of each pixel
// (SurfaceWorldPosition.fxh) where the layer keeps no position target.
#include "SurfaceWorldPosition.fxh"

float4x4 ShadingWorldInverse : WORLDINVERSE;
float2 ShadingLayerSize : RENDERLAYERSIZE;
int ShadingLayerSamples : RENDERLAYERNUMMULTISAMPLES = 1;
int UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = 0;
int VelocityToAlpha : VELOCITYTOALPHA = 0;
float VelocityAlphaScale : VELOCITYALPHASCALE = 1.0;
int UseFieldAlphas : USEFIELDALPHAS = 0;
float ShadingBlendAmount : BLENDAMOUNT = 1.0;
float ShadingBrightness : BRIGHTNESS = 1.0;
float NumSlices : NUMSLICES = 1.0;
uint4 ShadingObjectMaskLow : AFFECTINGOBJECTMASK;
uint4 ShadingObjectMaskHigh : AFFECTINGOBJECTMASKHIGH;

Texture2D<float4> Colour2DTexture : COLOUR2DTEXTURE;
Texture2D<float4> Velocity2DTexture : VELOCITY2DTEXTURE;
Texture3D<float4> Colour3DTexture : COLOUR3DTEXTURE;
Texture3D<float4> Velocity3DTexture : VELOCITY3DTEXTURE;

Texture2D<float4> ShadingColourBuffer : COLOURBUFFER;
Texture2D<float> ShadingDepthBuffer : DEPTHBUFFER;
Texture2DMS<float4> ShadingColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float> ShadingDepthBufferMS : DEPTHBUFFERMS;
Texture2DMS<float4> ShadingWorldPositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;

SamplerState ShadingLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState ShadingNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ShadingNoCull { CullMode = NONE; };

struct ShadingVertex {
    float4 position : SV_Position;
};

ShadingVertex ShadingQuadVS(float3 position : POSITION)
{
    ShadingVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    return o;
}

bool ShadingObjectChosen(uint index)
{
    if (index == 0 || index > 255) return false;
    const uint4 words = index < 128 ? ShadingObjectMaskLow : ShadingObjectMaskHigh;
    const uint word = (index >> 5) & 3;
    const uint bits = word == 0 ? words.x : (word == 1 ? words.y : (word == 2 ? words.z : words.w));
    return ((bits >> (index & 31)) & 1u) != 0u;
}

struct ShadingSample {
    float4 colour;
    float depth;
    float3 world;
};

ShadingSample LoadShadingSample(float2 pixelCentre, uint sampleIndex)
{
    const int2 pixel = int2(pixelCentre);
    ShadingSample s;
    if (ShadingLayerSamples > 1) {
        s.colour = ShadingColourBufferMS.Load(pixel, sampleIndex);
        s.depth = ShadingDepthBufferMS.Load(pixel, sampleIndex);
    } else {
        s.colour = ShadingColourBuffer.Load(int3(pixel, 0));
        s.depth = ShadingDepthBuffer.Load(int3(pixel, 0));
    }
    if (UseWorldSpacePositionBuffer != 0 && ShadingLayerSamples > 1) {
        s.world = ShadingWorldPositionBufferMS.Load(pixel, sampleIndex).xyz;
    } else {
        s.world = SurfaceWorldFromDepthIn(pixelCentre, s.depth, ShadingLayerSize);
    }
    return s;
}

// The coverage of a sample before the field's own alpha: 1 for a chosen
// object inside the box, else 0; p is the sample in box space.
float ShadingCoverage(ShadingSample s, out float3 p, bool volume)
{
    const float4 local = mul(float4(s.world, 1.0), ShadingWorldInverse);
    p = local.xyz / (abs(local.w) > 1e-20 ? local.w : 1.0);
    const uint index = uint(saturate(s.colour.a) * 255.0 + 0.5);
    const bool inside = volume ? all(abs(p) < 1.0) : all(abs(p.xy) < 1.0);
    return (s.depth < 1.0 && inside && ShadingObjectChosen(index)) ? 1.0 : 0.0;
}

// Samples the field does not cover keep the layer's colour, whatever the
// blend state (a solid state would otherwise paint the whole layer).
float4 ShadingOutput(float4 c, float speed, float a)
{
    if (a <= 0.0) discard;
    if (UseFieldAlphas != 0) a *= c.a;
    if (VelocityToAlpha != 0) a *= max(speed * VelocityAlphaScale, 0.0);
    return float4(c.rgb * ShadingBrightness, a * ShadingBlendAmount);
}

float4 ApplyShading2DPS(ShadingVertex i, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const ShadingSample s = LoadShadingSample(i.position.xy, sampleIndex);
    float3 p;
    const float a = ShadingCoverage(s, p, false);
    const float2 uv = float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    const float4 c = Colour2DTexture.SampleLevel(ShadingLinearClamp, uv, 0);
    const float2 v = Velocity2DTexture.SampleLevel(ShadingLinearClamp, uv, 0).xy;
    return ShadingOutput(c, length(v), a);
}

float4 ApplyShading3DPS(ShadingVertex i, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const ShadingSample s = LoadShadingSample(i.position.xy, sampleIndex);
    float3 p;
    const float a = ShadingCoverage(s, p, true);
    const float3 uvw = p * 0.5 + 0.5;
    const float4 c = Colour3DTexture.SampleLevel(ShadingLinearClamp, uvw, 0);
    const float3 v = Velocity3DTexture.SampleLevel(ShadingLinearClamp, uvw, 0).xyz;
    return ShadingOutput(c, length(v), a);
}

#define SHADING_PASS(NAME, PS)                                                                                     \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, ShadingQuadVS()));                                               \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);                                      \
            SetDepthStencilState(ShadingNoDepth, 0);                                                               \
            SetRasterizerState(ShadingNoCull);                                                                     \
        }                                                                                                          \
    }

SHADING_PASS(ApplyShading2D, ApplyShading2DPS)
SHADING_PASS(ApplyShading3D, ApplyShading3DPS)
