// The floors of the particle benchmark. "Floor": one pass over every slot
// reading its position-life and velocity-time and writing the position-life
// moved by the velocity, nothing else. "AffectorFloor": the buffers of an
// affector kernel, each touched once: position-life, velocity-time and
// properties read, the affector velocity read and written back with a push
// added. "UpdateFloor": the per-particle work the system's step must do in
// its integration, each buffer touched once: position-life, velocity-time,
// motion and properties read, the next position-life, velocity-time and
// motion written, and a living particle counted on its emitter's count
// (one atomic add); nothing of the affector's or the integration's own
// arithmetic. "ShadingFloor": the particle buffers of the system's shading
// pass, which runs after the emitters and so cannot share the
// integration's pass: life and birth life, the emitter index and the
// emission colour (four half floats) read, the shaded colour written; not
// the emitter's material record (the same for every particle of an
// emitter) nor any of the shading's arithmetic.
//
// The implied floors of the affectors whose definition sets their reads
// (each the affector floor's buffers plus the reads the definition asks
// for, with no more arithmetic than keeps them from being dropped):
// "SplineAffectorFloor" the spline values a particle's target needs (the
// last point's two times, the next point's time its segment search meets,
// the segment's four vectors and two times); "PointAffectorFloor" the
// closest-point grid's bounds, count, the particle's cell and its four
// candidates' 32-byte records; "CellPointsFloor" the grid build's reads, a
// cell's every 64th point from the active list and the group's 256
// candidates from group memory, each measured once, and the cell written;
// "ClothFloor" one constraint pass: a particle's position, previous
// position and range, and per constraint the other particle's index, rest
// length and weight and its two positions, the new position written;
// "TurbulenceFloor" the 144 hash values of a particle's nine noise
// evaluations (three sums of three octaves, sixteen lattice corners each)
// and nothing of the noise's blending; "ShockwaveFloor" the eight sub-steps'
// square root, cosine and two divisions (the wave's phase over its period
// and the remaining life over the span), none of the rest.
//
// The drawing's floors, the bytes the point renderer's main pass must move
// for each particle with every particle drawn and kept: "RecordsFloor" the
// particle buffers a render record is made of (material index,
// position-life, life span, displacement, shaded colour, normal and size,
// motion) read and the 52-byte record written at the slot's own place (no
// append); "CullFloor" the record words the view test needs (position,
// size, normal and rotation, motion) read, the culled index and the
// entry's depth cell and rank written, one atomic add on the cell's count;
// "PlaceFloor" the culled index, the cell and rank and the cell's start
// read and the index written at its sorted place. None has the cell scan
// or the appends' counters. "PointsDrawFloor" is
// the device's floor of the single-pixel draw: one point a sorted entry,
// its position and colour from the record, projected, blended into the
// frame under the renderer's depth test (no depth written), the colour
// unchanged in the pixel stage; "SpritesDrawFloor" the same for sprites:
// six vertices an entry, the square of the record's size around its view
// position (no rotation, alignment or texture).
struct FloorPositionElement { float4 v; };
struct FloorVelocityElement { float4 v; };
struct FloorOutputElement { float4 v; };
StructuredBuffer<FloorPositionElement> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<FloorVelocityElement> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

[numthreads(64, 1, 1)]
void FloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWPositionLifeBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    RWPositionLifeBuffer[i].v = float4(p.xyz + v.xyz * TimeDelta, p.w - TimeDelta);
}

struct FloorPropertyElement { uint4 v; };
StructuredBuffer<FloorPropertyElement> PropertyBuffer : PROPERTYBUFFER;
RWStructuredBuffer<FloorOutputElement> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;

[numthreads(64, 1, 1)]
void AffectorFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(a.xyz + (p.xyz + v.xyz) * (TimeDelta * selected), a.w);
}

