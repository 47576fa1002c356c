// What the colour deformers share: the vertex colour buffer (RGBA, red in
// the low byte), read as 0..1 and written back as the integer part of
// 255 x each channel, and the blend of a new colour into the old one by a
// weight.
#ifndef COLOUR_DEFORMER_COMMON_FXH
#define COLOUR_DEFORMER_COMMON_FXH

#include "DeformerCommon.fxh"

DEFORMER_WRITE_BUFFER(uint, ColourDeformerColourElement, RWColourBuffer, RWCOLOURBUFFER)
DEFORMER_LENGTH_OF(RWColourBuffer)

float4 ColourDeformerUnpack(uint c)
{
    return float4(c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu, c >> 24) / 255.0;
}

uint ColourDeformerPack(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0);
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

// The vertex's colour blended towards the colour by the weight.
void ColourDeformerBlend(uint i, float4 colour, float weight)
{
    if (i >= Length_RWColourBuffer())
        return;
    float4 old = ColourDeformerUnpack(RWColourBuffer[i].v);
    RWColourBuffer[i].v = ColourDeformerPack(saturate(old + weight * (colour - old)));
}

// Particles keep their colours: the particle technique does nothing.
[numthreads(64, 1, 1)]
void ColourDeformerParticlesCS(uint3 id : SV_DispatchThreadID) {}

#endif
