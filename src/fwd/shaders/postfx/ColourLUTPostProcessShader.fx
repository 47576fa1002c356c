// "Apply Colour LUT": the image taken into the table's working space
// (c ^ ColourSpacePower, clamped to 1), looked up in a 1D table per channel
// (nearest entry) or in a 3D table by tetrahedral interpolation, mixed with
// the powered input by the common blend and taken back (^ 1 / power).
#include "PostProcessCommon.h"

Texture2D InputBuffer : INPUTBUFFER;
Texture3D CubeLut3DTexture : CUBELUT3DTEXTURE;
Texture2D CubeLut1DTexture : CUBELUT1DTEXTURE;
float ColourSpacePower : COLOURSPACEPOWER;
float3 LutSize : LUTSIZE;

SamplerState ColourLutPointClamp {
    Filter = MIN_MAG_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

float3 ColourLutPower(float3 c, float p)
{
    return exp2(p * log2(max(c, 0.0)));
}

float4 ColourLutInput(PostProcessVertex v)
{
    const float4 c = InputBuffer.Load(int3(v.position.xy, 0));
    return float4(min(ColourLutPower(c.rgb, ColourSpacePower), 1.0), c.a);
}

float4 ColourLutOutput(float4 c, float3 looked)
{
    const float4 blended = PostProcessBlend(c, float4(looked, c.a));
    return float4(ColourLutPower(blended.rgb, 1.0 / ColourSpacePower), blended.a);
}

float4 ApplyLut1DPS(PostProcessVertex v) : SV_Target
{
    const float4 c = ColourLutInput(v);
    float3 r;
    r.r = CubeLut1DTexture.SampleLevel(ColourLutPointClamp, float2(c.r, 0.5), 0).r;
    r.g = CubeLut1DTexture.SampleLevel(ColourLutPointClamp, float2(c.g, 0.5), 0).g;
    r.b = CubeLut1DTexture.SampleLevel(ColourLutPointClamp, float2(c.b, 0.5), 0).b;
    return ColourLutOutput(c, r);
}

float3 ColourLutTexel(int3 i)
{
    const int3 last = int3(LutSize) - 1;
    return CubeLut3DTexture.Load(int4(clamp(i, int3(0, 0, 0), last), 0)).rgb;
}

float4 ApplyLut3DPS(PostProcessVertex v) : SV_Target
{
    const float4 c = ColourLutInput(v);
    const float3 p = saturate(c.rgb) * (LutSize - 1.0);
    const float3 base = floor(p);
    const float3 f = p - base;
    const int3 i = int3(base);
    // The cell's six tetrahedra by the order of the fractions: walk from
    // the cell's first corner to its last along the largest fraction, then
    // the middle one, then the smallest.
    int3 first, second;
    float3 w; // weights of the two middle corners and of the last corner
    if (f.r >= f.g) {
        if (f.g >= f.b) { first = int3(1, 0, 0); second = int3(1, 1, 0); w = float3(f.r - f.g, f.g - f.b, f.b); }
        else if (f.r >= f.b) { first = int3(1, 0, 0); second = int3(1, 0, 1); w = float3(f.r - f.b, f.b - f.g, f.g); }
        else { first = int3(0, 0, 1); second = int3(1, 0, 1); w = float3(f.b - f.r, f.r - f.g, f.g); }
    } else {
        if (f.b >= f.g) { first = int3(0, 0, 1); second = int3(0, 1, 1); w = float3(f.b - f.g, f.g - f.r, f.r); }
        else if (f.b >= f.r) { first = int3(0, 1, 0); second = int3(0, 1, 1); w = float3(f.g - f.b, f.b - f.r, f.r); }
        else { first = int3(0, 1, 0); second = int3(1, 1, 0); w = float3(f.g - f.r, f.r - f.b, f.b); }
    }
    const float w0 = 1.0 - w.x - w.y - w.z;
    const float3 r = w0 * ColourLutTexel(i) + w.x * ColourLutTexel(i + first) + w.y * ColourLutTexel(i + second)
                     + w.z * ColourLutTexel(i + int3(1, 1, 1));
    return ColourLutOutput(c, r);
}

technique11 ApplyLut1D { POST_PROCESS_PASS(ApplyLut1DPS) }
technique11 ApplyLut3D { POST_PROCESS_PASS(ApplyLut3DPS) }
