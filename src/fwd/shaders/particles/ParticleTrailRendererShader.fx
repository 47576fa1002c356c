// Trails behind particles.
//
// Each particle slot keeps a ring of MaxTrailLength control points: the
// point positions (xyz, w the trail time when written), the points
// (packed colour, the particle's spawn count) and one info record (ring
// position, spawn count and time of the newest point). "UpdateTrail" adds
// or refreshes the newest point. "GenerateTrailLines" walks every ring from
// the newest point backwards, writes one output vertex per ring entry and
// one sort key per drawable segment (both ends of one particle life, both
// alphas above 0); "GenerateTrailExtrudedLines" writes a ring of
// NumRadialSegments tube vertices per entry instead. The keys are sorted
// back to front into 4096 distance buckets and turned into index lists
// (2 indices a segment for lines, 6 for camera-facing quads, 6 x R for
// tubes). Draws and dispatches after the geometry kernel are indirect.
//
// Colours: four half floats in two words (r and b in the first word, g and
// a in the second). Every index read from a buffer is bounded by the
// buffer's length (with if statements: the operands of && and || and both
// sides of ?: are all evaluated): OpenGL does not drop out-of-range accesses.

#include "ShaderSharedStructures.h"
#include "StereoPanoramaOffset.h"
#include "ParticleRenderCommon.fxh"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

#define TRAIL_NO_ENTRY 0xFFFFFFFFu
#define TRAIL_SORT_CELLS 4096u
#define TRAIL_MAX_RADIAL 64u

float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float3 CameraPosition : CAMERAPOSITION;

cbuffer TrailConstants
{
    float ParticleAlpha : PARTICLEALPHA;
    float LineSoftness : LINESOFTNESS;
    float LuminanceRandomness : LUMINANCERANDOMNESS;
    float Luminance : LUMINANCE;
    float TrailDecayDelta : TRAILDECAYDELTA;
    float CurrentTrailFrame : CURRENTTRAILFRAME;
    float TimeSpacing : TIMESPACING;
    float FractionToUse : FRACTIONTOUSE;
    float ThicknessRandomness : THICKNESSRANDOMNESS;
    float LineThickness : LINETHICKNESS;
    float MaxTrailDistance : MAXTRAILDISTANCE;
    float MaxTrailAge : MAXTRAILAGE;
    float TrailFadeRange : TRAILFADERANGE;
    float DistanceThreshold : DISTANCETHRESHOLD;
    uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0;
    uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1;
    uint MaxNumParticles : MAXNUMPARTICLES;
    uint MaxTrailLength : MAXTRAILLENGTH;
    uint SortEnabled : SORTENABLED;
    uint PremultiplyAlpha : PREMULTIPLYALPHA;
    uint NumRadialSegments : NUMRADIALSEGMENTS;
    uint TrailFadeMode : TRAILFADEMODE;
    uint AddTrailPoints : ADDTRAILPOINTS;
    uint NumIndicesPerPrimitive : NUMINDICESPERPRIMITIVE;
    uint DispatchGroupCount : DISPATCHGROUPCOUNT;
};

struct TrailVertex {
    uint m_colour;
    uint m_spawnIndex;
};

struct TrailInfo {
    uint m_lastSpawnPos;
    uint m_lastSpawnIndex;
    float m_lastSpawnTime;
    uint m_pad;
};

// One output vertex (24 bytes, scalars only so that both layouts agree):
// the world position, RGBA8 colour (red in the low byte) and the side
// vector as halves (x | z << 16, y).
struct OutputVertexData {
    float m_positionX;
    float m_positionY;
    float m_positionZ;
    uint m_colour;
    uint m_tangentXZ;
    uint m_tangentY;
};

struct SortKeyValue {
    float m_distance;
    uint m_idx;
    uint m_subIndex;
    uint m_baseIndex;
};