RWStructuredBuffer<FloorOutputElement> RWNextPositionLifeBuffer : RWNEXTPOSITIONLIFEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWNextVelocityTimeBuffer : RWNEXTVELOCITYTIMEBUFFER;
RWStructuredBuffer<FloorOutputElement> RWMotionBuffer : RWMOTIONBUFFER;
struct FloorCountElement { uint v; };
RWStructuredBuffer<FloorCountElement> RWEmitterParticleCountsBuffer : RWEMITTERPARTICLECOUNTSBUFFER;

[numthreads(64, 1, 1)]
void UpdateFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWNextPositionLifeBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float4 motion = RWMotionBuffer[i].v;
    RWNextPositionLifeBuffer[i].v = float4(p.xyz + v.xyz * TimeDelta, p.w - TimeDelta);
    RWNextVelocityTimeBuffer[i].v = float4(v.xyz, v.w + TimeDelta);
    RWMotionBuffer[i].v = float4(motion.xyz * 0.5 + v.xyz * 0.5, motion.w);
    if (p.w > TimeDelta) {
        uint previous;
        InterlockedAdd(RWEmitterParticleCountsBuffer[PropertyBuffer[i].v.x & 255u].v, 1u, previous);
    }
}

struct FloorColourElement { uint2 v; };
StructuredBuffer<FloorColourElement> FloorColourBuffer : COLOURBUFFER;
RWStructuredBuffer<FloorColourElement> RWFloorShadedColourBuffer : RWSHADEDCOLOURBUFFER;

[numthreads(64, 1, 1)]
void ShadingFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWFloorShadedColourBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float life = PositionLifeBuffer[i].v.w;
    float birthLife = VelocityTimeBuffer[i].v.w;
    uint emitter = PropertyBuffer[i].v.x & 255u;
    uint2 emission = FloorColourBuffer[i].v;
    RWFloorShadedColourBuffer[i].v = uint2(emission.x + uint((life + birthLife) * 1e-30), emission.y + emitter);
}

// ---- implied floors

float4 FloorHashPush(float4 p, float4 v, float value)
{
    return float4((p.xyz + v.xyz) * TimeDelta + value * 1e-30, 0.0);
}

struct FloorSplineRecord { float v[22]; };
StructuredBuffer<FloorSplineRecord> FloorSplinePointBuffer : SPLINEPOINTBUFFER;
uint FloorSplinePointCount : SPLINEPOINTCOUNT;

[numthreads(64, 1, 1)]
void SplineAffectorFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m, points;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    FloorSplinePointBuffer.GetDimensions(points, stride);
    uint count = min(FloorSplinePointCount, points);
    if (i >= min(n, m) || count == 0u)
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    uint last = count - 1u, k = min(i & 1u, last);
    float value = FloorSplinePointBuffer[last].v[18] + FloorSplinePointBuffer[last].v[19]
                  + FloorSplinePointBuffer[min(1u, last)].v[18];
    [unroll] for (uint e = 0u; e < 12u; ++e)
        value += FloorSplinePointBuffer[k].v[e];
    value += FloorSplinePointBuffer[k].v[18] + FloorSplinePointBuffer[k].v[19];
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = a + FloorHashPush(p, v, value) * selected;
}

struct FloorActivePoint { float4 position; float4 colour; };
StructuredBuffer<FloorActivePoint> FloorActivePointBuffer : ACTIVEPOINTBUFFER;
StructuredBuffer<uint> FloorActivePointCountBuffer : ACTIVEPOINTCOUNTBUFFER;
StructuredBuffer<float> FloorBoundsBuffer : BOUNDSBUFFER;
Texture3D<uint4> FloorCellBuffer : CELLBUFFER;
uint FloorGridSize : GRIDSIZE;

