// One sample of a deferred layer's surfaces, for the full-screen passes that
// rewrite a colour buffer of the layer sample by sample between its G-buffer
// pass and its composition (the world grid, the 3D gradient): the sample's
// colour (COLOURBUFFER, or COLOURBUFFERMS when the layer is multisampled),
// its depth and its world position, read from the world-position target
// where the layer keeps one, else rebuilt from depth at the pixel's centre:
// through the layer's view, or, in a multi-view layer, through the view of
// the pixel's cell into the camera's view space (where the second eye of a
// stereo panorama moved every point sideways: that move is undone) and on
// into the world.
// The colour's alpha carries the object index (k / 255) that the object
// mask (AFFECTINGOBJECTMASK, bit k mod 32) tests.
#ifndef DEFERRED_SURFACE_SAMPLE_FXH
#define DEFERRED_SURFACE_SAMPLE_FXH

#include "SurfaceWorldPosition.fxh"

float2 SurfaceLayerSize : RENDERLAYERSIZE;
int SurfaceLayerSamples : RENDERLAYERNUMMULTISAMPLES = 1;
int UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = 0;
uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;

Texture2D<float4> SurfaceColourBuffer : COLOURBUFFER;
Texture2D<float> SurfaceDepthBuffer : DEPTHBUFFER;
Texture2D<float4> SurfaceWorldPositionBuffer : WORLDSPACEPOSITIONBUFFER;
Texture2DMS<float4> SurfaceColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float> SurfaceDepthBufferMS : DEPTHBUFFERMS;
Texture2DMS<float4> SurfaceWorldPositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;

struct SurfaceSample {
    float4 colour;
    float depth;
    float3 world;
};

float3 SurfaceWorldFromDepth(float2 pixelCentre, float depth)
{
    return SurfaceWorldFromDepthIn(pixelCentre, depth, SurfaceLayerSize);
}

// The eye that sees the sample's world point.
float3 SurfaceEyeFor(float2 pixelCentre, float3 world) { return SurfaceEyeForIn(pixelCentre, world, SurfaceLayerSize); }

SurfaceSample LoadSurfaceSample(float2 pixelCentre, uint sampleIndex)
{
    const int2 pixel = int2(pixelCentre);
    const bool multisampled = SurfaceLayerSamples > 1;
    SurfaceSample s;
    if (multisampled) {
        s.colour = SurfaceColourBufferMS.Load(pixel, sampleIndex);
        s.depth = SurfaceDepthBufferMS.Load(pixel, sampleIndex);
    } else {
        s.colour = SurfaceColourBuffer.Load(int3(pixel, 0));
        s.depth = SurfaceDepthBuffer.Load(int3(pixel, 0));
    }
    if (UseWorldSpacePositionBuffer != 0) {
        s.world = multisampled ? SurfaceWorldPositionBufferMS.Load(pixel, sampleIndex).xyz
                               : SurfaceWorldPositionBuffer.Load(int3(pixel, 0)).xyz;
    } else {
        s.world = SurfaceWorldFromDepth(pixelCentre, s.depth);
    }
    return s;
}

// Whether the sample's object has its bit in the object mask.
bool SurfaceObjectChosen(float colourAlpha)
{
    const int k = int(colourAlpha * 256.0 + 0.0001);
    return ((AffectingObjectMask >> uint(k & 31)) & 1u) != 0u;
}

// The full-screen triangle's pass, run once per sample.
DepthStencilState SurfaceNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState SurfaceNoBlend { BlendEnable[0] = FALSE; };
RasterizerState SurfaceNoCull { CullMode = NONE; };

float4 SurfacePassVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

#define SURFACE_SAMPLE_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, SurfacePassVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(SurfaceNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(SurfaceNoDepth, 0); \
        SetRasterizerState(SurfaceNoCull); }

#endif
