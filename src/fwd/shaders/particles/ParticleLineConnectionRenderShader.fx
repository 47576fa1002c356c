// Line connections between neighbouring particles.
//
// Each update picks the particles that take part (the active list), keeps
// the lines of the last update whose life lasts and whose ends are still
// the same particles (spawn counts match), then looks for new partners
// inside the distance band: among the 27 cells of a 64 x 64 x 64 locality
// grid around the particle, or among the first 1000 active particles. A
// particle owns a block of MaxLinesPerParticle line positions, reserved
// with one atomic add, so no compaction is needed. Drawing culls the lines
// per view and draws 2 (hardware lines) or 6 (quads) vertices per line.
//
// Line record: slot A, slot B, remaining life | full life << 16 (halves),
// A's spawn count | B's spawn count << 16 (low 16 bits each).
//
// Every index read from a buffer is bounded by the buffer's length (with
// if statements: the operands of && and || and both sides of ?: are all
// evaluated): OpenGL does not drop out-of-range accesses.

#include "ShaderSharedStructures.h"
#include "StereoPanoramaOffset.h"
#include "ParticleRenderCommon.fxh"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#define LINE_GRID_SIZE 64
#define LINE_MAX_PER_PARTICLE 16
#define LINE_NO_GRID_CANDIDATES 1000

float4x4 WorldView : WORLDVIEW;
float4x4 Projection : PROJECTION;
float4x4 Projection2 : PROJECTION2;

cbuffer LineConnectionConstants
{
    float4x4 CellTransform : CELLTRANSFORM;
    float3 AffectedCentrePosition : AFFECTEDCENTREPOSITION;
    float AffectedRadius : AFFECTEDRADIUS;
    float3 MaxAxisDifference : MAXAXISDIFFERENCE;
    float ParticleAlpha : PARTICLEALPHA;
    float LineThickness : LINETHICKNESS;
    float DofAmount : DOFAMOUNT;
    float DistanceThreshold : DISTANCETHRESHOLD;
    float MinDistanceThreshold : MINDISTANCETHRESHOLD;
    float RenderDepthBias : RENDERDEPTHBIAS;
    float FractionToUse : FRACTIONTOUSE;
    float FocusPlaneDepth : BLURFOCUSPLANEDEPTH;
    float InvFocusRange : BLURINVFOCUSRANGE;
    float FocusRange : BLURFOCUSRANGE;
    float InFocusRange : BLURINFOCUSRANGE;
    float DofBlurPixelSize : DOFBLURPIXELSIZE;
    float LineConnectionLifetime : LINECONNECTIONLIFETIME;
    float TimeDelta : TIMEDELTA;
    uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0;
    uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1;
    uint GridSize : GRIDSIZE;
    uint MaxLinesPerParticle : MAXLINESPERPARTICLE;
    uint NumParticles : MAXNUMPARTICLES;
    uint DispatchGroupCount : DISPATCHGROUPCOUNT;
    // 0 on the first update: there are no lines of an earlier one.
    uint HasHeldLines : HASHELDLINES;
};