READ_BUFFER(float4, TrPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(float4, TrVelocityTimeElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
READ_BUFFER(uint2, TrDisplacementElement, DisplacementBuffer, DISPLACEMENTBUFFER)
READ_BUFFER(uint2, TrShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
READ_BUFFER(ParticlePropertiesElement, TrPropertyElement, PropertyBuffer, PROPERTYBUFFER)
READ_BUFFER(ParticleMaterial, TrMaterialElement, ParticleMaterialBuffer, PARTICLEMATERIALBUFFER)

WRITE_BUFFER(float4, TrRWPointPositionElement, RWTrailVertexPositionBuffer, RWTRAILVERTEXPOSITIONBUFFER)
WRITE_BUFFER(TrailVertex, TrRWPointElement, RWTrailVertexBuffer, RWTRAILVERTEXBUFFER)
WRITE_BUFFER(TrailInfo, TrRWInfoElement, RWTrailInfoBuffer, RWTRAILINFOBUFFER)
READ_BUFFER(float4, TrPointPositionElement, TrailVertexPositionBuffer, TRAILVERTEXPOSITIONBUFFER)
READ_BUFFER(TrailVertex, TrPointElement, TrailVertexBuffer, TRAILVERTEXBUFFER)
READ_BUFFER(TrailInfo, TrInfoElement, TrailInfoBuffer, TRAILINFOBUFFER)

WRITE_BUFFER(OutputVertexData, TrRWOutputVertexElement, RWOutputVertexBuffer, RWOUTPUTVERTEXBUFFER)
READ_BUFFER(OutputVertexData, TrOutputVertexElement, OutputVertexBuffer, OUTPUTVERTEXBUFFER)
WRITE_BUFFER(float4, TrRWTubePositionElement, RWPositionBuffer, RWPOSITIONBUFFER)
WRITE_BUFFER(float4, TrRWTubeNormalElement, RWNormalBuffer, RWNORMALBUFFER)
WRITE_BUFFER(float4, TrRWTubeColourElement, RWColourBuffer, RWCOLOURBUFFER)
WRITE_BUFFER(float4, TrRWTubeUVElement, RWUVBuffer, RWUVBUFFER)
RWByteAddressBuffer RWOutputIndexBuffer : RWOUTPUTINDEXBUFFER;
WRITE_BUFFER(uint, TrRWOutputIndexElement, RWOutputIndexStructuredBuffer, RWOUTPUTINDEXSTRUCTUREDBUFFER)
WRITE_BUFFER(uint, TrRWOutputIndexCountElement, RWOutputIndexCountBuffer, RWOUTPUTINDEXCOUNTBUFFER)
WRITE_BUFFER(uint, TrRWMinMaxElement, RWMinMaxDistanceBuffer, RWMINMAXDISTANCEBUFFER)
READ_BUFFER(uint, TrMinMaxElement, MinMaxDistanceBuffer, MINMAXDISTANCEBUFFER)
WRITE_BUFFER(SortKeyValue, TrRWSortKeyElement, RWSortKeyBuffer, RWSORTKEYBUFFER)
READ_BUFFER(SortKeyValue, TrSortKeyElement, SortKeyBuffer, SORTKEYBUFFER)
READ_BUFFER(uint, TrSortKeyCountElement, SortKeyCountBuffer, SORTKEYCOUNTBUFFER)
WRITE_BUFFER(uint, TrRWSortCellElement, RWSortCellCountBuffer, RWSORTCELLCOUNTBUFFER)
READ_BUFFER(uint, TrSortCellElement, SortCellCountBuffer, SORTCELLCOUNTBUFFER)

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
RasterizerState DefaultRasterState { CullMode = NONE; };

// ---- shared helpers

uint TrailSlotCount()
{
    uint n = MaxNumParticles, c, s;
    PositionLifeBuffer.GetDimensions(c, s);
    n = min(n, c);
    PropertyBuffer.GetDimensions(c, s);
    n = min(n, c);
    DisplacementBuffer.GetDimensions(c, s);
    n = min(n, c);
    ShadedColourBuffer.GetDimensions(c, s);
    return min(n, c);
}

uint TrailLength() { return max(MaxTrailLength, 1u); }

uint SlotOf(uint3 group, uint3 thread) { return (group.y * DispatchGroupCount + group.x) * 64u + thread.x; }

bool TrailSlotSelected(uint i)
{
    return EmitterRendered(PropertyBuffer[i].v.m_materialIndex, RenderedEmitterMask0, RenderedEmitterMask1)
           && float(i & 255u) < FractionToUse * 256.0;
}

uint PackColour8(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0);
    return b.r | (b.g << 8) | (b.b << 16) | (b.a << 24);
}

float4 UnpackColour8(uint c)
{
    return float4(float(c & 255u), float((c >> 8) & 255u), float((c >> 16) & 255u), float(c >> 24)) / 255.0;
}

// ---- ring update

[numthreads(64, 1, 1)]
void UpdateTrailCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = SlotOf(group, thread);
    uint infos, points, positions, s;
    RWTrailInfoBuffer.GetDimensions(infos, s);
    RWTrailVertexBuffer.GetDimensions(points, s);
    RWTrailVertexPositionBuffer.GetDimensions(positions, s);
    uint ringLength = TrailLength();
    if (i >= TrailSlotCount() || i >= infos || AddTrailPoints == 0u)
        return;
    float4 p = PositionLifeBuffer[i].v;
    if (!TrailSlotSelected(i) || p.w < 0.0)
        return;
    uint2 d = DisplacementBuffer[i].v;
    float3 position = p.xyz + float3(f16tof32(d.x & 0xFFFFu), f16tof32(d.y & 0xFFFFu), f16tof32(d.x >> 16));
    float k = (1.0 + LuminanceRandomness * (float(IRand(i)) * (1.0 / 2147483648.0) - 1.0)) * Luminance;
    float4 colour = UnpackRGBA16(ShadedColourBuffer[i].v) * k;
    uint packed = PackColour8(colour / 4.0);
    uint spawn = PropertyBuffer[i].v.m_spawnCount;
    TrailInfo info = RWTrailInfoBuffer[i].v;
    bool due = spawn != info.m_lastSpawnIndex;
    if (!due) {
        uint newest = i * ringLength + info.m_lastSpawnPos % ringLength;
        if (newest >= points || newest >= positions)
            return;
        float3 last = RWTrailVertexPositionBuffer[newest].v.xyz;
        if (length(position - last) > DistanceThreshold && info.m_lastSpawnTime + TimeSpacing < CurrentTrailFrame) {
            due = true;
        } else {
            RWTrailVertexPositionBuffer[newest].v = float4(position, CurrentTrailFrame);
            RWTrailVertexBuffer[newest].v.m_colour = packed;
            return;
        }
    }
    uint ring = (info.m_lastSpawnPos == TRAIL_NO_ENTRY ? 0u : (info.m_lastSpawnPos + 1u)) % ringLength;
    uint at = i * ringLength + ring;
    if (at >= points || at >= positions)
        return;
    RWTrailVertexPositionBuffer[at].v = float4(position, CurrentTrailFrame);
    TrailVertex vertex;
    vertex.m_colour = packed;
    vertex.m_spawnIndex = spawn;
    RWTrailVertexBuffer[at].v = vertex;
    TrailInfo next;
    next.m_lastSpawnPos = ring;
    next.m_lastSpawnIndex = spawn;
    next.m_lastSpawnTime = CurrentTrailFrame;
    next.m_pad = 0u;
    RWTrailInfoBuffer[i].v = next;
}

// ---- geometry

groupshared uint g_trailMinDistance;
groupshared uint g_trailMaxDistance;

// The fade of a ring entry for lines and quads.
float TrailLineAlpha(float storedAlpha, float age, float walked)
{
    float alpha;
    if (TrailFadeMode == 1u)
        alpha = saturate((MaxTrailDistance - walked - TrailFadeRange) / TrailFadeRange);
    else if (TrailFadeMode == 2u)
        alpha = saturate((MaxTrailAge - age - TrailFadeRange) / TrailFadeRange);
    else
        alpha = storedAlpha * (age > 0.0 ? pow(max(TrailDecayDelta, 0.0), age) : 1.0);
    return alpha * saturate(age * 30.0);
}

struct TrailEntry {
    float3 position; // world
    float time;
    uint spawn;
    float4 colour;   // x 4 / 255
    float age;
};

TrailEntry ReadTrailEntry(uint at)
{
    TrailEntry e;
    float4 p = TrailVertexPositionBuffer[at].v;
    TrailVertex v = TrailVertexBuffer[at].v;
    e.position = mul(float4(p.xyz, 1.0), World).xyz;
    e.time = p.w;
    e.spawn = v.m_spawnIndex;
    e.colour = UnpackColour8(v.m_colour) * 4.0;
    e.age = CurrentTrailFrame - p.w;
    return e;
}

void AppendSortKey(float distance, uint subIndex, uint baseIndex)
{
    uint keys, s;
    RWSortKeyBuffer.GetDimensions(keys, s);
    uint slot = RWSortKeyBuffer.IncrementCounter();
    if (slot >= keys)
        return;
    SortKeyValue key;
    key.m_distance = distance;
    key.m_idx = slot;
    key.m_subIndex = subIndex;
    key.m_baseIndex = baseIndex;
    RWSortKeyBuffer[slot].v = key;
}

void MergeDistanceRange(uint threadIndex, float nearest, float farthest)
{
    if (nearest < 1000000.0) {
        uint previous;
        InterlockedMin(g_trailMinDistance, uint(nearest * 256.0), previous);
        InterlockedMax(g_trailMaxDistance, uint(farthest * 256.0), previous);
    }
    GroupMemoryBarrierWithGroupSync();
    if (threadIndex == 0u && g_trailMinDistance != 0xFFFFFFFFu) {
        uint previous;
        InterlockedMax(RWMinMaxDistanceBuffer[0].v, 0xFFFFFFFFu - g_trailMinDistance, previous);
        InterlockedMax(RWMinMaxDistanceBuffer[1].v, g_trailMaxDistance, previous);
    }
}

void GenerateTrail(uint3 group, uint3 thread, bool extruded)
{
    if (thread.x == 0u) {
        g_trailMinDistance = 0xFFFFFFFFu;
        g_trailMaxDistance = 0u;
    }
    GroupMemoryBarrierWithGroupSync();
    uint i = SlotOf(group, thread);
    uint ringLength = TrailLength();
    uint radial = clamp(NumRadialSegments, 2u, TRAIL_MAX_RADIAL);
    float nearest = 100000000.0, farthest = 0.0;
    uint infos, points, positions, outputs, tubes, s;
    TrailInfoBuffer.GetDimensions(infos, s);
    TrailVertexBuffer.GetDimensions(points, s);
    TrailVertexPositionBuffer.GetDimensions(positions, s);
    RWOutputVertexBuffer.GetDimensions(outputs, s);
    RWPositionBuffer.GetDimensions(tubes, s);
    bool valid = i < TrailSlotCount() && i < infos && (i + 1u) * ringLength <= min(points, positions);
    if (valid)
        valid = TrailSlotSelected(i);
    if (valid) {
        uint baseIndex = i * ringLength;
        uint m = min(PropertyBuffer[i].v.m_materialIndex & 255u, (uint)(PARTICLE_MAX_MATERIALS - 1));
        uint materials;
        ParticleMaterialBuffer.GetDimensions(materials, s);
        float size = 1.0;
        if (m < materials)
            size = ParticleMaterialBuffer[m].v.m_particleSize;
        float q = 1.0 + ThicknessRandomness * (float(IRand(13u * i + 69u)) * (1.0 / 2147483648.0) - 1.0);
        uint h = TrailInfoBuffer[i].v.m_lastSpawnPos % ringLength;

        TrailEntry reference = ReadTrailEntry(baseIndex + h);
        bool referenceContinued = reference.spawn != TRAIL_NO_ENTRY;
        float walked = 0.0;
        float referenceAlpha = TrailLineAlpha(reference.colour.a, reference.age, 0.0);
        float3 side = float3(0, 0, 0), newestSide = float3(0, 0, 0);
        float3 up = float3(0, 0, 1), tubeSide = float3(0, 0, 0);
        uint referenceRing = h;
        // The newest entry first (its frame is the first segment's), then
        // the older ones.
        for (uint step = 0u; step < ringLength; ++step) {
            uint ring = (h + ringLength - step) % ringLength;
            TrailEntry e = reference;
            if (step > 0u)
                e = ReadTrailEntry(baseIndex + ring);
            float d = length(e.position - CameraPosition);
            bool continues = step > 0u && e.spawn == reference.spawn && e.spawn != TRAIL_NO_ENTRY
                             && reference.time >= e.time;
            if (continues) {
                float3 e3 = normalize(e.position - reference.position);
                float3 c = normalize(e.position - CameraPosition);
                side = normalize(cross(e3, c));
                tubeSide = normalize(cross(e3, up));
                up = normalize(cross(tubeSide, e3));
                if (step == 1u)
                    newestSide = side;
                if (referenceContinued)
                    walked += length(e.position - reference.position);
            }
            float alpha;
            float fade = 1.0;
            float g = saturate(e.age * 30.0);
            float decay = e.colour.a * (e.age > 0.0 ? pow(max(TrailDecayDelta, 0.0), e.age) : 1.0);
            if (extruded) {
                if (TrailFadeMode == 1u)
                    fade = saturate((MaxTrailDistance - walked - TrailFadeRange) / TrailFadeRange);
                else if (TrailFadeMode == 2u)
                    fade = saturate((MaxTrailAge - e.age - TrailFadeRange) / TrailFadeRange);
                alpha = min(fade * g * decay, 1.0);
            } else {
                alpha = TrailLineAlpha(e.colour.a, e.age, walked);
            }
            if (step == 0u)
                referenceAlpha = alpha;
            if (continues && alpha > 0.0 && referenceAlpha > 0.0 && e.spawn != TRAIL_NO_ENTRY) {
                AppendSortKey(d, referenceRing, baseIndex);
                nearest = min(nearest, d);
                farthest = max(farthest, d);
            }
            uint at = baseIndex + ring;
            if (!extruded && at < outputs) {
                float3 t = (step == 0u ? newestSide : side) * q * size;
                OutputVertexData o;
                o.m_positionX = e.position.x;
                o.m_positionY = e.position.y;
                o.m_positionZ = e.position.z;
                o.m_colour = PackColour8(float4(saturate(e.colour.rgb), alpha));
                o.m_tangentXZ = (f32tof16(t.x) & 0xFFFFu) | (f32tof16(t.z) << 16);
                o.m_tangentY = f32tof16(t.y) & 0xFFFFu;
                RWOutputVertexBuffer[at].v = o;
            }
            if (extruded) {
                float scale = TrailFadeMode == 0u ? g * g * decay : fade * g;
                float radius = LineThickness * scale * alpha * q * size;
                float4 colour = float4(min(e.colour.rgb, 1.0), alpha);
                uint n = ringLength - 1u - step; // L - 1 for the newest, 0 for the oldest
                for (uint k = 0u; k < radial; ++k) {
                    uint v = at * radial + k;
                    if (v >= tubes)
                        continue;
                    float3 dir;
                    float3 normal;
                    if (radial == 2u) {
                        dir = k == 0u ? -up : up;
                        normal = tubeSide;
                    } else {
                        float a = 6.28318530718 * float(k) / float(radial);
                        dir = tubeSide * sin(a) + up * cos(a);
                        normal = normalize(dir);
                    }
                    RWPositionBuffer[v].v = float4(e.position + dir * radius, 1.0);
                    RWNormalBuffer[v].v = float4(normal, 0.0);
                    RWUVBuffer[v].v = float4(float(k) / float(radial), float(n) / float(ringLength), 0.0, 0.0);
                    RWColourBuffer[v].v = colour;
                }
            }
            if (step > 0u) {
                referenceContinued = continues;
                referenceAlpha = alpha;
            }
            reference = e;
            referenceRing = ring;
        }
    }
    MergeDistanceRange(thread.x, nearest, farthest);
}

[numthreads(64, 1, 1)]
void GenerateTrailLinesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateTrail(group, thread, false);
}

