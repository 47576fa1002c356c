// Lines between consecutive particle slots of one strand, or from each
// particle of a strand to a common origin. One vertex per particle slot i:
// the segment runs from slot i to slot i + 1 and is drawn when both slots
// are of selected emitters (bit (emitter mod 32) of RENDEREDEMITTERMASK),
// share their line, spawn count and trail source, and lie less than 1000
// units apart.
//
// RenderLines       three one-pixel lines a segment, the outer two (a
//                   pixel and a half above and below) at half alpha.
// RenderThickLines  a view-space quad of LINETHICKNESS / 180 half-width
//                   (at least a pixel's worth at the start's distance),
//                   its alpha falling off as (1 - |u|)^2 across it.
//
// Blended by CurrentBlendState, depth-tested without writing.

#include "ParticleRendererSupport.fxh"

#define LINE_READ(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;

float4x4 WorldView : WORLDVIEW;
float4x4 Projection : PROJECTION;
float2 InvViewportSize : INVVIEWPORTSIZE;
float ParticleAlpha : PARTICLEALPHA = 1;
float LineThickness : LINETHICKNESS = 1;
uint LineOriginMode : LINEORIGINMODE = 0;
float3 LineOriginPos : LINEORIGINPOS;
uint RenderedEmitterMask : RENDEREDEMITTERMASK = 0xFFFFFFFF;