READ_BUFFER(float4, LcPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(float4, LcVelocityTimeElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
READ_BUFFER(uint2, LcDisplacementElement, DisplacementBuffer, DISPLACEMENTBUFFER)
READ_BUFFER(uint2, LcShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
READ_BUFFER(ParticlePropertiesElement, LcPropertyElement, PropertyBuffer, PROPERTYBUFFER)
READ_BUFFER(ParticleMaterial, LcMaterialElement, ParticleMaterialBuffer, PARTICLEMATERIALBUFFER)

// The active particle list and its count (first word).
WRITE_BUFFER(uint, LcRWActiveElement, RWParticleIndexBuffer, RWPARTICLEINDEXBUFFER)
READ_BUFFER(uint, LcActiveElement, ParticleIndexBuffer, PARTICLEINDEXBUFFER)
ByteAddressBuffer ParticleIndexCountBuffer : PARTICLEINDEXCOUNTBUFFER;

// Lines and the per-particle (first position, count), new and held.
WRITE_BUFFER(uint4, LcRWLineElement, RWLineIndexBuffer, RWLINEINDEXBUFFER)
READ_BUFFER(uint4, LcLineElement, LineIndexBuffer, LINEINDEXBUFFER)
WRITE_BUFFER(uint2, LcRWLineCountElement, RWLineParticleCountBuffer, RWLINEPARTICLECOUNTBUFFER)
READ_BUFFER(uint2, LcLineCountElement, LineParticleCountBuffer, LINEPARTICLECOUNTBUFFER)
WRITE_BUFFER(uint, LcRWLineCounterElement, RWLineCountBuffer, RWLINECOUNTBUFFER)

// Locality grid.
WRITE_BUFFER(uint, LcRWCellCountElement, RWCellCountBuffer, RWCELLCOUNTBUFFER)
WRITE_BUFFER(uint2, LcRWCellOffsetCountElement, RWCellOffsetCountBuffer, RWCELLOFFSETCOUNTBUFFER)
READ_BUFFER(uint2, LcCellOffsetCountElement, CellOffsetCountBuffer, CELLOFFSETCOUNTBUFFER)
WRITE_BUFFER(uint, LcRWCellCounterElement, RWCellCounterBuffer, RWCELLCOUNTERBUFFER)
WRITE_BUFFER(uint, LcRWCellParticleElement, RWCellParticleBuffer, RWCELLPARTICLEBUFFER)
READ_BUFFER(uint, LcCellParticleElement, CellParticleBuffer, CELLPARTICLEBUFFER)

// Culled lines: positions in the line list.
WRITE_BUFFER(uint, LcRWCulledElement, RWCulledIndexBuffer, RWCULLEDINDEXBUFFER)
READ_BUFFER(uint, LcCulledElement, CulledIndexBuffer, CULLEDINDEXBUFFER)
WRITE_BUFFER(uint, LcDrawCallElement, RWDrawCallBuffer, RWDRAWCALLBUFFER)

// The layer's opaque depth (single-sampled) for the soft variant.
Texture2D<float> DepthBuffer : DEPTHBUFFER;

static const int3 OffsetTable[27] = {
    int3(0, 0, 0), int3(0, 0, -1), int3(0, -1, 0), int3(0, 1, 0), int3(0, 0, 1), int3(-1, 0, 0), int3(1, 0, 0),
    int3(0, -1, -1), int3(0, 1, -1), int3(-1, 0, -1), int3(1, 0, -1), int3(-1, -1, 0), int3(1, -1, 0),
    int3(-1, 1, 0), int3(1, 1, 0), int3(0, -1, 1), int3(-1, 0, 1), int3(1, 0, 1), int3(0, 1, 1),
    int3(-1, -1, -1), int3(1, -1, -1), int3(-1, 1, -1), int3(1, 1, -1), int3(-1, -1, 1), int3(1, -1, 1),
    int3(-1, 1, 1), int3(1, 1, 1),
};

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState TestDepthState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState LineDefaultRasterState { CullMode = NONE; AntialiasedLineEnable = TRUE; MultisampleEnable = TRUE; };
RasterizerState DefaultRasterState { CullMode = NONE; };

// ---- particles

uint ParticleCount()
{
    uint n = NumParticles, c, s;
    PositionLifeBuffer.GetDimensions(c, s);
    n = min(n, c);
    VelocityTimeBuffer.GetDimensions(c, s);
    n = min(n, c);
    PropertyBuffer.GetDimensions(c, s);
    n = min(n, c);
    DisplacementBuffer.GetDimensions(c, s);
    n = min(n, c);
    ShadedColourBuffer.GetDimensions(c, s);
    return min(n, c);
}

uint PerParticleSlot(uint3 group, uint3 thread) { return (group.y * DispatchGroupCount + group.x) * 64u + thread.x; }

uint ActiveCount()
{
    uint n, s;
    ParticleIndexBuffer.GetDimensions(n, s);
    return min(ParticleIndexCountBuffer.Load(0), n);
}

bool LineEmitterSelected(uint materialIndex)
{
    return EmitterRendered(materialIndex, RenderedEmitterMask0, RenderedEmitterMask1);
}

// Position plus displacement (x, z in the first word, y in the second).
float3 DisplacedPosition(uint i)
{
    uint2 d = DisplacementBuffer[i].v;
    return PositionLifeBuffer[i].v.xyz + float3(f16tof32(d.x & 0xFFFFu), f16tof32(d.y & 0xFFFFu), f16tof32(d.x >> 16));
}

uint SpawnCount(uint i) { return PropertyBuffer[i].v.m_spawnCount & 0xFFFFu; }

uint CellCoordinate(float c) { return uint(int(c * float(LINE_GRID_SIZE) + 0.45)) & (LINE_GRID_SIZE - 1u); }

uint3 CellOf(float3 p)
{
    float3 c = mul(float4(p, 1.0), CellTransform).xyz * 0.5 + 0.5;
    return uint3(CellCoordinate(c.x), CellCoordinate(c.y), CellCoordinate(c.z));
}

uint CellIndex(uint3 c) { return c.x + LINE_GRID_SIZE * c.y + LINE_GRID_SIZE * LINE_GRID_SIZE * c.z; }

// ---- active particle list

[numthreads(64, 1, 1)]
void GenerateActiveParticleListCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = PerParticleSlot(group, thread);
    if (i >= ParticleCount())
        return;
    if (!LineEmitterSelected(PropertyBuffer[i].v.m_materialIndex))
        return;
    float4 p = PositionLifeBuffer[i].v;
    bool takesPart = p.w > TimeDelta && float(i & 255u) < FractionToUse * 256.0
                     && length(p.xyz - AffectedCentrePosition) < DistanceThreshold + AffectedRadius;
    uint n, s;
    if (takesPart) {
        RWParticleIndexBuffer.GetDimensions(n, s);
        uint slot = RWParticleIndexBuffer.IncrementCounter();
        if (slot < n)
            RWParticleIndexBuffer[slot].v = i;
    } else if (HasHeldLines != 0u) {
        RWLineParticleCountBuffer.GetDimensions(n, s);
        if (i < n)
            RWLineParticleCountBuffer[i].v.y = 0u;
    }
}

// Dispatch words for one thread per active particle.
[numthreads(1, 1, 1)]
void GenerateDispatchCallCS()
{
    uint groups = (ParticleIndexCountBuffer.Load(0) + 63u) / 64u;
    RWDrawCallBuffer[0].v = min(groups, 65535u);
    RWDrawCallBuffer[1].v = 1u;
    RWDrawCallBuffer[2].v = 1u;
    RWDrawCallBuffer[3].v = 0u;
}

// Vertex count of the line draw (not run by the renderer, which draws the
// culled lines).
[numthreads(1, 1, 1)]
void GenerateLineDrawCallCS()
{
    uint n, s;
    RWLineCountBuffer.GetDimensions(n, s);
    RWDrawCallBuffer[0].v = min(RWLineCountBuffer[0].v * 2u, 16777216u);
    RWDrawCallBuffer[1].v = 1u;
    RWDrawCallBuffer[2].v = 0u;
    RWDrawCallBuffer[3].v = 0u;
}

// The active particle of a thread of an indirect pass, or false.
bool ActiveParticle(uint3 id, out uint slot)
{
    slot = 0xFFFFFFFFu;
    if (id.x >= ActiveCount())
        return false;
    slot = ParticleIndexBuffer[id.x].v;
    return slot < ParticleCount();
}

// ---- locality grid

uint CellCountLength()
{
    uint n, s;
    RWCellCountBuffer.GetDimensions(n, s);
    return n;
}

[numthreads(64, 1, 1)]
void CountCellParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint a, previous;
    if (!ActiveParticle(id, a))
        return;
    uint cell = CellIndex(CellOf(DisplacedPosition(a)));
    if (cell < CellCountLength())
        InterlockedAdd(RWCellCountBuffer[cell].v, 1u, previous);
}

[numthreads(64, 1, 1)]
void GenerateCellOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    uint cell = id.x, n, s;
    RWCellOffsetCountBuffer.GetDimensions(n, s);
    if (cell >= CellCountLength() || cell >= n)
        return;
    uint c = RWCellCountBuffer[cell].v;
    uint first = 0u;
    if (c > 0u)
        InterlockedAdd(RWCellCounterBuffer[0].v, c, first);
    RWCellOffsetCountBuffer[cell].v = c > 0u ? uint2(c, first) : uint2(0u, 0u);
}