[numthreads(64, 1, 1)]
void PointAffectorFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m, points, bounds;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    FloorActivePointBuffer.GetDimensions(points, stride);
    FloorBoundsBuffer.GetDimensions(bounds, stride);
    if (i >= min(n, m) || bounds < 6u)
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    float3 b0 = float3(FloorBoundsBuffer[0], FloorBoundsBuffer[1], FloorBoundsBuffer[2]);
    float3 b1 = float3(FloorBoundsBuffer[3], FloorBoundsBuffer[4], FloorBoundsBuffer[5]);
    uint size = max(FloorGridSize, 1u);
    uint3 cell = min(uint3(saturate((p.xyz - b0) / (b1 - b0)) * float(size)), uint3(size - 1u, size - 1u, size - 1u));
    uint4 candidates = FloorCellBuffer.Load(int4(cell, 0));
    uint count = min(FloorActivePointCountBuffer[0], points);
    float value = 0.0;
    uint list[4] = {candidates.x, candidates.y, candidates.z, candidates.w};
    for (uint k = 0u; k < 4u; ++k) {
        if (list[k] >= count)
            continue;
        FloorActivePoint record = FloorActivePointBuffer[list[k]];
        value += record.position.x + record.position.y + record.position.z + record.colour.w;
    }
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = a + FloorHashPush(p, v, value) * selected;
}

struct FloorCellElement { uint4 v; };
RWStructuredBuffer<FloorCellElement> RWFloorCellBuffer : RWFLOORCELLBUFFER;
groupshared float3 g_floorCandidates[256];

[numthreads(4, 4, 4)]
void CellPointsFloorCS(uint3 id : SV_DispatchThreadID, uint flat : SV_GroupIndex)
{
    uint points, stride, bounds;
    FloorActivePointBuffer.GetDimensions(points, stride);
    FloorBoundsBuffer.GetDimensions(bounds, stride);
    float3 a = float3(0, 0, 0), b = float3(0, 0, 0);
    if (bounds >= 6u) {
        a = float3(FloorBoundsBuffer[0], FloorBoundsBuffer[1], FloorBoundsBuffer[2]);
        b = float3(FloorBoundsBuffer[3], FloorBoundsBuffer[4], FloorBoundsBuffer[5]);
    }
    float3 c = a + (float3(id) * (1.0 / 64.0)) * (b - a);
    uint count = min(FloorActivePointCountBuffer[0], points);
    float sum = 0.0;
    for (uint p = flat; p < count; p += 64u)
        sum += distance(FloorActivePointBuffer[p].position.xyz, c);
    for (uint k = 0u; k < 4u; ++k)
        g_floorCandidates[flat * 4u + k] = c + sum * float(k);
    GroupMemoryBarrierWithGroupSync();
    uint lists = min(count, 64u) * 4u;
    for (uint e = 0u; e < lists; ++e)
        sum += distance(g_floorCandidates[e], c);
    uint cells, cellStride;
    RWFloorCellBuffer.GetDimensions(cells, cellStride);
    uint index = (id.z * 64u + id.y) * 64u + id.x;
    if (index < cells)
        RWFloorCellBuffer[index].v = uint4(asuint(sum), index, 0u, 0u);
}

StructuredBuffer<FloorPositionElement> FloorPreviousPositionBuffer : PREVIOUSPOSITIONLIFEBUFFER;
StructuredBuffer<uint2> FloorConstraintOffsetCountBuffer : PARTICLECONSTRAINTOFFSETCOUNTBUFFER;
StructuredBuffer<uint> FloorConstraintBuffer : PARTICLECONSTRAINTBUFFER;
StructuredBuffer<float2> FloorConstraintLengthBuffer : PARTICLECONSTRAINTLENGTHBUFFER;

[numthreads(64, 1, 1)]
void ClothFloorCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, stride, m, constraints;
    RWPositionLifeBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    FloorConstraintBuffer.GetDimensions(constraints, stride);
    if (i >= min(n, m))
        return;
    float4 x = PositionLifeBuffer[i].v;
    float3 u = x.xyz - FloorPreviousPositionBuffer[i].v.xyz;
    uint2 range = FloorConstraintOffsetCountBuffer[i];
    float3 sum = float3(0.0, 0.0, 0.0);
    for (uint k = 0u; k < range.y; ++k) {
        uint c = min(range.x + k, constraints - 1u);
        uint j = min(FloorConstraintBuffer[c], m - 1u);
        float2 restWeight = FloorConstraintLengthBuffer[c];
        sum += (PositionLifeBuffer[j].v.xyz - FloorPreviousPositionBuffer[j].v.xyz - u) * restWeight.y
               + restWeight.x;
    }
    RWPositionLifeBuffer[i].v = float4(x.xyz + sum * 1e-30, x.w);
}

