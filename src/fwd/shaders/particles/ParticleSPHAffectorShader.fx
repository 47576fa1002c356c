// SPH affector: the affected particles are sorted into a uniform grid of
// n^3 cells (n a power of two; positions outside the grid wrap into it),
// then interact with their neighbours in one of three ways:
// - "SPH": a pressure and viscosity force model over the 27 cells around
//   each particle rewrites its velocity after integration. The cells' runs
//   in the index buffer follow Morton (Z) order, built by a count pyramid
//   (each level's cell is the sum of its eight children, which in Morton
//   order are the eight consecutive cells 8m .. 8m + 7 of the level below).
// - "Inter-Particle Force": a pressure-only repulsion from each particle's
//   neighbour list, added as a displacement before integration.
// - "Position-Based": density constraints iterated on the positions, the
//   velocities derived from the move.
// Every grid and list is a flat buffer: cell (x, y, z) is entry
// x + n (y + n z) on the neighbour-list path and its Morton index on the
// force-model path.

#include "ParticleAffectorCommon.fxh"

float CellSize : CELLSIZE;
float InvCellSize : INVCELLSIZE;
float Viscosity : VISCOSITY;
float SurfaceTension : SURFACETENSION;
float3 Gravity : GRAVITY;
float MaxForce : MAXFORCE;
float Dampening : DAMPENING;
float PressureScale : PRESSURESCALE;
float RestDensity : RESTDENSITY;
float AreaScale : AREASCALE;
float3 GridSize : GRIDSIZE;
uint GridWidth : GRIDWIDTH;
uint GridHeight : GRIDHEIGHT;
uint GridDepth : GRIDDEPTH;
float4x4 GridToWorldTransform : GRIDTOWORLDTRANSFORM;
float4x4 WorldToGridTransform : WORLDTOGRIDTRANSFORM;
float3 VelocityScaleVector : VELOCITYSCALEVECTOR;
float IterationStep : ITERATIONSTEP;

// Pyramid levels: the level being written starts at PyramidLevelBase and
// has PyramidLevelEdge cells per axis; the level below (count down) or
// above (count up) starts at PyramidOtherBase.
uint PyramidLevelBase : PYRAMIDLEVELBASE;
uint PyramidLevelEdge : PYRAMIDLEVELEDGE;
uint PyramidOtherBase : PYRAMIDOTHERBASE;

#define SPH_EMPTY 0xFFFFFFFFu
#define SPH_NEIGHBOURS 32u
#define SPH_CELL_READS 200u
#define SPH_CELL_SCANS 1000u

StructuredBuffer<uint> CellCountBuffer : CELLCOUNTBUFFER;
RWStructuredBuffer<uint> RWCellCountBuffer : RWCELLCOUNTBUFFER;
StructuredBuffer<uint> CellOffsetBuffer : CELLOFFSETTEXTURE;
RWStructuredBuffer<uint> RWCellOffsetBuffer : RWCELLOFFSETTEXTURE;
RWStructuredBuffer<uint> RWCellOccupyCountBuffer : RWCELLOCCUPYCOUNTBUFFER;
StructuredBuffer<uint> CellIndexBuffer : CELLINDEXBUFFER;
RWStructuredBuffer<uint> RWCellIndexBuffer : RWCELLINDEXBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
StructuredBuffer<uint> NeighbourhoodIndexBuffer : NEIGHBOURHOODINDEXBUFFER;
RWStructuredBuffer<uint> RWNeighbourhoodIndexBuffer : RWNEIGHBOURHOODINDEXBUFFER;
StructuredBuffer<float> DensityBuffer : DENSITYBUFFER;
RWStructuredBuffer<float> RWDensityBuffer : RWDENSITYBUFFER;
StructuredBuffer<float4> NewPositionLifeBuffer : NEWPOSITIONLIFEBUFFER;
RWStructuredBuffer<float4> RWNewPositionLifeBuffer : RWNEWPOSITIONLIFEBUFFER;
RWStructuredBuffer<float4> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
StructuredBuffer<float4> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;