[numthreads(64, 1, 1)]
void GenerateParticleCellBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint a, k, n, s;
    if (!ActiveParticle(id, a))
        return;
    uint cell = CellIndex(CellOf(DisplacedPosition(a)));
    CellOffsetCountBuffer.GetDimensions(n, s);
    if (cell >= CellCountLength() || cell >= n)
        return;
    InterlockedAdd(RWCellCountBuffer[cell].v, 1u, k);
    uint position = CellOffsetCountBuffer[cell].v.y + k;
    RWCellParticleBuffer.GetDimensions(n, s);
    if (position < n)
        RWCellParticleBuffer[position].v = a;
}

// ---- lines

uint LineListLength()
{
    uint n, s;
    RWLineIndexBuffer.GetDimensions(n, s);
    return n;
}

float HalfLow(uint w) { return f16tof32(w & 0xFFFFu); }

[numthreads(64, 1, 1)]
void UpdateLineConnectionsCS(uint3 id : SV_DispatchThreadID)
{
    uint a, n, s;
    if (!ActiveParticle(id, a))
        return;
    uint m = clamp(MaxLinesPerParticle, 1u, (uint)LINE_MAX_PER_PARTICLE);
    uint start;
    InterlockedAdd(RWLineCountBuffer[0].v, m, start);
    uint lines = LineListLength();
    uint kept = 0u;
    uint count = ParticleCount();
    if (HasHeldLines != 0u) {
        LineParticleCountBuffer.GetDimensions(n, s);
        uint2 held = uint2(0u, 0u);
        if (a < n)
            held = LineParticleCountBuffer[a].v;
        uint heldLines;
        LineIndexBuffer.GetDimensions(heldLines, s);
        uint spawnA = SpawnCount(a);
        for (uint k = 0u; k < min(held.y, (uint)LINE_MAX_PER_PARTICLE) && kept < m; ++k) {
            uint from = held.x + k;
            if (from >= heldLines)
                continue;
            uint4 held4 = LineIndexBuffer[from].v;
            float life = HalfLow(held4.z) - TimeDelta;
            uint b = held4.y;
            if (b >= count || held4.x != a || !(life > 0.0))
                continue;
            if (!(PositionLifeBuffer[b].v.w > TimeDelta))
                continue;
            if ((held4.w & 0xFFFFu) != spawnA || (held4.w >> 16) != SpawnCount(b))
                continue;
            if (start + kept < lines)
                RWLineIndexBuffer[start + kept].v = uint4(a, b, (f32tof16(life) & 0xFFFFu) | (held4.z & 0xFFFF0000u), held4.w);
            ++kept;
        }
    }
    RWLineParticleCountBuffer.GetDimensions(n, s);
    if (a < n)
        RWLineParticleCountBuffer[a].v = uint2(start, kept);
}