// ---- the turbulence's and the shockwave's arithmetic

uint FloorHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

[numthreads(64, 1, 1)]
void TurbulenceFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    // Nine lattice cells of sixteen corners, each a pair along x.
    uint base = uint(int(floor(p.x))) + 57u * uint(int(floor(p.y))) + 113u * uint(int(floor(p.z)));
    float value = 0.0;
    [unroll] for (uint noise = 0u; noise < 9u; ++noise) {
        uint cell = base * (noise + 1u) + 231u * noise;
        [unroll] for (uint edge = 0u; edge < 8u; ++edge) {
            uint corner = cell + 57u * (edge & 1u) + 113u * ((edge >> 1) & 1u) + 231u * (edge >> 2);
            value += float(FloorHash(corner)) + float(FloorHash(corner + 1u));
        }
    }
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = a + FloorHashPush(p, v, value) * selected;
}

float FloorWaveDelay : WAVEDELAY;

[numthreads(64, 1, 1)]
void ShockwaveFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWAffectorVelocityBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    float4 p = PositionLifeBuffer[i].v;
    float4 v = VelocityTimeBuffer[i].v;
    float selected = (PropertyBuffer[i].v.x & 255u) == 0u ? 1.0 : 0.0;
    float period = FloorWaveDelay + 1.0;
    float3 x = p.xyz;
    float value = 0.0;
    [loop] for (int k = 0; k < 8; ++k) {
        float span = v.w - float(k) * TimeDelta;
        float l = length(x);
        value += cos(l / period) + p.w / span;
        x.x += value * 1e-30;
    }
    float4 a = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = a + FloorHashPush(p, v, value) * selected;
}

// ---- the drawing's floors

struct FloorHalf4Element { uint2 v; };
StructuredBuffer<FloorHalf4Element> FloorDisplacementBuffer : DISPLACEMENTBUFFER;
StructuredBuffer<FloorHalf4Element> FloorNormalBuffer : PARTICLENORMALBUFFER;
StructuredBuffer<FloorPositionElement> FloorMotionBuffer : MOTIONBUFFER;
// Thirteen 32-bit words, as the renderer's record.
struct FloorRecord { uint w[13]; };
RWStructuredBuffer<FloorRecord> RWFloorRecordBuffer : RWFLOORRECORDBUFFER;
StructuredBuffer<FloorRecord> FloorRecordBuffer : FLOORRECORDBUFFER;
struct FloorIndexElement { uint v; };
struct FloorCellRankElement { uint2 v; };
RWStructuredBuffer<FloorIndexElement> RWFloorCulledBuffer : RWFLOORCULLEDBUFFER;
StructuredBuffer<FloorIndexElement> FloorCulledBuffer : FLOORCULLEDBUFFER;
RWStructuredBuffer<FloorCellRankElement> RWFloorCellRankBuffer : RWFLOORCELLRANKBUFFER;
StructuredBuffer<FloorCellRankElement> FloorCellRankBuffer : FLOORCELLRANKBUFFER;
RWStructuredBuffer<FloorIndexElement> RWFloorCellCountBuffer : RWFLOORCELLCOUNTBUFFER;
StructuredBuffer<FloorIndexElement> FloorCellStartBuffer : FLOORCELLSTARTBUFFER;
RWStructuredBuffer<FloorIndexElement> RWFloorSortedBuffer : RWFLOORSORTEDBUFFER;
StructuredBuffer<FloorIndexElement> FloorSortedBuffer : FLOORSORTEDBUFFER;