uint SPHCellCount() { return GridWidth * GridHeight * GridDepth; }

// Element counts of the grid buffers (one function each: the shader
// compiler does not take buffers as parameters everywhere).
#define SPH_ELEMENT_COUNT(name, buffer) uint name() { uint count, stride; buffer.GetDimensions(count, stride); return count; }
SPH_ELEMENT_COUNT(SPHCellCounts, CellCountBuffer)
SPH_ELEMENT_COUNT(SPHCellCountsRW, RWCellCountBuffer)
SPH_ELEMENT_COUNT(SPHCellOffsets, CellOffsetBuffer)
SPH_ELEMENT_COUNT(SPHCellOffsetsRW, RWCellOffsetBuffer)
SPH_ELEMENT_COUNT(SPHOccupancyRW, RWCellOccupyCountBuffer)
SPH_ELEMENT_COUNT(SPHCellIndices, CellIndexBuffer)
SPH_ELEMENT_COUNT(SPHCellIndicesRW, RWCellIndexBuffer)
SPH_ELEMENT_COUNT(SPHNeighbourSlots, NeighbourhoodIndexBuffer)
SPH_ELEMENT_COUNT(SPHNeighbourSlotsRW, RWNeighbourhoodIndexBuffer)

bool SPHSlotExists(uint index)
{
    uint positions, properties, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    return index < MaxNumParticles && index < positions && index < properties;
}

// Affected emitter, alive and not frozen (bit 9 of the material word).
bool SPHParticleActive(uint index)
{
    return SPHSlotExists(index) && AffectorSelectsParticle(index) && PositionLifeBuffer[index].w > 1e-6
           && (PropertyBuffer[index].m_materialIndex & 512u) == 0u;
}

// Affected emitter with life above 0 (the neighbour-list path's test).
bool SPHParticleCounted(uint index)
{
    return SPHSlotExists(index) && AffectorSelectsParticle(index) && PositionLifeBuffer[index].w > 0.0;
}

int3 SPHCellOf(float3 position, float offset)
{
    float3 v = mul(float4(position, 1.0), WorldToGridTransform).xyz;
    int3 c = int3(floor(v * GridSize + offset));
    return c & int3(GridWidth - 1, GridHeight - 1, GridDepth - 1);
}

int3 SPHWrap(int3 c) { return c & int3(GridWidth - 1, GridHeight - 1, GridDepth - 1); }

uint SPHLinearCell(int3 c) { return uint(c.x) + GridWidth * (uint(c.y) + GridHeight * uint(c.z)); }

uint SPHSpreadBits(uint v)
{
    v &= 0x3FFu;
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

uint SPHMortonCell(int3 c) { return SPHSpreadBits(uint(c.x)) | (SPHSpreadBits(uint(c.y)) << 1) | (SPHSpreadBits(uint(c.z)) << 2); }

// ---- the force-model path: Morton-ordered runs from a count pyramid

[numthreads(64, 1, 1)]
void CountParticlesMortonCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!SPHParticleActive(index))
        return;
    float life = AffectorLifeFactor(PositionLifeBuffer[index], VelocityTimeBuffer[index]);
    if (life <= 1e-4)
        return;
    uint cell = SPHMortonCell(SPHCellOf(PositionLifeBuffer[index].xyz, 0.45));
    if (cell < SPHCellCountsRW()) {
        uint previous;
        InterlockedAdd(RWCellCountBuffer[cell], 1u, previous);
    }
}

// One cell of a pyramid level: the sum of its eight children.
[numthreads(64, 1, 1)]
void HistopyramidCountDownCS(uint3 id : SV_DispatchThreadID)
{
    uint cell = id.x;
    uint cells = PyramidLevelEdge * PyramidLevelEdge * PyramidLevelEdge;
    uint total = SPHCellCountsRW();
    if (cell >= cells || PyramidLevelBase + cell >= total || PyramidOtherBase + cell * 8u + 7u >= total)
        return;
    uint sum = 0u;
    for (uint k = 0u; k < 8u; ++k)
        sum += RWCellCountBuffer[PyramidOtherBase + cell * 8u + k];
    RWCellCountBuffer[PyramidLevelBase + cell] = sum;
}