// Adds a line from a to b when b qualifies; true when it was added.
bool TryConnect(uint a, uint t, float3 pa, uint b, uint m, uint start, inout uint n, inout uint partners[16])
{
    if (b >= ParticleCount() || a >= b)
        return false;
    for (uint k = 0u; k < min(n, (uint)LINE_MAX_PER_PARTICLE); ++k)
        if (partners[k] == b)
            return false;
    float3 d = DisplacedPosition(b) - pa;
    float distance = length(d);
    if (!(distance > MinDistanceThreshold && distance < DistanceThreshold))
        return false;
    if (any(abs(d) >= MaxAxisDifference))
        return false;
    float r = float(IRand(t * m + n)) * (0.3 / 2147483648.0) + 0.7;
    float life = min(min(r * LineConnectionLifetime, PositionLifeBuffer[a].v.w), PositionLifeBuffer[b].v.w);
    float full = max(life, TimeDelta);
    uint position = start + n;
    if (position < LineListLength())
        RWLineIndexBuffer[position].v =
            uint4(a, b, (f32tof16(life) & 0xFFFFu) | (f32tof16(full) << 16), SpawnCount(a) | (SpawnCount(b) << 16));
    partners[min(n, 15u)] = b;
    ++n;
    return true;
}

void GenerateLinesFor(uint3 id, bool grid)
{
    uint a, cn, s;
    if (!ActiveParticle(id, a))
        return;
    RWLineParticleCountBuffer.GetDimensions(cn, s);
    if (a >= cn)
        return;
    uint m = clamp(MaxLinesPerParticle, 1u, (uint)LINE_MAX_PER_PARTICLE);
    uint2 own = RWLineParticleCountBuffer[a].v;
    uint start = own.x, n = min(own.y, m);
    uint partners[16];
    uint lines = LineListLength();
    [unroll] for (uint k = 0u; k < 16u; ++k) {
        partners[k] = 0xFFFFFFFFu;
        if (k < n && start + k < lines)
            partners[k] = RWLineIndexBuffer[start + k].v.y;
    }
    float3 pa = DisplacedPosition(a);
    uint t = id.x;
    if (grid) {
        uint3 cell = CellOf(pa);
        uint offsets, particles;
        CellOffsetCountBuffer.GetDimensions(offsets, s);
        CellParticleBuffer.GetDimensions(particles, s);
        for (uint c = 0u; c < 27u && n < m; ++c) {
            uint3 q = uint3(int3(cell) + OffsetTable[c]) & (LINE_GRID_SIZE - 1u);
            uint index = CellIndex(q);
            if (index >= offsets)
                continue;
            uint2 oc = CellOffsetCountBuffer[index].v;
            for (uint j = 0u; j < oc.x && n < m; ++j) {
                uint at = oc.y + j;
                if (at >= particles)
                    continue;
                TryConnect(a, t, pa, CellParticleBuffer[at].v, m, start, n, partners);
            }
        }
    } else {
        uint candidates = min(ActiveCount(), (uint)LINE_NO_GRID_CANDIDATES);
        for (uint j = 0u; j < candidates && n < m; ++j)
            TryConnect(a, t, pa, ParticleIndexBuffer[j].v, m, start, n, partners);
    }
    RWLineParticleCountBuffer[a].v = uint2(start, min(n, m));
}