[numthreads(64, 1, 1)]
void RecordsFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m;
    RWFloorRecordBuffer.GetDimensions(n, stride);
    PositionLifeBuffer.GetDimensions(m, stride);
    if (i >= min(n, m))
        return;
    uint material = PropertyBuffer[i].v.x;
    float4 p = PositionLifeBuffer[i].v;
    float span = VelocityTimeBuffer[i].v.w;
    uint2 d = FloorDisplacementBuffer[i].v;
    uint2 c = FloorColourBuffer[i].v;
    uint2 normalSize = FloorNormalBuffer[i].v;
    float3 motion = FloorMotionBuffer[i].v.xyz;
    FloorRecord r;
    r.w[0] = asuint(p.x) ^ d.x;
    r.w[1] = asuint(p.y) ^ d.y;
    r.w[2] = asuint(p.z);
    r.w[3] = normalSize.y;
    r.w[4] = c.x;
    r.w[5] = c.y;
    r.w[6] = normalSize.x;
    r.w[7] = asuint(p.w);
    r.w[8] = asuint(motion.x) ^ asuint(motion.z);
    r.w[9] = asuint(motion.y);
    r.w[10] = asuint(span);
    r.w[11] = material;
    r.w[12] = i;
    RWFloorRecordBuffer[i] = r;
}

[numthreads(64, 1, 1)]
void CullFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m, cells;
    RWFloorCulledBuffer.GetDimensions(n, stride);
    FloorRecordBuffer.GetDimensions(m, stride);
    RWFloorCellCountBuffer.GetDimensions(cells, stride);
    if (i >= min(n, m) || cells == 0u)
        return;
    uint keep = FloorRecordBuffer[i].w[0] ^ FloorRecordBuffer[i].w[1] ^ FloorRecordBuffer[i].w[2]
                ^ FloorRecordBuffer[i].w[3] ^ FloorRecordBuffer[i].w[6] ^ FloorRecordBuffer[i].w[7]
                ^ FloorRecordBuffer[i].w[8] ^ FloorRecordBuffer[i].w[9];
    uint cell = min(i >> 2, cells - 1u);
    uint rank;
    InterlockedAdd(RWFloorCellCountBuffer[cell].v, 1u, rank);
    RWFloorCulledBuffer[i].v = keep == 0x7FFFFFFFu ? 0u : i;
    RWFloorCellRankBuffer[i].v = uint2(cell, rank);
}

[numthreads(64, 1, 1)]
void PlaceFloorCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint j = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint n, stride, m, cells;
    RWFloorSortedBuffer.GetDimensions(n, stride);
    FloorCulledBuffer.GetDimensions(m, stride);
    FloorCellStartBuffer.GetDimensions(cells, stride);
    if (j >= min(n, m) || cells == 0u)
        return;
    uint record = FloorCulledBuffer[j].v;
    uint2 cellRank = FloorCellRankBuffer[j].v;
    uint cell = min(cellRank.x, cells - 1u);
    uint start = FloorCellStartBuffer[cell].v;
    // The cells hold four entries each here; a start past the list (none
    // is) would be taken as it stands.
    uint place = start >= n ? start : cell * 4u + (cellRank.y & 3u);
    if (place < n)
        RWFloorSortedBuffer[place].v = record;
}

float4x4 FloorViewProjection : FLOORVIEWPROJECTION;

struct FloorPointVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