[numthreads(64, 1, 1)]
void GenerateTrailExtrudedLinesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateTrail(group, thread, true);
}

// ---- sorting and index lists

uint SortKeyCount()
{
    uint n, s;
    SortKeyBuffer.GetDimensions(n, s);
    return min(SortKeyCountBuffer[0].v, n);
}

uint SortBucket(float distance)
{
    float nearPlane = float(0xFFFFFFFFu - MinMaxDistanceBuffer[0].v) / 256.0 - 0.1;
    float farPlane = float(MinMaxDistanceBuffer[1].v) / 256.0 + 0.1;
    float t = 1.0 - (distance - nearPlane) / max(farPlane - nearPlane, 1e-6);
    return min(uint(max(t, 0.0) * float(TRAIL_SORT_CELLS - 1u)), TRAIL_SORT_CELLS - 1u);
}

[numthreads(64, 1, 1)]
void CountSortElementsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= SortKeyCount())
        return;
    uint previous;
    InterlockedAdd(RWSortCellCountBuffer[SortBucket(SortKeyBuffer[id.x].v.m_distance)].v, 1u, previous);
}

groupshared uint g_trailBucketSums[64];

// Exclusive prefix sums of the 4096 bucket counts: 64 threads of 64 buckets.
[numthreads(64, 1, 1)]
void CountSortBucketsCS(uint3 thread : SV_GroupThreadID)
{
    uint first = thread.x * 64u;
    uint sum = 0u;
    for (uint k = 0u; k < 64u; ++k)
        sum += SortCellCountBuffer[first + k].v;
    g_trailBucketSums[thread.x] = sum;
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0u) {
        uint running = 0u;
        for (uint j = 0u; j < 64u; ++j) {
            uint v = g_trailBucketSums[j];
            g_trailBucketSums[j] = running;
            running += v;
        }
    }
    GroupMemoryBarrierWithGroupSync();
    uint start = g_trailBucketSums[thread.x];
    for (uint b = 0u; b < 64u; ++b) {
        RWSortCellCountBuffer[first + b].v = start;
        start += SortCellCountBuffer[first + b].v;
    }
}