[numthreads(64, 1, 1)]
void GenerateLinesCS(uint3 id : SV_DispatchThreadID) { GenerateLinesFor(id, true); }

[numthreads(64, 1, 1)]
void GenerateLinesNoGridCS(uint3 id : SV_DispatchThreadID) { GenerateLinesFor(id, false); }

// ---- culling and drawing

float3 ViewPosition(uint i) { return StereoOffset(mul(float4(DisplacedPosition(i), 1.0), WorldView).xyz); }

// Depth-of-field factor of a view-space depth.
float DofFactor(float viewDepth)
{
    float z = abs(viewDepth);
    if (z < FocusPlaneDepth)
        return 0.0;
    return saturate((abs(z - FocusPlaneDepth) - InFocusRange) * InvFocusRange);
}

float LineWidth(float q) { return max(LineThickness / 180.0, 1.0 / 1440.0) + q * DofBlurPixelSize * DofAmount / 1800.0; }

// Bit per clip plane outside which the point lies.
uint Outcode(float4 c)
{
    uint code = 0u;
    code |= c.x <= -c.w ? 1u : 0u;
    code |= c.y <= -c.w ? 2u : 0u;
    code |= c.z <= 0.0 ? 4u : 0u;
    code |= c.x >= c.w ? 8u : 0u;
    code |= c.y >= c.w ? 16u : 0u;
    code |= c.z >= c.w ? 32u : 0u;
    return code;
}