// One cell of a level: its parent's offset plus the counts of the
// siblings before it.
[numthreads(64, 1, 1)]
void HistopyramidCountUpCS(uint3 id : SV_DispatchThreadID)
{
    // Rows of 4096 groups (the full grid of 256^3 cells takes 64 of them).
    uint cell = id.x + id.y * 4096u * 64u;
    uint cells = PyramidLevelEdge * PyramidLevelEdge * PyramidLevelEdge;
    uint total = min(SPHCellOffsetsRW(), SPHCellCounts());
    uint first = cell & ~7u;
    if (cell >= cells || PyramidLevelBase + cell >= total || PyramidOtherBase + (cell >> 3) >= total)
        return;
    uint offset = RWCellOffsetBuffer[PyramidOtherBase + (cell >> 3)];
    for (uint k = first; k < cell; ++k)
        offset += CellCountBuffer[PyramidLevelBase + k];
    RWCellOffsetBuffer[PyramidLevelBase + cell] = offset;
}

[numthreads(64, 1, 1)]
void FillCellIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!SPHParticleActive(index))
        return;
    float life = AffectorLifeFactor(PositionLifeBuffer[index], VelocityTimeBuffer[index]);
    if (life <= 1e-4)
        return;
    uint cell = SPHMortonCell(SPHCellOf(PositionLifeBuffer[index].xyz, 0.45));
    if (cell >= SPHOccupancyRW() || cell >= SPHCellOffsets())
        return;
    uint k;
    InterlockedAdd(RWCellOccupyCountBuffer[cell], 1u, k);
    uint slot = CellOffsetBuffer[cell] + k;
    if (slot < SPHCellIndicesRW())
        RWCellIndexBuffer[slot] = index;
}

[numthreads(64, 1, 1)]
void UpdateVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint thread = id.x;
    if (thread >= SPHCellIndices())
        return;
    uint p = CellIndexBuffer[thread];
    uint velocities, stride;
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    if (p == SPH_EMPTY || !SPHParticleActive(p) || p >= velocities)
        return;
    float4 vp4 = VelocityTimeBuffer[p];
    float3 xp = PositionLifeBuffer[p].xyz;
    float3 vp = vp4.xyz;
    float w = saturate(AffectorProceduralFactor(p) * AffectorLifeFactor(PositionLifeBuffer[p], vp4));
    int3 c = SPHCellOf(xp, 0.45);
    float h = CellSize;
    float3 force = 0.0;
    float3 sum = 0.0;
    float count = 0.0;
    uint cells = min(SPHCellCounts(), SPHCellOffsets());
    uint indices = SPHCellIndices();
    for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
        uint cell = SPHMortonCell(SPHWrap(c + int3(dx, dy, dz)));
        if (cell >= cells)
            continue;
        uint first = CellOffsetBuffer[cell];
        uint n = min(CellCountBuffer[cell], SPH_CELL_READS);
        for (uint k = 0u; k < n; ++k) {
            if (first + k >= indices)
                break;
            uint q = CellIndexBuffer[first + k];
            if (q == p || !SPHSlotExists(q))
                continue;
            float3 xq = PositionLifeBuffer[q].xyz;
            float3 d = xp - xq;
            float r2 = dot(d, d);
            if (r2 < h * h) {
                float r = sqrt(r2);
                // Two particles on one spot push in no direction.
                if (r > 0.0)
                    force += (d / r) * (h - r) * PressureScale;
                force -= (vp - VelocityTimeBuffer[q].xyz) * Viscosity * (h - r);
                sum += xq;
                count += 1.0;
            }
        }
    }
    float3 toCentre = sum / (count + 1e-4) - xp;
    if (count > 0.0 && dot(toCentre, toCentre) > 0.0)
        force += normalize(toCentre) * SurfaceTension * saturate(count * 200.0);
    float magnitude = length(force);
    if (magnitude > MaxForce)
        force *= MaxForce / magnitude;
    float3 v = vp * (1.0 - Dampening) + (force + Gravity) * TimeDelta;
    float3 target = v * VelocityScaleVector;
    RWVelocityTimeBuffer[p] = float4(vp + w * (target - vp), vp4.w);
}