uint SortedPosition(uint keyIndex, SortKeyValue key)
{
    if (SortEnabled == 0u)
        return key.m_idx;
    uint bucket = SortBucket(key.m_distance);
    uint k;
    InterlockedAdd(RWSortCellCountBuffer[bucket].v, 1u, k);
    return SortCellCountBuffer[bucket].v + k;
}

void WriteIndex(uint position, uint value)
{
    uint n, s;
    RWOutputIndexStructuredBuffer.GetDimensions(n, s);
    if (position >= n)
        return;
    RWOutputIndexStructuredBuffer[position].v = value;
    RWOutputIndexBuffer.Store(position * 4u, value);
}

void AssignIndices(uint3 id, uint kind)
{
    if (id.x >= SortKeyCount())
        return;
    SortKeyValue key = SortKeyBuffer[id.x].v;
    uint ringLength = TrailLength();
    uint position = SortedPosition(id.x, key);
    uint a = key.m_baseIndex + key.m_subIndex % ringLength;
    uint b = key.m_baseIndex + (key.m_subIndex + ringLength - 1u) % ringLength;
    if (kind == 0u) {
        WriteIndex(position * 2u, a);
        WriteIndex(position * 2u + 1u, b);
    } else if (kind == 1u) {
        uint first = position * 6u;
        WriteIndex(first + 0u, 2u * a);
        WriteIndex(first + 1u, 2u * a + 1u);
        WriteIndex(first + 2u, 2u * b);
        WriteIndex(first + 3u, 2u * b);
        WriteIndex(first + 4u, 2u * a + 1u);
        WriteIndex(first + 5u, 2u * b + 1u);
    } else {
        uint radial = clamp(NumRadialSegments, 2u, TRAIL_MAX_RADIAL);
        uint first = position * 6u * radial;
        for (uint k = 0u; k < radial; ++k) {
            uint k1 = (k + 1u) % radial;
            uint o = first + 6u * k;
            WriteIndex(o + 0u, a * radial + k);
            WriteIndex(o + 1u, a * radial + k1);
            WriteIndex(o + 2u, b * radial + k);
            WriteIndex(o + 3u, b * radial + k);
            WriteIndex(o + 4u, a * radial + k1);
            WriteIndex(o + 5u, b * radial + k1);
        }
    }
}