LINE_READ(float4, LinePositionElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
LINE_READ(float4, LineVelocityElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
LINE_READ(uint2, LineColourElement, ColourBuffer, COLOURBUFFER)
LINE_READ(ParticlePropertiesElement, LinePropertyElement, PropertyBuffer, PROPERTYBUFFER)
LINE_READ(ParticleMaterial, LineMaterialElement, ParticleMaterialBuffer, PARTICLEMATERIALBUFFER)

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState LineDepthState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState LineRasterState { CullMode = NONE; };

struct LineSegment {
    float4 m_start : TEXCOORD0; // view space, w 1
    float4 m_end : TEXCOORD1;
    float4 m_startColour : TEXCOORD2;
    float4 m_endColour : TEXCOORD3;
};

struct LinePixel {
    float4 m_position : SV_Position;
    float4 m_colour : TEXCOORD0;
    float2 m_uv : TEXCOORD1;
};

// The slots every buffer holds.
uint LineSlotCount()
{
    uint n = 0xFFFFFFFFu, count, stride;
    PositionLifeBuffer.GetDimensions(count, stride);
    n = min(n, count);
    VelocityTimeBuffer.GetDimensions(count, stride);
    n = min(n, count);
    ColourBuffer.GetDimensions(count, stride);
    n = min(n, count);
    PropertyBuffer.GetDimensions(count, stride);
    return min(n, count);
}

bool LineSelects(ParticlePropertiesElement p)
{
    return ((RenderedEmitterMask >> (RendererEmitterOf(p) & 31u)) & 1u) != 0u;
}

ParticleMaterial LineMaterialOf(ParticlePropertiesElement p)
{
    uint n, s;
    ParticleMaterialBuffer.GetDimensions(n, s);
    uint last = min(n, (uint)PARTICLE_MAX_MATERIALS);
    return ParticleMaterialBuffer[min(RendererEmitterOf(p), last > 0u ? last - 1u : 0u)].v;
}

// The colour of one end: the particle's colour faded by its age and the
// renderer's alpha; a negative remaining life draws nothing.
float4 LineEndColour(uint slot)
{
    float4 positionLife = PositionLifeBuffer[slot].v;
    float4 velocityTime = VelocityTimeBuffer[slot].v;
    ParticleMaterial m = LineMaterialOf(PropertyBuffer[slot].v);
    float4 colour = UnpackRGBA16(ColourBuffer[slot].v);
    colour.a *= RendererFade(RendererAge(positionLife, velocityTime), m.m_fadeInTime, m.m_fadeOutTime) * ParticleAlpha;
    if (positionLife.w < 0.0)
        colour.a = 0.0;
    return colour;
}

LineSegment LineVS(uint slot : SV_VertexID)
{
    LineSegment o;
    o.m_start = float4(1000000.0, 100000.0, 1000000.0, 1.0);
    o.m_end = o.m_start;
    o.m_startColour = float4(0, 0, 0, 0);
    o.m_endColour = float4(0, 0, 0, 0);
    uint count = LineSlotCount();
    if (slot + 1u >= count)
        return o;
    ParticlePropertiesElement a = PropertyBuffer[slot].v;
    ParticlePropertiesElement b = PropertyBuffer[slot + 1u].v;
    float3 start = PositionLifeBuffer[slot].v.xyz;
    float3 end = LineOriginMode == 1u ? LineOriginPos : PositionLifeBuffer[slot + 1u].v.xyz;
    bool valid = LineSelects(a) && LineSelects(b) && a.m_lineIndex == b.m_lineIndex
                 && a.m_spawnCount == b.m_spawnCount && a.m_trailSourceParticleIndex == b.m_trailSourceParticleIndex
                 && length(end - start) < 1000.0;
    if (!valid)
        return o;
    o.m_start = float4(mul(float4(start, 1.0), WorldView).xyz, 1.0);
    o.m_end = float4(mul(float4(end, 1.0), WorldView).xyz, 1.0);
    o.m_startColour = LineEndColour(slot);
    o.m_endColour = LineEndColour(slot + 1u);
    return o;
}

[maxvertexcount(6)]
void LineGS(point LineSegment input[1], inout LineStream<LinePixel> output)
{
    LineSegment s = input[0];
    if (s.m_startColour.a < 0.001 || s.m_endColour.a < 0.001)
        return;
    float4 a = mul(s.m_start, Projection);
    float4 b = mul(s.m_end, Projection);
    [unroll] for (int k = -1; k <= 1; ++k) {
        float shift = float(k) * 1.5 * InvViewportSize.y;
        float fade = 1.0 - abs(float(k)) * 0.5;
        LinePixel p;
        p.m_uv = float2(0, 1);
        p.m_position = float4(a.x, a.y + shift * a.w, a.z, a.w);
        p.m_colour = float4(s.m_startColour.rgb, s.m_startColour.a * fade);
        output.Append(p);
        p.m_position = float4(b.x, b.y + shift * b.w, b.z, b.w);
        p.m_colour = float4(s.m_endColour.rgb, s.m_endColour.a * fade);
        output.Append(p);
        output.RestartStrip();
    }
}

[maxvertexcount(4)]
void ThickLineGS(point LineSegment input[1], inout TriangleStream<LinePixel> output)
{
    LineSegment s = input[0];
    if (s.m_startColour.a < 0.001 || s.m_endColour.a < 0.001)
        return;
    float3 d = s.m_end.xyz - s.m_start.xyz;
    float len = length(d);
    d = len > 0.0 ? d / len : float3(1, 0, 0);
    float startW = mul(s.m_start, Projection).w;
    float h = max(LineThickness / 180.0, startW / 1440.0);
    float3 offset = float3(d.y, -d.x, 0.0) * h;
    float3 corners[4] = { s.m_start.xyz + offset, s.m_start.xyz - offset, s.m_end.xyz + offset,
                          s.m_end.xyz - offset };
    float2 uvs[4] = { float2(-1, 1), float2(1, 1), float2(-1, 1), float2(1, 1) };
    [unroll] for (int k = 0; k < 4; ++k) {
        LinePixel p;
        p.m_position = mul(float4(corners[k], 1.0), Projection);
        p.m_colour = s.m_startColour;
        p.m_uv = uvs[k];
        output.Append(p);
    }
}

float4 LinePS(LinePixel p) : SV_Target { return p.m_colour; }

float4 ThickLinePS(LinePixel p) : SV_Target
{
    float across = saturate(1.0 - abs(p.m_uv.x));
    float v = saturate(p.m_uv.y);
    float4 c = p.m_colour;
    c.a *= pow(across, 2.0 - 1.7 * (1.0 - v)) * v * v;
    return c;
}

technique11 RenderLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, LineVS()));
        SetGeometryShader(CompileShader(gs_5_0, LineGS()));
        SetPixelShader(CompileShader(ps_5_0, LinePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(LineDepthState, 0);
        SetRasterizerState(LineRasterState);
    }
}

technique11 RenderThickLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, LineVS()));
        SetGeometryShader(CompileShader(gs_5_0, ThickLineGS()));
        SetPixelShader(CompileShader(ps_5_0, ThickLinePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(LineDepthState, 0);
        SetRasterizerState(LineRasterState);
    }
}
