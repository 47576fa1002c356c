// Line distortion: a sparse random subset of the bright pixels on a 4-pixel
// grid becomes short strokes of a hue-shifted colour. "GenerateLines"
// appends one record per picked pixel (start point in clip space, signed
// length, packed colour); "RenderLines" draws each record as a soft quad,
// ten lengthwise bands of random brightness fading to the sides and ends.
#include "GlitchHash.fxh"

Texture2D InputBuffer : INPUTBUFFER;
float Amount : AMOUNT;
float LineRotation : LINEROTATION;
float BrightnessThreshold : BRIGHTNESSTHRESHOLD;
float Sparseness : SPARSENESS;
float LineWaveAmount : LINEWAVEAMOUNT;
float LineWidth : LINEWIDTH;
float CurrentTime : CURRENTTIME = 0;

struct LineRecord {
    float x;
    float y;
    float length;
    uint colour;
};

AppendStructuredBuffer<LineRecord> RWLineBuffer : RWLINEBUFFER;
StructuredBuffer<LineRecord> LineBuffer : LINEBUFFER;

[numthreads(8, 8, 1)]
void GenerateLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint width = 0, height = 0;
    InputBuffer.GetDimensions(width, height);
    const uint2 p = id.xy * 4u;
    if (p.x >= width || p.y >= height) return;
    const float3 c = InputBuffer.Load(int3(p, 0)).rgb;
    const float r = float(GlitchHash(p.y * 2200u + p.x)) / 2147483648.0;
    const float keep = 1.0 / max(Sparseness, 1.0);
    const float k = keep * keep;
    if (!(c.r * 0.3333 + c.g * 0.3333 + c.b * 0.3333 > BrightnessThreshold) || r > k) return;

    const float fade = saturate((1.0 - r / k) * 4.0);
    const uint a = id.x + id.y * 2048u;
    const uint b = id.y + id.x * 2048u;

    const float angle = float(GlitchHash(7u * a + 1337u)) * (1.0 / 1073741824.0) - 1.0;
    const float s = sin(angle), co = cos(angle);
    const float t = (1.0 - co) * 0.333333, q = s * 0.57735;
    const float m0 = co + t, m1 = t - q, m2 = t + q;
    const float3 rotated = float3(m0 * c.r + m1 * c.g + m2 * c.b, m2 * c.r + m0 * c.g + m1 * c.b,
                                  m1 * c.r + m2 * c.g + m0 * c.b);

    const float v = fade * float(GlitchHash(3u * b + 13u));
    if (!(v > 214748368.0) || !(max(rotated.r, max(rotated.g, rotated.b)) > 0.1)) return;

    LineRecord record;
    record.x = 2.0 * float(p.x) / float(width) - 1.0;
    record.y = -(2.0 * float(p.y) / float(height) - 1.0);
    const float wave = LineWaveAmount * (abs(sin(float(p.y) * 0.01 + CurrentTime)) - 1.0) + 1.0;
    record.length = float(GlitchHash(a)) * Amount * (1.0 / 1073741824.0) * wave;
    if (GlitchHash(13u * a + 123121u) > 1073741824u) record.length = -record.length;
    record.x += float(GlitchHash(3u * b + 17u)) * 2.3283064e-12;
    record.y += float(GlitchHash(7u * b + 23u)) * 2.3283064e-12;
    const uint4 bytes = uint4(saturate(float4(rotated, v / 2147483648.0)) * 255.0);
    record.colour = bytes.r | (bytes.g << 8) | (bytes.b << 16) | (bytes.a << 24);
    RWLineBuffer.Append(record);
}

struct LineVertex {
    uint id : LINEINDEX;
};

struct LinePixel {
    float4 position : SV_Position;
    float2 local : TEXCOORD0;
    float4 colour : COLOR0;
    float2 start : TEXCOORD1;
};

LineVertex RenderLinesVS(uint id : SV_VertexID)
{
    LineVertex o;
    o.id = id;
    return o;
}

[maxvertexcount(4)]
void RenderLinesGS(point LineVertex input[1], inout TriangleStream<LinePixel> stream)
{
    const LineRecord record = LineBuffer[input[0].id];
    const float2 d = float2(sin(LineRotation), cos(LineRotation));
    const float2 e = float2(-cos(LineRotation), sin(LineRotation));
    const float halfWidth = LineWidth * 0.01;
    const float2 start = float2(record.x, record.y);
    const float2 end = start + record.length * d;
    const float4 colour = float4(record.colour & 0xFFu, (record.colour >> 8) & 0xFFu, (record.colour >> 16) & 0xFFu,
                                 record.colour >> 24) / 255.0;
    const float2 corners[4] = {start + halfWidth * e, start - halfWidth * e, end + halfWidth * e, end - halfWidth * e};
    const float2 locals[4] = {float2(-1, 1), float2(-1, -1), float2(1, 1), float2(1, -1)};
    for (int k = 0; k < 4; ++k) {
        LinePixel o;
        o.position = float4(corners[k], 0, 1);
        o.local = locals[k];
        o.colour = colour;
        o.start = start;
        stream.Append(o);
    }
}

float4 RenderLinesPS(LinePixel v) : SV_Target
{
    const float band = floor((v.local.y * 0.5 + 0.5) * 10.0);
    const float2 q = v.start + band * 0.005;
    const float rho = frac(sin(q.y * 1000.0 + q.x) * 43758.546875);
    const float across = 1.0 - v.local.y * v.local.y;
    const float fadeSides = across * across * across * across;
    return float4(v.colour.rgb, rho * fadeSides * (1.0 - v.local.x * v.local.x) * v.colour.a);
}

// Source over destination in colour; the source's alpha replaces the
// target's.
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ZERO;
};
DepthStencilState LineDistortNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState LineDistortNoCull { CullMode = NONE; };

technique11 GenerateLines { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateLinesCS())); } }
technique11 RenderLines {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, RenderLinesVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderLinesGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderLinesPS()));
        SetBlendState(AdditiveBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(LineDistortNoDepth, 0);
        SetRasterizerState(LineDistortNoCull);
    }
}
