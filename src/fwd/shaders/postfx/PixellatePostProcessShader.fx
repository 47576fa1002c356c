// "Pixellate": square cells, Resolution of them down the screen, each the
// input's colour at its centre (limited to 1 per channel), optionally
// quantised to QuantisationStepCount levels (plain, or with the 8 x 8
// ordered-dither index of the cell added), optionally seen through a CRT
// phosphor mask of 400 rows; mixed with the input by the common blend.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float Resolution : RESOLUTION;
float CurrentTime : CURRENTTIME;
float QuantisationStepCount : QUANTISATIONSTEPCOUNT;
int QuantisationMode : QUANTISATIONMODE;
int CRTEmulationEnabled : CRTEMULATIONENABLED;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D<uint> DitherTexture : DITHERTEXTURE;

SamplerState PixellateLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

float2 PixellateGrid()
{
    const float aspect = InvViewportSize.y / InvViewportSize.x;
    return float2(aspect * Resolution, Resolution);
}

// The colour of the cell holding uv, quantised by the mode.
float4 PixellateCellColour(float2 uv, int mode)
{
    const float2 grid = PixellateGrid();
    const float2 cell = floor(uv * grid);
    float4 c = InputBuffer.SampleLevel(PixellateLinearClamp, (cell + 0.5) / grid, 7);
    c = min(c, 1.0);
    const float n = QuantisationStepCount;
    if (mode == 1) {
        c.rgb = floor(c.rgb * n) / n;
    } else if (mode == 2) {
        const int2 d = int2(cell) & 7;
        const float b = float(DitherTexture.Load(int3(d, 0)));
        c.rgb = floor(c.rgb * n + b / 64.0) / n;
    }
    return c;
}

// The pass for the settings mode and crt. A rasterizer that runs both sides
// of every branch pays for the mask and the dither whenever the settings
// are read from the constants, so each setting without the mask also has
// a pass of its own with the setting fixed (same arithmetic, same pixels).
float4 PixellateAt(PostProcessVertex v, int mode, bool crt)
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const float2 uv = v.position.xy * InvViewportSize;
    float4 effect = PixellateCellColour(uv, mode);
    if (crt) {
        const float aspect = InvViewportSize.y / InvViewportSize.x;
        const float2 m = float2(uv.x * aspect * 400.0, uv.y * 400.0);
        const float e = 400.0 * InvViewportSize.y;
        const float3 offsets = float3(0.0, 0.6, 1.2);
        const float3 shifts = float3(0.0, 0.3, 0.6);
        float3 rgb;
        [unroll] for (int i = 0; i < 3; ++i) {
            const float value = PixellateCellColour(uv + float2(shifts[i] / (aspect * 400.0), 0.0), mode)[i];
            const float2 f = frac(m + float2(offsets[i], 0.0));
            const float d = length(float2(1.6 * f.x - 0.5, f.y - 0.5));
            const float k = 1.0 - saturate((d + 1.697056 * e - 0.5) / (1.697056 * e));
            rgb[i] = 2.0 * k * value;
        }
        effect = float4(rgb, input.a);
    }
    return PostProcessBlend(input, effect);
}

float4 ApplyPixellatePS(PostProcessVertex v) : SV_Target
{
    return PixellateAt(v, QuantisationMode, CRTEmulationEnabled == 1);
}
float4 ApplyPixellatePlainPS(PostProcessVertex v) : SV_Target { return PixellateAt(v, 0, false); }
float4 ApplyPixellateStepPS(PostProcessVertex v) : SV_Target { return PixellateAt(v, 1, false); }
float4 ApplyPixellateDitherPS(PostProcessVertex v) : SV_Target { return PixellateAt(v, 2, false); }

technique11 ApplyPixellate { POST_PROCESS_PASS(ApplyPixellatePS) }
technique11 ApplyPixellatePlain { POST_PROCESS_PASS(ApplyPixellatePlainPS) }
technique11 ApplyPixellateStep { POST_PROCESS_PASS(ApplyPixellateStepPS) }
technique11 ApplyPixellateDither { POST_PROCESS_PASS(ApplyPixellateDitherPS) }