// ---- the neighbour-list path

[numthreads(64, 1, 1)]
void CountParticlesInCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!SPHParticleCounted(index))
        return;
    uint cell = SPHLinearCell(SPHCellOf(PositionLifeBuffer[index].xyz, 0.0));
    if (cell < SPHOccupancyRW()) {
        uint previous;
        InterlockedAdd(RWCellOccupyCountBuffer[cell], 1u, previous);
    }
}

[numthreads(4, 4, 4)]
void GenerateCellOffsetsCountsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= GridWidth || id.y >= GridHeight || id.z >= GridDepth)
        return;
    uint cell = SPHLinearCell(int3(id));
    if (cell >= SPHOccupancyRW() || cell >= SPHCellCountsRW()
        || cell >= SPHCellOffsetsRW())
        return;
    uint count = RWCellOccupyCountBuffer[cell];
    uint offset;
    InterlockedAdd(RWCounterBuffer[0], count, offset);
    RWCellCountBuffer[cell] = count;
    RWCellOffsetBuffer[cell] = offset;
}

[numthreads(64, 1, 1)]
void AssignParticlesToCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!SPHParticleCounted(index))
        return;
    uint cell = SPHLinearCell(SPHCellOf(PositionLifeBuffer[index].xyz, 0.0));
    if (cell >= SPHOccupancyRW() || cell >= SPHCellOffsets())
        return;
    uint k;
    InterlockedAdd(RWCellOccupyCountBuffer[cell], 1u, k);
    uint slot = CellOffsetBuffer[cell] + k;
    if (slot < SPHCellIndicesRW())
        RWCellIndexBuffer[slot] = index;
}

// The o-th cell offset of the neighbour search, in its fixed order:
// (0,0,0), the six faces, the twelve edges, the eight corners. Each offset
// is a base-3 code (x + 1) + 3 (y + 1) + 9 (z + 1) of 5 bits, six a word.
int3 SPHSearchOffset(uint o)
{
    uint word = o / 6u;
    uint packed = word == 0u ? 0x905398dU : word == 1u ? 0x1eb49476U : word == 2u ? 0x333deb1U : word == 3u ? 0x24830819U : 0x6b14U;
    uint code = (packed >> ((o - word * 6u) * 5u)) & 31u;
    return int3(int(code % 3u), int((code / 3u) % 3u), int(code / 9u)) - int3(1, 1, 1);
}

[numthreads(64, 1, 1)]
void CollectNearestNeighbours2CS(uint3 id : SV_DispatchThreadID)
{
    uint indices = SPHCellIndices();
    if (id.x >= indices)
        return;
    uint p = CellIndexBuffer[id.x];
    if (p == SPH_EMPTY || !SPHParticleCounted(p))
        return;
    uint listBase = p * SPH_NEIGHBOURS;
    if (listBase + SPH_NEIGHBOURS > SPHNeighbourSlotsRW())
        return;
    float3 xp = PositionLifeBuffer[p].xyz;
    int3 c = SPHCellOf(xp, 0.0);
    float h = CellSize;
    uint cells = min(SPHCellCounts(), SPHCellOffsets());
    uint found = 0u;
    for (uint s = 0u; s < 4u && found < SPH_NEIGHBOURS; ++s) {
        float inner = float(s) * h * 0.25;
        float outer = float(s + 1u) * h * 0.25;
        for (uint o = 0u; o < 27u && found < SPH_NEIGHBOURS; ++o) {
            uint cell = SPHLinearCell(SPHWrap(c + SPHSearchOffset(o)));
            if (cell >= cells)
                continue;
            uint first = CellOffsetBuffer[cell];
            uint n = min(CellCountBuffer[cell], SPH_CELL_SCANS);
            for (uint k = 0u; k < n && found < SPH_NEIGHBOURS; ++k) {
                if (first + k >= indices)
                    break;
                uint q = CellIndexBuffer[first + k];
                if (q == p || !SPHSlotExists(q))
                    continue;
                float3 d = (PositionLifeBuffer[q].xyz - xp) * AreaScale;
                float r2 = dot(d, d);
                if (r2 > inner * inner && r2 < outer * outer) {
                    RWNeighbourhoodIndexBuffer[listBase + found] = q;
                    ++found;
                }
            }
        }
    }
}

