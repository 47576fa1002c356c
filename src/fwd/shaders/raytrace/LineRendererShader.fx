// The line renderer: line sets drawn from buffers by vertex id alone.
//   vertex v: line v >> 1, end v & 1
//   LINEBUFFER       LineElement per line (ends and colours)
//   POSITIONBUFFER   float4 per vertex, LINEINDEXBUFFER four uints per edge
//                    (the first two are its vertices), colour white
// One-pixel lines take colour x MATERIALCOLOUR. Thick lines become a
// camera-facing quad per line, half width t = LINETHICKNESS x 0.01 in view
// space, extended by t past both ends; a pixel's alpha falls off with its
// view-space distance d to the segment: (1 - saturate(d / t))^FALLOFFPOWER.
// With USESOFTZ the alpha also fades where the quad nears the scene depth.
// Smoke: fractal value noise (nine octaves of HASHNOISETEXTURE, drifting
// along x with time) at the world point scaled by SMOKESCALE, above
// SMOKEALPHA, thins the line into wisps around a bright core.
// RENDERDEPTHBIAS is subtracted from clip z before the divide.
#include "LineRendererCommon.fxh"

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldView : WORLDVIEW;
float4x4 Projection : PROJECTION;
float4 MaterialColour : MATERIALCOLOUR;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 CameraBackProject : CAMERABACKPROJECT;
float RenderDepthBias : RENDERDEPTHBIAS;
float LineThickness : LINETHICKNESS;
float FalloffPower : FALLOFFPOWER;
float2 InvMVSize : INVMVSIZE;
float4x4 ViewInverse : VIEWINVERSE;
float CurrentTime : CURRENTTIME;
float SmokeScale : SMOKESCALE;
float SmokeAlpha : SMOKEALPHA;
Texture2D HashNoiseTexture : HASHNOISETEXTURE;
SamplerState LineNoiseSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
float MVOffset : MVOFFSET;
uint UseSoftZ : USESOFTZ;

StructuredBuffer<LineElement> LineBuffer : LINEBUFFER;
StructuredBuffer<float4> PositionBuffer : POSITIONBUFFER;
StructuredBuffer<uint4> LineIndexBuffer : LINEINDEXBUFFER;
Texture2D<float> DepthBufferMS : DEPTHBUFFERMS;

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = INV_SRC_ALPHA; BlendOpAlpha[0] = ADD;
};
DepthStencilState LineDepthTest { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
RasterizerState LineSmooth { FillMode = SOLID; CullMode = NONE; MultisampleEnable = TRUE; AntialiasedLineEnable = TRUE; };
RasterizerState LineNoCull { FillMode = SOLID; CullMode = NONE; };

struct LineVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float3 objectPosition : TEXCOORD0;
};

struct ThickLinePixel {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float3 viewStart : TEXCOORD0;
    float3 viewEnd : TEXCOORD1;
    float clipW : TEXCOORD2;
};

float4 LineClip(float3 p)
{
    float4 c = mul(float4(p, 1.0), WorldViewProjection);
    c.z -= RenderDepthBias;
    return c;
}

LineVertex MakeLineVertex(float3 p, float4 colour)
{
    LineVertex o;
    o.position = LineClip(p);
    o.colour = colour;
    o.objectPosition = p;
    return o;
}

LineVertex LineBufferVS(uint v : SV_VertexID)
{
    LineElement element = LineBuffer[v >> 1];
    bool endPoint = (v & 1) != 0;
    return MakeLineVertex(endPoint ? LineEnd(element) : LineStart(element),
                          endPoint ? LineEndColour(element) : LineStartColour(element));
}

LineVertex IndexedVS(uint v : SV_VertexID)
{
    uint4 edge = LineIndexBuffer[v >> 1];
    uint index = (v & 1) != 0 ? edge.y : edge.x;
    uint count, stride;
    PositionBuffer.GetDimensions(count, stride);
    float3 p = index < count ? PositionBuffer[index].xyz : float3(0, 0, 0);
    return MakeLineVertex(p, float4(1, 1, 1, 1));
}

float4 PlainLinePS(LineVertex v) : SV_Target
{
    return v.colour * MaterialColour;
}

ThickLinePixel ThickCorner(float3 viewPoint, float3 a, float3 b, float w, float4 colour)
{
    ThickLinePixel o;
    float4 clip = mul(float4(viewPoint, 1.0), Projection);
    clip.z -= RenderDepthBias;
    o.position = clip;
    o.colour = colour;
    o.viewStart = a;
    o.viewEnd = b;
    o.clipW = w;
    return o;
}

