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

#include "MatrixInverse.h"
#include "MultiViewCells.fxh"
#include "StereoPanoramaOffset.h"

float4x4 SurfaceViewProjectionInverse : VIEWPROJINVERSE;
float4x4 SurfaceViewInverse : VIEWINVERSE;
// The panorama's stereo settings whichever eye is current.
float4 SurfaceStereoParams : INTEROCCULAR360PARAMSALL = float4(0, 0, 0.1, 1);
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

// The views of the second eye of a stereo panorama.
#define SURFACE_FIRST_SECOND_EYE_VIEW 6u

float3 SurfaceWorldFromDepth(float2 pixelCentre, float depth)
{
    const MultiViewCell cell = FindMultiViewCell(pixelCentre, SurfaceLayerSize);
    const float4 clip = float4(MultiViewCellNdc(cell), depth, 1.0);
    if (!cell.multiView) {
        const float4 h = mul(clip, SurfaceViewProjectionInverse);
        return h.xyz / (abs(h.w) > 1e-20 ? h.w : 1.0);
    }
    const float4 h = mul(clip, MatrixInverse(MultiViewProjections[cell.view]));
    float3 view = h.xyz / (abs(h.w) > 1e-20 ? h.w : 1.0);
    if (cell.view >= SURFACE_FIRST_SECOND_EYE_VIEW)
        view = StereoUnoffsetBy(view, SurfaceStereoParams);
    return mul(float4(view, 1.0), SurfaceViewInverse).xyz;
}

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