float SPHKernel(float3 xi, float3 xj)
{
    float3 d = (xi - xj) * AreaScale;
    float h2 = CellSize * CellSize;
    float t = max(h2 - dot(d, d), 0.0) / h2;
    return t * t;
}

bool SPHNeighbourValid(uint i, uint j) { return j != SPH_EMPTY && j != i && SPHSlotExists(j); }

[numthreads(64, 1, 1)]
void CalculateInterParticleForcesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!AffectorSlotInRange(i) || !AffectorSelectsParticle(i) || (PropertyBuffer[i].m_materialIndex & 512u) != 0u)
        return;
    float4 positionLife = PositionLifeBuffer[i];
    float lifespan = VelocityTimeBuffer[i].w;
    float age = 1.0 - saturate(lifespan != 0.0 ? positionLife.w / lifespan : 0.0);
    if (positionLife.w <= 0.0 || age >= 0.99)
        return;
    if ((i + 1u) * SPH_NEIGHBOURS > SPHNeighbourSlots())
        return;
    float h = CellSize;
    float3 sum = 0.0;
    uint count = 0u;
    for (uint k = 0u; k < SPH_NEIGHBOURS; ++k) {
        uint j = NeighbourhoodIndexBuffer[i * SPH_NEIGHBOURS + k];
        if (!SPHNeighbourValid(i, j))
            continue;
        float3 xj = PositionLifeBuffer[j].xyz;
        float W = SPHKernel(positionLife.xyz, xj);
        float r = length(xj - positionLife.xyz);
        if (r > 0.0005 && r < h) {
            sum += ((xj - positionLife.xyz) / r) * W * (-0.1 / RestDensity);
            count += 1u;
        }
    }
    if (count > 0u)
        RWAffectorVelocityBuffer[i] = RWAffectorVelocityBuffer[i] + float4(sum * PressureScale, 0.0);
}

[numthreads(64, 1, 1)]
void CalculatePositionBasedFluidDensityCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint densities, stride;
    RWDensityBuffer.GetDimensions(densities, stride);
    if (!SPHSlotExists(i) || i >= densities)
        return;
    float density = 0.0;
    if ((i + 1u) * SPH_NEIGHBOURS <= SPHNeighbourSlots()) {
        float3 xi = PositionLifeBuffer[i].xyz;
        for (uint k = 0u; k < SPH_NEIGHBOURS; ++k) {
            uint j = NeighbourhoodIndexBuffer[i * SPH_NEIGHBOURS + k];
            if (SPHNeighbourValid(i, j))
                density += SPHKernel(xi, PositionLifeBuffer[j].xyz);
        }
    }
    RWDensityBuffer[i] = density;
}

