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
// Reflections ("PreprocessLines", "TraceReflectionRays"): the bright lines
// of a source are compacted, then each 8 x 8 tile of the deferred layer
// lists the lines its mirror rays pass near (at four probe pixels) and adds
// their glossy reflection to the lighting of its reflective samples.
#include "DeferredLightingCommon.h"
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

// Scene depth of a one-sample layer, or of the pixel's own sample in the
// per-sample techniques of multisampled layers.
float SoftDepthFactor(ThickLinePixel v, float t, float depth)
{
    if (UseSoftZ == 0) return 1.0;
    float z = CameraBackProject.y / (depth - CameraBackProject.x);
    return saturate((z - (v.clipW - t)) / (2.0 * t));
}

float SceneDepth(ThickLinePixel v) { return DepthBuffer.Load(int3(v.position.xy, 0)).r; }

float4 ThickLineColour(ThickLinePixel v, float depth)
{
    float3 viewPoint;
    float d = ThickLineDistance(v, viewPoint);
    float t = max(LineThickness * 0.01, 1e-6);
    float falloff = min(pow(1.0 - saturate(d / t), FalloffPower), 1.0);
    float4 colour = v.colour * MaterialColour;
    colour.a *= falloff * SoftDepthFactor(v, t, depth);
    return colour;
}

float4 ThickLinePS(ThickLinePixel v) : SV_Target
{
    return ThickLineColour(v, UseSoftZ != 0 ? SceneDepth(v) : 1.0);
}

float4 ThickLineMSAAPS(ThickLinePixel v, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    return ThickLineColour(v, UseSoftZ != 0 ? DepthBufferMS.Load(int2(v.position.xy), sampleIndex) : 1.0);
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
    colour.a *= factor * SoftDepthFactor(v, t, UseSoftZ != 0 ? SceneDepth(v) : 1.0);
    return colour;
}

// ---- reflections of the lines in the deferred layer's lighting

StructuredBuffer<TileWord> LineTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer LineTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> LinePixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> LineSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> LineLighting : RWLIGHTINGMSAABUFFER;
AppendStructuredBuffer<LineElement> LinesOut : RWLINEBUFFER;
ByteAddressBuffer LineCountBuffer : LINECOUNTBUFFER;
uint LineTilesX : NUMTILESX;
float ReflectionBrightness : REFLECTIONBRIGHTNESS;

#define LINE_REFLECTION_MAX_LINES 400
#define LINE_REFLECTION_TILE_LINES 128

groupshared uint TileLineCount;
groupshared uint TileLines[LINE_REFLECTION_TILE_LINES];

float LineBrightness(float4 colour) { return dot(colour.rgb, float3(0.3333, 0.3333, 0.3333)); }

// Lines long enough and bright enough to be seen in a reflection.
[numthreads(64, 1, 1)]
void PreprocessLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    LineBuffer.GetDimensions(count, stride);
    if (id.x >= count)
        return;
    LineElement e = LineBuffer[id.x];
    if (length(LineEnd(e) - LineStart(e)) > 0.01 && LineBrightness(LineStartColour(e)) > 0.2)
        LinesOut.Append(e);
}

// The point of the line nearest to the ray p + s r (s in [0, 1]) and its
// parameter along the line; den near 0 for a line parallel to the ray.
float3 LineNearestToRay(LineElement e, float3 p, float3 r, out float parameter, out float den)
{
    float3 start = LineStart(e);
    float3 d1 = LineEnd(e) - start;
    float a = dot(d1, d1), b = dot(d1, r), c = dot(r, r);
    float3 w0 = start - p;
    den = a * c - b * b;
    parameter = den > 0.0 ? saturate((b * dot(r, w0) - c * dot(d1, w0)) / den) : 0.0;
    return start + d1 * parameter;
}

float LineRayCosine(float3 r, float3 toLine)
{
    float len = length(toLine);
    return len > 0.0 ? saturate(dot(normalize(r), toLine / len)) : 0.0;
}

float LineDistanceFade(float3 toLine) { return pow(1.0 - min(length(toLine) * 0.005, 1.0), 4.0); }