[numthreads(64, 1, 1)] void AssignSortedLinesCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 0u); }
[numthreads(64, 1, 1)] void AssignSortedLineQuadsCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 1u); }
[numthreads(64, 1, 1)] void AssignSortedExtrudedLinesCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 2u); }
[numthreads(64, 1, 1)] void AssignUnsortedLinesCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 0u); }
[numthreads(64, 1, 1)] void AssignUnsortedLineQuadsCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 1u); }
[numthreads(64, 1, 1)] void AssignUnsortedExtrudedLinesCS(uint3 id : SV_DispatchThreadID) { AssignIndices(id, 2u); }

[numthreads(1, 1, 1)]
void GenerateExtrudedIndexCountCS()
{
    RWOutputIndexCountBuffer[0].v = SortKeyCountBuffer[0].v * clamp(NumRadialSegments, 2u, TRAIL_MAX_RADIAL) * 6u;
}

// ---- drawing

struct TrailPixel {
    float4 Position : SV_Position;
    float4 Colour : COLOR0;
    float Across : TEXCOORD0;
};

OutputVertexData ReadOutputVertex(uint n, out bool valid)
{
    uint count, s;
    OutputVertexBuffer.GetDimensions(count, s);
    valid = n < count;
    OutputVertexData o = (OutputVertexData)0;
    if (valid)
        o = OutputVertexBuffer[n].v;
    return o;
}