[maxvertexcount(4)]
void ThickLineGS(line LineVertex input[2], inout TriangleStream<ThickLinePixel> stream)
{
    // The end with the smaller clip x first.
    uint first = input[0].position.x <= input[1].position.x ? 0 : 1;
    LineVertex p0 = input[first];
    LineVertex p1 = input[1 - first];
    if (all(p0.colour <= 0.0) && all(p1.colour <= 0.0)) return;

    float2 screen = (p1.position.xy / p1.position.w - p0.position.xy / p0.position.w) * float2(1.0 / 1280.0, 1.0 / 720.0);
    float2 s = dot(screen, screen) > 0.0 ? normalize(screen) : float2(1, 0);
    float t = LineThickness * 0.01;
    float3 o = t * float3(-s.y, s.x, 0);
    float3 a = mul(float4(p0.objectPosition, 1.0), WorldView).xyz;
    float3 b = mul(float4(p1.objectPosition, 1.0), WorldView).xyz;
    float3 ab = b - a;
    float3 e = dot(ab, ab) > 0.0 ? normalize(ab) : float3(0, 0, 0);
    stream.Append(ThickCorner(a - o - e * t, a, b, p0.position.w, p0.colour));
    stream.Append(ThickCorner(a + o - e * t, a, b, p0.position.w, p0.colour));
    stream.Append(ThickCorner(b - o + e * t, a, b, p1.position.w, p1.colour));
    stream.Append(ThickCorner(b + o + e * t, a, b, p1.position.w, p1.colour));
}

float ThickLineDistance(ThickLinePixel v, out float3 viewPoint)
{
    float2 ndc = ((v.position.xy - float2(MVOffset, 0)) * InvMVSize) * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float w = v.clipW;
    viewPoint = float3(ndc.x * InverseProjectionScale.x * w, ndc.y * InverseProjectionScale.y * w, w);
    float3 ab = v.viewEnd - v.viewStart;
    float len2 = dot(ab, ab);
    float k = len2 > 0.0 ? saturate(dot(viewPoint - v.viewStart, ab) / len2) : 0.0;
    return length(viewPoint - (v.viewStart + ab * k));
}

float SoftDepthFactor(ThickLinePixel v, float t)
{
    if (UseSoftZ == 0) return 1.0;
    float depth = DepthBufferMS.Load(int3(int2(v.position.xy), 0));
    float z = CameraBackProject.y / (depth - CameraBackProject.x);
    return saturate((z - (v.clipW - t)) / (2.0 * t));
}

float4 ThickLinePS(ThickLinePixel v) : SV_Target
{
    float3 viewPoint;
    float d = ThickLineDistance(v, viewPoint);
    float t = max(LineThickness * 0.01, 1e-6);
    float falloff = min(pow(1.0 - saturate(d / t), FalloffPower), 1.0);
    float4 colour = v.colour * MaterialColour;
    colour.a *= falloff * SoftDepthFactor(v, t);
    return colour;
}

// Value noise from the hash texture's first two channels, one z layer
// apart, blended across z.
float LineValueNoise(float3 x)
{
    float3 i = floor(x) + 20.0;
    float3 f = frac(x);
    float3 g = f * f * (3.0 - 2.0 * f);
    float2 uv = (i.xy + float2(37.0, 17.0) * i.z + g.xy + 0.5) / 256.0;
    float2 c = HashNoiseTexture.SampleLevel(LineNoiseSampler, uv, 0).xy;
    return lerp(c.x, c.y, g.z);
}

float4 SmokeLinePS(ThickLinePixel v) : SV_Target
{
    float3 viewPoint;
    float d = ThickLineDistance(v, viewPoint);
    float t = max(LineThickness * 0.01, 1e-6);
    float3 x = mul(float4(viewPoint, 1.0), ViewInverse).xyz * SmokeScale;
    x.x += CurrentTime * 0.2;
    float n = 0.0;
    float amplitude = 0.5, frequency = 1.0;
    for (int k = 0; k < 9; ++k) {
        n += amplitude * LineValueNoise(x * frequency);
        amplitude *= 0.5;
        frequency *= 2.2;
    }
    float smoke = max(n - SmokeAlpha, 0.0);
    float a1 = 1.0 - saturate(d / t), a2 = 1.0 - saturate(d / (0.2 * t));
    float factor = 0.35 * smoke * pow(a1, FalloffPower) + 0.05 * smoke * a1 * a1 + 0.8 * pow(a2, FalloffPower);
    float4 colour = v.colour * MaterialColour;
    colour.a *= factor * SoftDepthFactor(v, t);
    return colour;
}

#define LINE_PASS(vs, ps, raster) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, vs())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(LineDepthTest, 0); \
        SetRasterizerState(raster); }

#define THICK_LINE_PASS(vs, ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, vs())); \
        SetGeometryShader(CompileShader(gs_5_0, ThickLineGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(LineDepthTest, 0); \
        SetRasterizerState(LineNoCull); }

technique11 RenderLines { LINE_PASS(LineBufferVS, PlainLinePS, LineSmooth) }
technique11 RenderThickLines { THICK_LINE_PASS(LineBufferVS, ThickLinePS) }
technique11 RenderLinesIndexed { LINE_PASS(IndexedVS, PlainLinePS, LineSmooth) }
technique11 RenderThickLinesIndexed { THICK_LINE_PASS(IndexedVS, ThickLinePS) }
technique11 RenderThickLinesSmoke { THICK_LINE_PASS(LineBufferVS, SmokeLinePS) }
technique11 RenderThickLinesIndexedSmoke { THICK_LINE_PASS(IndexedVS, SmokeLinePS) }