uint LineTileRecords()
{
    uint words, stride;
    LineTileInfo.GetDimensions(words, stride);
    return min(LineTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

// The first sample slot of a pixel of the tile record; false without one.
bool LineTileSlots(uint record, uint local, out uint2 pixel, out uint first, out uint count)
{
    uint base = record * DEFERRED_TILE_INFO_WORDS;
    pixel = uint2(LineTileInfo[base + 8].Value, LineTileInfo[base + 9].Value) + uint2(local % 8, local / 8);
    first = 0;
    count = 0;
    uint pixels, stride, slots;
    LinePixelSamples.GetDimensions(pixels, stride);
    LineSurfaces.GetDimensions(slots, stride);
    uint index = record * DEFERRED_TILE_PIXELS + local;
    if (index >= pixels)
        return false;
    uint2 range = LinePixelSamples[index].Value;
    first = range.x;
    count = range.x < slots ? min(range.y, slots - range.x) : 0;
    return count > 0;
}

// One group per tile record of the layer.
[numthreads(8, 8, 1)]
void TraceReflectionRaysCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.y * LineTilesX + group.x;
    bool tile = group.x < LineTilesX && record < LineTileRecords();
    if (gi == 0)
        TileLineCount = 0;
    GroupMemoryBarrierWithGroupSync();

    uint stored, stride;
    LineBuffer.GetDimensions(stored, stride);
    uint lines = tile ? min(min(LineCountBuffer.Load(0), stored), (uint)LINE_REFLECTION_MAX_LINES) : 0;
    for (uint i = gi; i < lines; i += 64) {
        LineElement e = LineBuffer[i];
        bool listed = false;
        for (uint k = 0; k < 4 && !listed; ++k) {
            uint h = (i + k) * 5;
            uint2 pixel;
            uint first, count;
            if (!LineTileSlots(record, (h & 7) + ((h >> 3) & 7) * 8, pixel, first, count))
                continue;
            DecodedSurface d = DecodeSurface(LineSurfaces[first].Value, pixel);
            if (!(d.depth < 1.0))
                continue;
            float3 p = d.s.position;
            float3 r = 1000.0 * normalize(reflect(normalize(p - EyePosition), d.s.normal));
            float parameter, den;
            float3 toLine = LineNearestToRay(e, p, r, parameter, den) - p;
            float weight = LineDistanceFade(toLine) * pow(2.0 * max(LineRayCosine(r, toLine) - 0.5, 0.0), 16.0);
            listed = den > 0.00001 && weight > 0.001;
        }
        if (listed) {
            uint slot;
            InterlockedAdd(TileLineCount, 1u, slot);
            if (slot < LINE_REFLECTION_TILE_LINES)
                TileLines[slot] = i;
        }
    }
    GroupMemoryBarrierWithGroupSync();

    uint listedCount = min(TileLineCount, (uint)LINE_REFLECTION_TILE_LINES);
    uint2 pixel;
    uint first, count;
    if (listedCount == 0 || !LineTileSlots(record, gi, pixel, first, count))
        return;
    uint lit, litStride;
    LineLighting.GetDimensions(lit, litStride);
    for (uint k = 0; k < count; ++k) {
        uint slot = first + k;
        DecodedSurface d = DecodeSurface(LineSurfaces[slot].Value, pixel);
        if (!(d.depth < 1.0) || slot >= lit)
            continue;
        MaterialProperties m = LoadMaterial(d.material);
        if ((m.m_flag & MATERIAL_FLAG_REFLECTIONS) == 0)
            continue;
        float3 p = d.s.position;
        float3 v = normalize(p - EyePosition);
        float fresnel = 1.0 - abs(dot(d.s.normal, v));
        float3 r = 1000.0 * normalize(reflect(v, d.s.normal));
        float g = max(pow(m.m_roughness, 4.0), 0.002);
        float3 sum = float3(0, 0, 0);
        for (uint j = 0; j < listedCount; ++j) {
            LineElement e = LineBuffer[TileLines[j]];
            float parameter, den;
            float3 toLine = LineNearestToRay(e, p, r, parameter, den) - p;
            if (den <= 0.00001)
                continue;
            float spec = pow(min(max(LineRayCosine(r, toLine) - (1.0 - g), 0.0) / g, 1.0), 16.0);
            float4 c = lerp(LineStartColour(e), LineEndColour(e), parameter);
            float strength = saturate((LineBrightness(LineStartColour(e)) - 0.2) * 5.0);
            sum += max(c.rgb * c.a * MaterialColour.rgb * LineDistanceFade(toLine) * spec * strength *
                           ReflectionBrightness,
                       0.0);
        }
        // Grey for dielectrics, the specular colour for metals, stronger at
        // grazing angles.
        float3 specular = m.m_specularColour.rgb;
        float grey = dot(specular, float3(0.333, 0.333, 0.333));
        float3 tint = (grey + m.m_metallicness * (specular - grey)) * saturate(pow(fresnel, 5.0) + m.m_metallicness);
        // The slot's ambient occlusion (its fourth half) is kept.
        uint2 before = LineLighting[slot].Value;
        uint2 after = PackLighting(UnpackLighting(before) + sum * tint);
        LineLighting[slot].Value = uint2(after.x, (after.y & 0xFFFFu) | (before.y & 0xFFFF0000u));
    }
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
technique11 RenderThickLinesMSAA { THICK_LINE_PASS(LineBufferVS, ThickLineMSAAPS) }
technique11 RenderThickLinesIndexedMSAA { THICK_LINE_PASS(IndexedVS, ThickLineMSAAPS) }
technique11 RenderThickLinesSmoke { THICK_LINE_PASS(LineBufferVS, SmokeLinePS) }
technique11 RenderThickLinesIndexedSmoke { THICK_LINE_PASS(IndexedVS, SmokeLinePS) }
technique11 TraceReflectionRays { pass p0 { SetComputeShader(CompileShader(cs_5_0, TraceReflectionRaysCS())); } }
technique11 PreprocessLines { pass p0 { SetComputeShader(CompileShader(cs_5_0, PreprocessLinesCS())); } }