TrailPixel TrailVertexAt(uint n, float across, bool thick)
{
    TrailPixel p = (TrailPixel)0;
    bool valid;
    OutputVertexData o = ReadOutputVertex(n, valid);
    if (!valid) {
        p.Position = float4(0, 0, -1, 1);
        return p;
    }
    float3 w = float3(o.m_positionX, o.m_positionY, o.m_positionZ);
    if (thick) {
        float3 t = float3(f16tof32(o.m_tangentXZ & 0xFFFFu), f16tof32(o.m_tangentY & 0xFFFFu), f16tof32(o.m_tangentXZ >> 16));
        w += t * across * LineThickness / 360.0;
    }
    float3 v = StereoOffset(mul(float4(w, 1.0), View).xyz);
    p.Position = mul(float4(v, 1.0), Projection);
    p.Colour = UnpackColour8(o.m_colour);
    p.Colour.a *= ParticleAlpha;
    p.Across = across;
    return p;
}

float4 FinishTrail(float4 c)
{
    c = max(c, 0.0);
    c.a = saturate(c.a);
    return PremultiplyAlpha != 0u ? float4(c.rgb * c.a, 1.0) : c;
}

TrailPixel RenderLinesVS(uint vertexId : SV_VertexID) { return TrailVertexAt(vertexId, 0.0, false); }