uint CornerOutcode(float3 v)
{
    float4 p1 = mul(float4(v, 1.0), Projection) - RenderDepthBias;
    float4 p2 = mul(float4(v, 1.0), Projection2) - RenderDepthBias;
    return Outcode(p1) & Outcode(p2);
}

[numthreads(64, 1, 1)]
void CullParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint a, n, s;
    if (!ActiveParticle(id, a))
        return;
    LineParticleCountBuffer.GetDimensions(n, s);
    if (a >= n)
        return;
    uint m = clamp(MaxLinesPerParticle, 1u, (uint)LINE_MAX_PER_PARTICLE);
    uint2 own = LineParticleCountBuffer[a].v;
    uint lines, culled;
    LineIndexBuffer.GetDimensions(lines, s);
    RWCulledIndexBuffer.GetDimensions(culled, s);
    float3 va = ViewPosition(a);
    float t = LineWidth(DofFactor(va.z));
    for (uint k = 0u; k < min(own.y, m); ++k) {
        uint position = own.x + k;
        if (position >= lines)
            continue;
        uint b = LineIndexBuffer[position].v.y;
        if (b >= ParticleCount())
            continue;
        float3 vb = ViewPosition(b);
        float3 e = normalize(vb - va);
        float3 side = normalize(cross(float3(0, 1, 0), e));
        float3 up = normalize(cross(side, e)) * t;
        uint code = CornerOutcode(va - up) & CornerOutcode(va + up) & CornerOutcode(vb - up) & CornerOutcode(vb + up);
        if (code != 0u)
            continue;
        uint slot = RWCulledIndexBuffer.IncrementCounter();
        if (slot < culled)
            RWCulledIndexBuffer[slot].v = position;
    }
}

struct LineVertex {
    float4 Position : SV_Position;
    float4 Colour : COLOR0;
    float Across : TEXCOORD0;
    float4 Centre : TEXCOORD1;
};

// The colour of a line end (material, shading and fade over its life).
float4 EndColour(uint i)
{
    float4 p = PositionLifeBuffer[i].v;
    float span = VelocityTimeBuffer[i].v.w;
    float g = NormalisedAge(p.w, span);
    uint m = min(PropertyBuffer[i].v.m_materialIndex & 255u, (uint)(PARTICLE_MAX_MATERIALS - 1));
    uint materials, s;
    ParticleMaterialBuffer.GetDimensions(materials, s);
    ParticleMaterial material = (ParticleMaterial)0;
    material.m_colour = float4(1, 1, 1, 1);
    if (m < materials)
        material = ParticleMaterialBuffer[m].v;
    float fi = material.m_fadeInTime, fo = material.m_fadeOutTime;
    float f = g > fo ? 1.0 - (g - fo) / max(1.0 - fo, 1e-6) : 1.0;
    if (g < fi)
        f = g / fi;
    f = saturate(f);
    f = min(f * f * (3.0 - 2.0 * f), 1.0);
    uint2 w = ShadedColourBuffer[i].v;
    float4 shaded = UnpackRGBA16(w);
    float4 colour = material.m_colour * float4(shaded.rgb, f * ParticleAlpha * shaded.a);
    if (p.w < 0.0)
        colour.a = 0.0;
    return max(colour, 0.0);
}

// The culled line of a vertex, its two ends and whether the line is valid.
bool CulledLine(uint culledIndex, out uint a, out uint b)
{
    a = 0u;
    b = 0u;
    uint culled, lines, s;
    CulledIndexBuffer.GetDimensions(culled, s);
    LineIndexBuffer.GetDimensions(lines, s);
    if (culledIndex >= culled)
        return false;
    uint position = CulledIndexBuffer[culledIndex].v;
    if (position >= lines)
        return false;
    uint4 record = LineIndexBuffer[position].v;
    a = record.x;
    b = record.y;
    uint count = ParticleCount();
    return a < count && b < count;
}

float DistanceFade(uint a, uint b)
{
    float d = length(PositionLifeBuffer[a].v.xyz - PositionLifeBuffer[b].v.xyz);
    return saturate(1.0 - d / (DistanceThreshold + 0.0001));
}

