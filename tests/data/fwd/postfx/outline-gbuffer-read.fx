// One sample of a layer's G-buffer (colour, normal, depth in red) or of a
// buffer of its own, as floats: READWHICH picks the texture, READSAMPLE the
// sample, READMULTISAMPLED the multisampled or the plain textures.
#include "PostProcessCommon.h"

int Which : READWHICH;
int Sample : READSAMPLE;
int Multisampled : READMULTISAMPLED;
Texture2D ColourPlain : COLOURBUFFER;
Texture2D NormalPlain : NORMALBUFFER;
Texture2D DepthPlain : DEPTHBUFFER;
Texture2D SourcePlain : READSOURCE;
Texture2DMS<float4> ColourSamples : COLOURBUFFERMS;
Texture2DMS<float4> NormalSamples : NORMALBUFFERMS;
Texture2DMS<float> DepthSamples : DEPTHBUFFERMS;
Texture2DMS<float4> SourceSamples : READSOURCEMS;

float4 ReadGBufferPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    if (Multisampled != 0) {
        if (Which == 0) return ColourSamples.Load(p, Sample);
        if (Which == 1) return NormalSamples.Load(p, Sample);
        if (Which == 2) return float4(DepthSamples.Load(p, Sample), 0, 0, 1);
        return SourceSamples.Load(p, Sample);
    }
    if (Which == 0) return ColourPlain.Load(int3(p, 0));
    if (Which == 1) return NormalPlain.Load(int3(p, 0));
    if (Which == 2) return float4(DepthPlain.Load(int3(p, 0)).r, 0, 0, 1);
    return SourcePlain.Load(int3(p, 0));
}

technique11 ReadGBuffer { POST_PROCESS_PASS(ReadGBufferPS) }