[numthreads(64, 1, 1)]
void ApplyPositionBasedFluidIterationCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint news, densities, stride;
    RWNewPositionLifeBuffer.GetDimensions(news, stride);
    DensityBuffer.GetDimensions(densities, stride);
    if (!SPHSlotExists(i) || i >= news || i >= densities)
        return;
    float4 xi = PositionLifeBuffer[i];
    float density = DensityBuffer[i];
    float3 delta = 0.0;
    if (density > 0.0 && (i + 1u) * SPH_NEIGHBOURS <= SPHNeighbourSlots()) {
        float pushI = max(density - RestDensity, 0.0);
        float pullI = max(RestDensity - density, 0.0);
        float k = 0.1 / RestDensity;
        float3 push = 0.0, pull = 0.0;
        uint n = 0u;
        for (uint s = 0u; s < SPH_NEIGHBOURS; ++s) {
            uint j = NeighbourhoodIndexBuffer[i * SPH_NEIGHBOURS + s];
            if (!SPHNeighbourValid(i, j) || j >= densities)
                continue;
            float3 d = PositionLifeBuffer[j].xyz - xi.xyz;
            float dj = DensityBuffer[j];
            push += -d * (pushI + max(dj - RestDensity, 0.0)) * k;
            pull += d * (pullI + max(RestDensity - dj, 0.0)) * k;
            ++n;
        }
        if (n > 0u)
            delta = IterationStep * (push + SurfaceTension * pull);
    }
    RWNewPositionLifeBuffer[i] = float4(xi.xyz + delta * VelocityScaleVector, xi.w);
}

[numthreads(64, 1, 1)]
void UpdatePositionBasedFluidVelocityCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint positions, velocities, news, previous, stride;
    RWPositionLifeBuffer.GetDimensions(positions, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    NewPositionLifeBuffer.GetDimensions(news, stride);
    PreviousPositionLifeBuffer.GetDimensions(previous, stride);
    uint properties;
    PropertyBuffer.GetDimensions(properties, stride);
    if (i >= MaxNumParticles || i >= positions || i >= velocities || i >= news || i >= previous || i >= properties)
        return;
    float4 position = RWPositionLifeBuffer[i];
    if (!AffectorSelectsParticle(i) || position.w <= 1e-6 || (PropertyBuffer[i].m_materialIndex & 512u) != 0u)
        return;
    float3 next = NewPositionLifeBuffer[i].xyz;
    float3 delta = next - PreviousPositionLifeBuffer[i].xyz;
    bool alone = (i + 1u) * SPH_NEIGHBOURS > SPHNeighbourSlots()
                 || NeighbourhoodIndexBuffer[i * SPH_NEIGHBOURS] == SPH_EMPTY;
    if (alone)
        delta *= 0.9;
    float4 velocity = RWVelocityTimeBuffer[i];
    if (TimeDelta > 0.0)
        velocity.xyz = delta * saturate(1.0 - Dampening) / TimeDelta;
    RWVelocityTimeBuffer[i] = velocity;
    RWPositionLifeBuffer[i] = float4(next, position.w);
}

technique11 CountParticlesMorton { pass p0 { SetComputeShader(CompileShader(cs_5_0, CountParticlesMortonCS())); } }
technique11 HistopyramidCountDown { pass p0 { SetComputeShader(CompileShader(cs_5_0, HistopyramidCountDownCS())); } }
technique11 HistopyramidCountUp { pass p0 { SetComputeShader(CompileShader(cs_5_0, HistopyramidCountUpCS())); } }
technique11 FillCellIndices { pass p0 { SetComputeShader(CompileShader(cs_5_0, FillCellIndicesCS())); } }
technique11 UpdateVelocities { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateVelocitiesCS())); } }
technique11 CountParticlesInCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, CountParticlesInCellsCS())); } }
technique11 GenerateCellOffsetsCounts { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellOffsetsCountsCS())); } }
technique11 AssignParticlesToCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, AssignParticlesToCellsCS())); } }
technique11 CollectNearestNeighbours2 { pass p0 { SetComputeShader(CompileShader(cs_5_0, CollectNearestNeighbours2CS())); } }
technique11 CalculateInterParticleForces { pass p0 { SetComputeShader(CompileShader(cs_5_0, CalculateInterParticleForcesCS())); } }
technique11 CalculatePositionBasedFluidDensity { pass p0 { SetComputeShader(CompileShader(cs_5_0, CalculatePositionBasedFluidDensityCS())); } }
technique11 ApplyPositionBasedFluidIteration { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyPositionBasedFluidIterationCS())); } }
technique11 UpdatePositionBasedFluidVelocity { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdatePositionBasedFluidVelocityCS())); } }