TrailPixel RenderThickLinesVS(uint vertexId : SV_VertexID)
{
    return TrailVertexAt(vertexId / 2u, (vertexId & 1u) == 0u ? 1.0 : -1.0, true);
}

float4 RenderLinesPS(TrailPixel p) : SV_Target { return FinishTrail(p.Colour); }

float4 RenderThickLinesPS(TrailPixel p) : SV_Target
{
    float4 c = p.Colour;
    c.a *= pow(saturate(1.0 - abs(p.Across)), max(LineSoftness, 0.001));
    return FinishTrail(c);
}

float4 RenderThickLinesSimplifiedPS(TrailPixel p) : SV_Target
{
    float4 c = p.Colour;
    c.a *= max(1.0 - p.Across * p.Across, 0.0);
    return FinishTrail(c);
}

#define TRAIL_COMPUTE(Name) technique11 Name { pass p0 { SetComputeShader(CompileShader(cs_5_0, Name##CS())); } }

TRAIL_COMPUTE(UpdateTrail)
TRAIL_COMPUTE(GenerateTrailLines)
TRAIL_COMPUTE(GenerateTrailExtrudedLines)
TRAIL_COMPUTE(CountSortElements)
TRAIL_COMPUTE(CountSortBuckets)
TRAIL_COMPUTE(AssignSortedLines)
TRAIL_COMPUTE(AssignSortedLineQuads)
TRAIL_COMPUTE(AssignSortedExtrudedLines)
TRAIL_COMPUTE(AssignUnsortedLines)
TRAIL_COMPUTE(AssignUnsortedLineQuads)
TRAIL_COMPUTE(AssignUnsortedExtrudedLines)
TRAIL_COMPUTE(GenerateExtrudedIndexCount)

#define TRAIL_DRAW(Name, VS, PS, Depth)                                                                            \
    technique11 Name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, VS()));                                                          \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);                                      \
            SetDepthStencilState(Depth, 0);                                                                        \
            SetRasterizerState(DefaultRasterState);                                                                \
        }                                                                                                          \
    }

TRAIL_DRAW(RenderLines, RenderLinesVS, RenderLinesPS, TestDepthState)
// Output vertices drawn as points (a point list over the output vertices).
TRAIL_DRAW(RenderPoints, RenderLinesVS, RenderLinesPS, TestDepthState)
TRAIL_DRAW(RenderThickLines, RenderThickLinesVS, RenderThickLinesPS, TestDepthState)
TRAIL_DRAW(RenderThickLinesSimplified, RenderThickLinesVS, RenderThickLinesSimplifiedPS, TestDepthState)
TRAIL_DRAW(RenderThickLinesSoftZ, RenderThickLinesVS, RenderThickLinesPS, NoDepthState)