FloorPointVertex PointsDrawFloorVS(uint vertexId : SV_VertexID)
{
    uint n, stride, m;
    FloorSortedBuffer.GetDimensions(n, stride);
    FloorRecordBuffer.GetDimensions(m, stride);
    uint k = min(vertexId < n ? FloorSortedBuffer[vertexId].v : 0u, max(m, 1u) - 1u);
    float3 position = float3(asfloat(FloorRecordBuffer[k].w[0]), asfloat(FloorRecordBuffer[k].w[1]),
                             asfloat(FloorRecordBuffer[k].w[2]));
    uint2 c = uint2(FloorRecordBuffer[k].w[4], FloorRecordBuffer[k].w[5]);
    FloorPointVertex o;
    o.position = mul(float4(position, 1.0), FloorViewProjection);
    o.colour = float4(f16tof32(c.x & 0xFFFFu), f16tof32(c.y & 0xFFFFu), f16tof32(c.x >> 16u), f16tof32(c.y >> 16u));
    return o;
}

float4x4 FloorView : FLOORVIEW;
float4x4 FloorProjection : FLOORPROJECTION;

FloorPointVertex SpritesDrawFloorVS(uint vertexId : SV_VertexID)
{
    uint n, stride, m;
    FloorSortedBuffer.GetDimensions(n, stride);
    FloorRecordBuffer.GetDimensions(m, stride);
    uint j = vertexId / 6u, c = vertexId % 6u;
    uint k = min(j < n ? FloorSortedBuffer[j].v : 0u, max(m, 1u) - 1u);
    float3 position = float3(asfloat(FloorRecordBuffer[k].w[0]), asfloat(FloorRecordBuffer[k].w[1]),
                             asfloat(FloorRecordBuffer[k].w[2]));
    uint sizeXY = FloorRecordBuffer[k].w[3];
    uint2 colour = uint2(FloorRecordBuffer[k].w[4], FloorRecordBuffer[k].w[5]);
    float2 corner = float2((c < 2u || c == 4u) ? -1.0 : 1.0, (c >= 4u || c == 1u) ? -1.0 : 1.0);
    float3 viewPosition = mul(float4(position, 1.0), FloorView).xyz;
    viewPosition.xy += corner * float2(f16tof32(sizeXY & 0xFFFFu), f16tof32(sizeXY >> 16u));
    FloorPointVertex o;
    o.position = mul(float4(viewPosition, 1.0), FloorProjection);
    o.colour = float4(f16tof32(colour.x & 0xFFFFu), f16tof32(colour.y & 0xFFFFu), f16tof32(colour.x >> 16u),
                      f16tof32(colour.y >> 16u));
    return o;
}

float4 PointsDrawFloorPS(FloorPointVertex i) : SV_Target0
{
    return i.colour;
}

BlendState FloorPointBlend {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState FloorPointDepth { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState FloorPointRaster { CullMode = NONE; FillMode = SOLID; };

technique11 PointsDrawFloor
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PointsDrawFloorVS()));
        SetPixelShader(CompileShader(ps_5_0, PointsDrawFloorPS()));
        SetBlendState(FloorPointBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FloorPointDepth, 0);
        SetRasterizerState(FloorPointRaster);
    }
}

technique11 SpritesDrawFloor
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, SpritesDrawFloorVS()));
        SetPixelShader(CompileShader(ps_5_0, PointsDrawFloorPS()));
        SetBlendState(FloorPointBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FloorPointDepth, 0);
        SetRasterizerState(FloorPointRaster);
    }
}

technique11 TurbulenceFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, TurbulenceFloorCS())); }
}

technique11 ShockwaveFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ShockwaveFloorCS())); }
}

technique11 RecordsFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, RecordsFloorCS())); }
}

technique11 CullFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, CullFloorCS())); }
}

technique11 PlaceFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, PlaceFloorCS())); }
}

technique11 SplineAffectorFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, SplineAffectorFloorCS())); }
}

technique11 PointAffectorFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, PointAffectorFloorCS())); }
}

technique11 CellPointsFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, CellPointsFloorCS())); }
}

technique11 ClothFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ClothFloorCS())); }
}

technique11 ShadingFloor
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, ShadingFloorCS())); }
}

technique11 UpdateFloor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, UpdateFloorCS()));
    }
}

technique11 AffectorFloor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, AffectorFloorCS()));
    }
}

technique11 Floor
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, FloorCS()));
    }
}
