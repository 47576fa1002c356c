// "3D Object Outline": a line of OUTLINECOLOUR wherever the G-buffer changes
// sharply between the neighbours of a pixel (object index, material index,
// normal, linear depth), only on the pixels whose object bit is set in
// AFFECTINGOBJECTMASK. Neighbours are read within the pixel's own tile of
// side-by-side views. The layer's colour is replaced by the line colour in
// proportion to the line's strength; alpha is kept.
#include "PostProcessCommon.h"

float2 CameraBackProject : CAMERABACKPROJECT;
float4 OutlineColour : OUTLINECOLOUR;
int LineWidth : LINEWIDTH;
float MaterialAmount : MATERIALAMOUNT;
float ObjectAmount : OBJECTAMOUNT;
float NormalAmount : NORMALAMOUNT;
float NormalThreshold : NORMALTHRESHOLD;
float DepthAmount : DEPTHAMOUNT;
float DepthThreshold : DEPTHTHRESHOLD;
int ImageWidth : IMAGEWIDTH;
int ImageHeight : IMAGEHEIGHT;
int NumImageViewports : NUMIMAGEVIEWPORTS;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;

Texture2DMS<float4> InputBufferMS : INPUTBUFFERMS;
Texture2DMS<float4> ColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> NormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
// Single-sampled layers are read through these.
Texture2D InputBuffer : INPUTBUFFER;
Texture2D ColourBuffer : COLOURBUFFER;
Texture2D NormalBuffer : NORMALBUFFER;
Texture2D DepthBuffer : DEPTHBUFFER;

float4 OutlineInput(int2 p, int s, bool ms) { return ms ? InputBufferMS.Load(p, s) : InputBuffer.Load(int3(p, 0)); }
float4 OutlineColourTexel(int2 p, int s, bool ms) { return ms ? ColourBufferMS.Load(p, s) : ColourBuffer.Load(int3(p, 0)); }
float4 OutlineNormalTexel(int2 p, int s, bool ms) { return ms ? NormalBufferMS.Load(p, s) : NormalBuffer.Load(int3(p, 0)); }
float OutlineDepthTexel(int2 p, int s, bool ms) { return ms ? DepthBufferMS.Load(p, s) : DepthBuffer.Load(int3(p, 0)).r; }

// A neighbour (x, y) of the tile, clamped into it, in image pixels.
int2 OutlineNeighbour(int x, int y, int tile)
{
    const int width = max(ImageWidth, 1);
    return int2(clamp(x, 0, width - 1) + tile * width, clamp(y, 0, max(ImageHeight, 1) - 1));
}

// The G-buffer keeps view-space normals as they are; a texel without one
// (zero length) reads as the cleared target's (0, 0, 1).
float3 OutlineNormal(int2 p, int s, bool ms)
{
    const float3 n = OutlineNormalTexel(p, s, ms).rgb;
    const float l = length(n);
    return l > 0.0 ? n / l : float3(0, 0, 1);
}

float OutlineLinearDepth(int2 p, int s, bool ms)
{
    return CameraBackProject.y / (OutlineDepthTexel(p, s, ms) - CameraBackProject.x);
}

float4 OutlineSample(int2 pixel, int s, bool ms)
{
    const int width = max(ImageWidth, 1);
    const int tile = pixel.x / width;
    const int x = pixel.x - tile * width;
    const int y = pixel.y;
    const int h = max(LineWidth, 1) / 2;
    const int h2 = h + (max(LineWidth, 1) - (max(LineWidth, 1) / 2) * 2);
    const int2 right = OutlineNeighbour(x + h2, y, tile);
    const int2 left = OutlineNeighbour(x - h, y, tile);
    const int2 down = OutlineNeighbour(x, y + h2, tile);
    const int2 up = OutlineNeighbour(x, y - h, tile);

    const float normalStep = max(1.0 - dot(OutlineNormal(left, s, ms), OutlineNormal(right, s, ms)),
                                 1.0 - dot(OutlineNormal(up, s, ms), OutlineNormal(down, s, ms)));
    const float n = saturate(max(0.0, normalStep - NormalThreshold) * NormalAmount);

    const float materialStep = max(abs(OutlineNormalTexel(right, s, ms).a - OutlineNormalTexel(left, s, ms).a),
                                   abs(OutlineNormalTexel(down, s, ms).a - OutlineNormalTexel(up, s, ms).a)) * 255.0;
    const float m = saturate(materialStep * MaterialAmount);

    const float objectStep = max(abs(OutlineColourTexel(right, s, ms).a - OutlineColourTexel(left, s, ms).a),
                                 abs(OutlineColourTexel(down, s, ms).a - OutlineColourTexel(up, s, ms).a)) * 255.0;
    const float o = saturate(objectStep * ObjectAmount);

    const float depthStep = max(abs(OutlineLinearDepth(down, s, ms) - OutlineLinearDepth(up, s, ms)),
                                abs(OutlineLinearDepth(right, s, ms) - OutlineLinearDepth(left, s, ms)));
    const float d = saturate(max(0.0, depthStep - DepthThreshold) * DepthAmount);

    float e = max(max(m, o), max(d, n)) * OutlineColour.a;
    const int object = int(OutlineColourTexel(pixel, s, ms).a * 256.0 + 0.0001);
    if (((AffectingObjectMask >> uint(object & 31)) & 1u) == 0u) e = 0.0;

    const float4 input = OutlineInput(pixel, s, ms);
    return float4(input.rgb + e * (OutlineColour.rgb - input.rgb), input.a);
}

float4 OutlinePS(PostProcessVertex v, uint s : SV_SampleIndex) : SV_Target
{
    return OutlineSample(int2(v.position.xy), int(s), true);
}

float4 OutlineSingleSamplePS(PostProcessVertex v) : SV_Target
{
    return OutlineSample(int2(v.position.xy), 0, false);
}

technique11 Outline { POST_PROCESS_PASS(OutlinePS) }
technique11 OutlineSingleSample { POST_PROCESS_PASS(OutlineSingleSamplePS) }