LineVertex RenderLinesVS(uint vertexId : SV_VertexID)
{
    LineVertex o = (LineVertex)0;
    uint a, b;
    if (!CulledLine(vertexId / 2u, a, b)) {
        o.Position = float4(0, 0, -1, 1);
        return o;
    }
    uint end = (vertexId & 1u) == 0u ? a : b;
    float4 c = mul(float4(ViewPosition(end), 1.0), Projection);
    c.z -= RenderDepthBias;
    o.Position = c;
    o.Centre = c;
    o.Colour = EndColour(end);
    o.Colour.a *= DistanceFade(a, b);
    return o;
}

LineVertex RenderThickLinesVS(uint vertexId : SV_VertexID)
{
    LineVertex o = (LineVertex)0;
    uint a, b;
    if (!CulledLine(vertexId / 6u, a, b)) {
        o.Position = float4(0, 0, -1, 1);
        return o;
    }
    uint corner = vertexId % 6u;
    bool atB = corner == 0u || corner == 2u || corner == 3u;
    float across = (corner == 0u || corner == 1u || corner == 4u) ? -1.0 : 1.0;
    float3 va = ViewPosition(a), vb = ViewPosition(b);
    float q = DofFactor(va.z);
    float t = LineWidth(q);
    float3 e = normalize(vb - va);
    float3 side = normalize(cross(normalize(va), e));
    float3 centre = atB ? vb : va;
    float4 c = mul(float4(centre + across * side * t * 0.5, 1.0), Projection);
    c.z -= RenderDepthBias;
    float4 unshifted = mul(float4(centre, 1.0), Projection);
    unshifted.z -= RenderDepthBias;
    uint end = atB ? b : a;
    o.Position = c;
    o.Centre = unshifted;
    o.Across = across;
    o.Colour = EndColour(end);
    o.Colour.a *= DistanceFade(a, b) / (1.0 + 4.0 * q * DofAmount);
    return o;
}

float4 Finish(float4 colour) { return float4(max(colour.rgb, 0.0), saturate(colour.a)); }

float4 RenderLinesPS(LineVertex i) : SV_Target { return Finish(i.Colour); }

float4 RenderThickLinesPS(LineVertex i) : SV_Target
{
    float4 colour = i.Colour;
    colour.a *= max(1.0 - i.Across * i.Across, 0.0);
    return Finish(colour);
}

float4 RenderThickLinesSoftZPS(LineVertex i) : SV_Target
{
    float4 colour = i.Colour;
    colour.a *= max(1.0 - i.Across * i.Across, 0.0);
    uint width, height;
    DepthBuffer.GetDimensions(width, height);
    float2 ndc = i.Centre.xy / i.Centre.w;
    int2 texel = int2(int((ndc.x * 0.5 + 0.5) * float(width)), int((1.0 - (ndc.y * 0.5 + 0.5)) * float(height)));
    texel = clamp(texel, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    float scene = DepthBuffer.Load(int3(texel, 0));
    colour.a *= saturate((scene - i.Centre.z / i.Centre.w) * 10000.0);
    return Finish(colour);
}

#define LINE_COMPUTE(Name) technique11 Name { pass p0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }

LINE_COMPUTE(CountCellParticles)
LINE_COMPUTE(GenerateCellOffsets)
LINE_COMPUTE(GenerateParticleCellBuffer)
LINE_COMPUTE(GenerateLines)
LINE_COMPUTE(GenerateLinesNoGrid)
LINE_COMPUTE(GenerateActiveParticleList)
LINE_COMPUTE(CullParticles)
LINE_COMPUTE(UpdateLineConnections)
LINE_COMPUTE(GenerateDispatchCall)
LINE_COMPUTE(GenerateLineDrawCall)

technique11 RenderLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderLinesVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderLinesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TestDepthState, 0);
        SetRasterizerState(LineDefaultRasterState);
    }
}

technique11 RenderThickLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderThickLinesVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderThickLinesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TestDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderThickLinesSoftZ
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderThickLinesVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderThickLinesSoftZPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
