// Slit scan: one draw of the quad per strip, strip i squeezed into
// [i, i + 1 - GapWidth] x SliceWidth of the image along the scan axis and
// sampling its frame at the same place. The gaps keep the cleared target
// (transparent black); inside a strip the frame is mixed with the
// unprocessed input by the blend amount.
Texture2D InputBuffer : INPUTBUFFER;
Texture2D OriginalInputBuffer : ORIGINALINPUTBUFFER;
float SliceWidth : SLICEWIDTH;
float DelayIndex : DELAYINDEX;
float DelayRange : DELAYRANGE;
float GapWidth : GAPWIDTH;
float BlendAmount : BLENDAMOUNT;
int IsGreyscale : ISGREYSCALE;

SamplerState SlitScanLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

DepthStencilState SlitScanNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState SlitScanNoBlend { BlendEnable[0] = FALSE; };
RasterizerState SlitScanNoCull { CullMode = NONE; };

struct SlitScanVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// Where along the scan axis (0 to 1) the quad's edge at q (-1 or 1) lies.
float SlitScanPlace(float q)
{
    return ((q * 0.5 + 0.5) * (1.0 - GapWidth) + DelayIndex) * SliceWidth;
}

SlitScanVertex SlitScanXVS(float3 position : POSITION)
{
    SlitScanVertex o;
    const float s = SlitScanPlace(position.x);
    o.position = float4(2.0 * s - 1.0, position.y, 0, 1);
    o.uv = float2(s, 1.0 - (position.y * 0.5 + 0.5));
    return o;
}

SlitScanVertex SlitScanYVS(float3 position : POSITION)
{
    SlitScanVertex o;
    const float s = SlitScanPlace(position.y);
    o.position = float4(position.x, 2.0 * s - 1.0, 0, 1);
    o.uv = float2(position.x * 0.5 + 0.5, 1.0 - s);
    return o;
}

SlitScanVertex SlitScanNXVS(float3 position : POSITION)
{
    SlitScanVertex o;
    const float s = SlitScanPlace(position.x);
    o.position = float4(1.0 - 2.0 * s, position.y, 0, 1);
    o.uv = float2(1.0 - s, 1.0 - (position.y * 0.5 + 0.5));
    return o;
}

SlitScanVertex SlitScanNYVS(float3 position : POSITION)
{
    SlitScanVertex o;
    const float s = SlitScanPlace(position.y);
    o.position = float4(position.x, 1.0 - 2.0 * s, 0, 1);
    o.uv = float2(position.x * 0.5 + 0.5, s);
    return o;
}

float4 SlitScanPS(SlitScanVertex v) : SV_Target
{
    float4 c = InputBuffer.Sample(SlitScanLinearClamp, v.uv);
    if (IsGreyscale != 0) c = float4(c.r, c.r, c.r, 1.0);
    const float4 original = OriginalInputBuffer.Load(int3(v.position.xy, 0));
    return original + BlendAmount * (c - original);
}

#define SLIT_SCAN_PASS(vs) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, vs())); \
        SetPixelShader(CompileShader(ps_5_0, SlitScanPS())); \
        SetBlendState(SlitScanNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(SlitScanNoDepth, 0); \
        SetRasterizerState(SlitScanNoCull); }

technique11 SlitScanX { SLIT_SCAN_PASS(SlitScanXVS) }
technique11 SlitScanY { SLIT_SCAN_PASS(SlitScanYVS) }
technique11 SlitScanNX { SLIT_SCAN_PASS(SlitScanNXVS) }
technique11 SlitScanNY { SLIT_SCAN_PASS(SlitScanNYVS) }
