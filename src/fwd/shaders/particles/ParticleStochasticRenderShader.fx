// The stochastic cell renderer: a cloud of tiny particles of its own that
// lives in a fixed grid of cells spanning the unit cube [0, 1)^3 (World
// maps it into the scene). A particle is one 32-bit word: its position in
// its cell in 1/256 of a cell per axis (bits 0-23) and its life (24-31).
// Its cell is implicit in the slot range the cell owns in the particle data
// buffer (offset and capacity in CellOffsetCountTexture).
//
// One step: AllocateCells gives every cell its slot range, lists the
// active cells into depth buckets and the cells that want births;
// GenerateCellShadows sums the filled weight above every cell; the depth
// bucket kernels sort the active cells far to near; UpdateParticleCells
// moves the particles of every active cell through the velocity field into
// the new ranges and shades the cell's 8 x 8 tile; SpawnParticles (or
// SpawnParticlesFromParticles) adds the births. RenderTiles draws every
// active cell as four view-aligned slices carrying its tile.
//
// OpenGL neither drops out-of-range writes nor reads 0 past a buffer's end:
// every index taken from a buffer or a position is bounded here, and the
// previous step's state is only read when there is one (HasPreviousState).

#define STOCHASTIC_READ(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define STOCHASTIC_WRITE(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldViewInverse : WORLDVIEWINVERSE;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE = float2(1, 1);
float2 InvViewportSize : INVVIEWPORTSIZE = float2(1, 1);
float CurrentTime : CURRENTTIME = 0;
float2 CameraBackProjectProperties : CAMERABACKPROJECT;
uint HasDepthBuffer : HASDEPTHBUFFER = 0;
float VolumetricFalloff : VOLUMETRICFALLOFF = 0;
float VolumetricBrightness : VOLUMETRICBRIGHTNESS = 0;
float VolumetricAlpha : VOLUMETRICALPHA = 0;

float TimeDelta : TIMEDELTA = 0;
float DepthSortScale : DEPTHSORTSCALE = 1;
uint DepthSortNumBuckets : DEPTHSORTNUMBUCKETS = 262144;
uint ReverseZDirection : REVERSEZDIRECTION = 0;
float AlphaScale : ALPHASCALE = 1;
float ShadowAmount : SHADOWAMOUNT = 1;
float FalseColourBlend : FALSECOLOURBLEND = 0;
float VerticalAlphaFalloff : VERTICALALPHAFALLOFF = 0;
uint MaxNumParticles : MAXNUMPARTICLES = 0;
uint NumParticlesTotal : NUMPARTICLESTOTAL = 62914560;
uint MaxActiveCells : MAXACTIVECELLS = 1048576;
uint MaxSpawnCells : MAXSPAWNCELLS = 0;
uint SpawnRandomSeed : SPAWNRANDOMSEED = 0;
uint ParticleDecay : PARTICLEDECAY = 0;
uint NumRenderTilesX : NUMRENDERTILESX = 1024;
float2 InvNumRenderTiles : INVNUMRENDERTILES = float2(1.0 / 1024.0, 1.0 / 1024.0);
float3 UnitToCellScale : UNITTOCELLSCALE = float3(128, 128, 128);
float3 CellToUnitScale : CELLTOUNITSCALE = float3(1.0 / 128.0, 1.0 / 128.0, 1.0 / 128.0);
float3 UnitToFixedScale : UNITTOFIXEDSCALE = float3(32768, 32768, 32768);
float3 FixedToUnitScale : FIXEDTOUNITSCALE = float3(1.0 / 32768.0, 1.0 / 32768.0, 1.0 / 32768.0);
float3 VoxelToUnitScale : VOXELTOUNITSCALE = float3(1.0 / 512.0, 1.0 / 512.0, 1.0 / 512.0);
float VelocityToParticleSpawnScale : VELOCITYTOPARTICLESPAWNSCALE = 0;
float4 VelocityValueScale : VELOCITYVALUESCALE = float4(1, 1, 1, 0);
uint3 GridDimensions : GRIDDIMENSIONS = uint3(128, 128, 128);
uint HasPreviousState : HASPREVIOUSSTATE = 0;
uint HasSourceField : HASSOURCEFIELD = 0;
uint HasVelocityField : HASVELOCITYFIELD = 0;
uint CellsPerGroup : CELLSPERGROUP = 32;

STOCHASTIC_READ(float4, StochasticPositionElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
STOCHASTIC_READ(uint, StochasticParticleElement, ParticleDataBuffer, PARTICLEDATABUFFER)
STOCHASTIC_WRITE(uint, StochasticParticleWriteElement, RWParticleDataBuffer, RWPARTICLEDATABUFFER)
STOCHASTIC_READ(uint2, StochasticActiveCellElement, ActiveCellBuffer, ACTIVECELLBUFFER)
STOCHASTIC_WRITE(uint2, StochasticActiveCellWriteElement, RWActiveCellBuffer, RWACTIVECELLBUFFER)
STOCHASTIC_READ(uint, StochasticSpawnCellElement, SpawnCellBuffer, SPAWNCELLBUFFER)
STOCHASTIC_WRITE(uint, StochasticSpawnCellWriteElement, RWSpawnCellBuffer, RWSPAWNCELLBUFFER)
STOCHASTIC_READ(uint, StochasticBucketElement, DepthBucketBuffer, DEPTHBUCKETBUFFER)
STOCHASTIC_WRITE(uint, StochasticBucketWriteElement, RWDepthBucketBuffer, RWDEPTHBUCKETBUFFER)
STOCHASTIC_WRITE(uint, StochasticBucketCountElement, RWDepthBucketCountBuffer, RWDEPTHBUCKETCOUNTBUFFER)
STOCHASTIC_WRITE(uint, StochasticBucketCount2Element, RWDepthBucketCount2Buffer, RWDEPTHBUCKETCOUNT2BUFFER)
STOCHASTIC_WRITE(uint, StochasticCounterWriteElement, RWCounterBuffer, RWCOUNTERBUFFER)
STOCHASTIC_READ(uint, StochasticCounterElement, CounterBuffer, COUNTERBUFFER)
STOCHASTIC_WRITE(uint, StochasticDrawCountElement, RWDrawCountBuffer, RWDRAWCOUNTBUFFER)

Texture3D<uint2> CellOffsetCountTexture : CELLOFFSETCOUNTTEXTURE;
Texture3D<uint2> NewCellOffsetCountTexture : NEWCELLOFFSETCOUNTTEXTURE;
Texture3D<uint> CellCountTexture : CELLCOUNTTEXTURE;
Texture3D<float> CellFilledWeightTexture : CELLFILLEDWEIGHTTEXTURE;
Texture3D<float> CellShadowTexture : CELLSHADOWTEXTURE;
Texture3D<float4> VelocityFieldTexture : VELOCITYFIELDTEXTURE;
Texture3D<float4> SourceFieldTexture : SOURCEFIELDTEXTURE;
RWTexture3D<uint2> RWCellOffsetCountTexture : RWCELLOFFSETCOUNTTEXTURE;
RWTexture3D<uint> RWCellCountTexture : RWCELLCOUNTTEXTURE;
RWTexture3D<float> RWCellFilledWeightTexture : RWCELLFILLEDWEIGHTTEXTURE;
RWTexture3D<float> RWCellShadowTexture : RWCELLSHADOWTEXTURE;
RWTexture3D<float4> RWVelocityFieldTexture : RWVELOCITYFIELDTEXTURE;
Texture3D<float4> VolumetricBufferTexture : VOLUMETRICBUFFERTEXTURE;
RWTexture3D<float4> RWVolumetricBufferTexture : RWVOLUMETRICBUFFERTEXTURE;
Texture2D<float4> TileRenderTexture : TILERENDERTEXTURE;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
RWTexture2D<float4> RWTileRenderTexture : RWTILERENDERTEXTURE;

SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

BlendState LinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState TestDepthState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
RasterizerState DefaultRasterState { CullMode = NONE; };

// ---- shared helpers

uint StochasticHash(uint h)
{
    h = h ^ (h << 13);
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}

float StochasticLatticeValue(float q) { return frac(sin(q) * 43758.5469); }

// Value noise: trilinear blend of hashed lattice values with smooth weights.
float StochasticValueNoise(float3 p)
{
    float3 i = floor(p);
    float3 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    float q = i.x + 57.0 * i.y + 113.0 * i.z;
    float a = lerp(StochasticLatticeValue(q), StochasticLatticeValue(q + 1.0), f.x);
    float b = lerp(StochasticLatticeValue(q + 57.0), StochasticLatticeValue(q + 58.0), f.x);
    float c = lerp(StochasticLatticeValue(q + 113.0), StochasticLatticeValue(q + 114.0), f.x);
    float d = lerp(StochasticLatticeValue(q + 170.0), StochasticLatticeValue(q + 171.0), f.x);
    return lerp(lerp(a, b, f.y), lerp(c, d, f.y), f.z);
}

uint StochasticPackCell(uint3 c) { return c.x | (c.y << 8) | (c.z << 16); }
uint3 StochasticUnpackCell(uint p) { return uint3(p & 255u, (p >> 8) & 255u, (p >> 16) & 255u); }
bool StochasticInGrid(int3 c) { return all(c >= 0) && all(uint3(c) < GridDimensions); }

uint StochasticParticleWords()
{
    uint n, stride;
    RWParticleDataBuffer.GetDimensions(n, stride);
    return min(n, NumParticlesTotal);
}

uint StochasticPreviousWords()
{
    uint n, stride;
    ParticleDataBuffer.GetDimensions(n, stride);
    return n;
}

// The previous step's (capacity-bounded count, offset) of a cell; none
// without a previous state or outside the grid.
uint2 StochasticPreviousCell(int3 c)
{
    if (HasPreviousState == 0u || !StochasticInGrid(c))
        return uint2(0, 0);
    uint2 oc = CellOffsetCountTexture.Load(int4(c, 0));
    uint n = min(CellCountTexture.Load(int4(c, 0)), oc.y);
    uint words = StochasticPreviousWords();
    n = oc.x < words ? min(n, words - oc.x) : 0u;
    return uint2(n, oc.x);
}

uint StochasticPreviousCount(int3 c)
{
    if (HasPreviousState == 0u || !StochasticInGrid(c))
        return 0u;
    return CellCountTexture.Load(int4(c, 0));
}

float StochasticSourceDensity(float3 unit)
{
    if (HasSourceField == 0u)
        return 0.0;
    return SourceFieldTexture.SampleLevel(LinearClampSampler, unit, 0).w;
}

float3 StochasticVelocity(float3 unit)
{
    if (HasVelocityField == 0u)
        return float3(0, 0, 0);
    return VelocityFieldTexture.SampleLevel(LinearClampSampler, unit, 0).xyz;
}

uint StochasticCounter(uint i)
{
    uint n, stride;
    CounterBuffer.GetDimensions(n, stride);
    return i < n ? CounterBuffer[i].v : 0u;
}

uint StochasticActiveCount()
{
    uint n, stride;
    ActiveCellBuffer.GetDimensions(n, stride);
    return min(min(StochasticCounter(1u), MaxActiveCells), n);
}

// ---- allocation

[numthreads(4, 4, 4)]
void AllocateCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= GridDimensions))
        return;
    int3 c = int3(id);
    uint n = StochasticPreviousCell(c).x;
    uint births = uint(saturate(StochasticSourceDensity(float3(id) * CellToUnitScale)) * VelocityToParticleSpawnScale);
    uint m = 0u;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                m = max(m, StochasticPreviousCount(c + int3(x, y, z)));
    uint reserve = max(m / 3u + m / 4u, n);
    uint extra = births > n ? births - n : 0u;
    uint total = reserve + extra;
    uint offset = 0u;
    // No slot range may reach past the particle data buffer.
    if (total > 0u) {
        InterlockedAdd(RWCounterBuffer[0].v, total, offset);
        // The data buffer is not bound here: its size comes as a constant.
        uint words = NumParticlesTotal;
        total = offset < words ? min(total, words - offset) : 0u;
        if (total == 0u)
            offset = 0u;
    }
    n = min(n, total);
    extra = min(extra, total);
    if (n > 0u) {
        uint k = 0u;
        InterlockedAdd(RWCounterBuffer[1].v, 1u, k);
        uint entries, stride;
        RWActiveCellBuffer.GetDimensions(entries, stride);
        // Only as many cells as the tile atlas holds are listed.
        if (k < min(MaxActiveCells, entries)) {
            float z = mul(float4(float3(id) * CellToUnitScale, 1.0), WorldView).z;
            uint depth = uint(clamp(z * DepthSortScale, 0.0, float(DepthSortNumBuckets - 1u)));
            uint bucket = (DepthSortNumBuckets - 1u) - min(depth, DepthSortNumBuckets - 1u);
            uint previous = 0u;
            InterlockedExchange(RWDepthBucketBuffer[bucket].v, k, previous);
            RWActiveCellBuffer[k].v = uint2(StochasticPackCell(id), previous);
            InterlockedAdd(RWCounterBuffer[2].v, n);
        }
    }
    if (extra > 0u) {
        uint j = 0u;
        InterlockedAdd(RWCounterBuffer[3].v, 1u, j);
        uint spawns, stride;
        RWSpawnCellBuffer.GetDimensions(spawns, stride);
        if (j < spawns)
            RWSpawnCellBuffer[j].v = StochasticPackCell(id) | (min(extra, 255u) << 24);
    }
    RWCellOffsetCountTexture[id] = uint2(offset, total);
    RWCellFilledWeightTexture[id] = min(float(n) * 0.0005, 1.0);
}

// The counters as the listing kernels honoured them: active and spawn cells
// at most what their lists hold. The tile draw takes its count from the
// first word of RWDrawCountBuffer.
[numthreads(1, 1, 1)]
void ClampCountersCS()
{
    RWCounterBuffer[1].v = min(RWCounterBuffer[1].v, MaxActiveCells);
    RWCounterBuffer[3].v = min(RWCounterBuffer[3].v, MaxSpawnCells);
    RWDrawCountBuffer[0].v = RWCounterBuffer[1].v;
}

[numthreads(8, 8, 1)]
void GenerateCellShadowsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= GridDimensions.x || id.y >= GridDimensions.z)
        return;
    float s = 0.0;
    for (int y = int(GridDimensions.y) - 1; y >= 0; --y) {
        uint3 c = uint3(id.x, uint(y), id.y);
        RWCellShadowTexture[c] = s;
        s += 0.1 * min(CellFilledWeightTexture.Load(int4(c, 0)), 1.0);
    }
}

// ---- depth bucket sort

uint StochasticChainNext(uint k)
{
    uint n, stride;
    ActiveCellBuffer.GetDimensions(n, stride);
    return k < min(n, MaxActiveCells) ? ActiveCellBuffer[k].v.y : 0xFFFFFFFFu;
}

uint StochasticBucketHead(uint bucket)
{
    uint n, stride;
    DepthBucketBuffer.GetDimensions(n, stride);
    return bucket < n ? DepthBucketBuffer[bucket].v : 0xFFFFFFFFu;
}

groupshared uint g_stochasticGroupTotal;

[numthreads(256, 1, 1)]
void DepthBucketCountEntriesCS(uint3 id : SV_DispatchThreadID, uint3 thread : SV_GroupThreadID,
                               uint3 group : SV_GroupID)
{
    if (thread.x == 0u)
        g_stochasticGroupTotal = 0u;
    GroupMemoryBarrierWithGroupSync();
    uint count = 0u;
    uint limit = StochasticActiveCount();
    for (uint k = StochasticBucketHead(id.x); k != 0xFFFFFFFFu && count < limit; k = StochasticChainNext(k))
        ++count;
    RWDepthBucketCountBuffer[id.x].v = count;
    InterlockedAdd(g_stochasticGroupTotal, count);
    GroupMemoryBarrierWithGroupSync();
    if (thread.x == 0u)
        RWDepthBucketCount2Buffer[group.x].v = g_stochasticGroupTotal;
}

[numthreads(64, 1, 1)]
void DepthBucketCountEntries2CS(uint3 thread : SV_GroupThreadID)
{
    if (thread.x != 0u)
        return;
    uint sum = 0u;
    for (uint i = 0u; i < DepthSortNumBuckets / 256u; ++i) {
        uint v = RWDepthBucketCount2Buffer[i].v;
        RWDepthBucketCount2Buffer[i].v = sum;
        sum += v;
    }
}

[numthreads(256, 1, 1)]
void DepthBucketSortOffsetsCS(uint3 thread : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    if (thread.x != 0u)
        return;
    uint sum = RWDepthBucketCount2Buffer[group.x].v;
    for (uint i = 0u; i < 256u; ++i) {
        uint b = group.x * 256u + i;
        uint v = RWDepthBucketCountBuffer[b].v;
        RWDepthBucketCountBuffer[b].v = sum;
        sum += v;
    }
}

[numthreads(256, 1, 1)]
void DepthBucketSortEntriesCS(uint3 id : SV_DispatchThreadID)
{
    uint offset = RWDepthBucketCountBuffer[id.x].v;
    uint limit = StochasticActiveCount();
    uint sorted, stride;
    RWActiveCellBuffer.GetDimensions(sorted, stride);
    uint i = 0u;
    for (uint k = StochasticBucketHead(id.x); k != 0xFFFFFFFFu && i < limit; k = StochasticChainNext(k)) {
        if (offset + i < sorted)
            RWActiveCellBuffer[offset + i].v = uint2(ActiveCellBuffer[k].v.x, k);
        ++i;
    }
}

// ---- update and tile shading

groupshared uint g_stochasticVoxelMax[64];
groupshared uint g_stochasticColumnSum[16];

uint StochasticVoxelOf(uint word)
{
    return ((word >> 6) & 3u) + 4u * ((word >> 14) & 3u) + 16u * ((word >> 22) & 3u);
}

// Moves one particle of cell c into the new state; false when it is lost.
void StochasticMoveParticle(uint3 c, uint word)
{
    uint life = word >> 24;
    if (life < ParticleDecay)
        return;
    float3 fixedPosition = float3(c * 256u + uint3(word & 255u, (word >> 8) & 255u, (word >> 16) & 255u));
    float3 unit = fixedPosition * FixedToUnitScale;
    float3 world = mul(float4(unit, 1.0), World).xyz;
    world += StochasticVelocity(unit) * TimeDelta;
    float3 moved = mul(float4(world, 1.0), WorldInverse).xyz * UnitToFixedScale;
    if (any(!(moved < float3(GridDimensions * 256u))))
        return;
    uint3 f = uint3(max(moved, 0.0));
    uint3 cell = min(f >> 8, GridDimensions - 1u);
    uint2 range = NewCellOffsetCountTexture.Load(int4(cell, 0));
    uint slot = 0u;
    InterlockedAdd(RWCellCountTexture[cell], 1u, slot);
    uint words = StochasticParticleWords();
    if (slot < range.y && range.x + slot < words)
        RWParticleDataBuffer[range.x + slot].v =
                ((life - ParticleDecay) << 24) | ((f.z & 255u) << 16) | ((f.y & 255u) << 8) | (f.x & 255u);
}

void StochasticUpdateCell(uint g, uint t)
{
    uint2 entry = ActiveCellBuffer[g].v;
    uint3 c = StochasticUnpackCell(entry.x);
    uint2 tile = uint2(g & (NumRenderTilesX - 1u), g / NumRenderTilesX);
    if (t < 64u)
        g_stochasticVoxelMax[t] = 0u;
    if (t < 16u)
        g_stochasticColumnSum[t] = 0u;
    GroupMemoryBarrierWithGroupSync();

    uint2 cell = StochasticPreviousCell(int3(c));
    for (uint i = t; i < cell.x; i += 64u) {
        uint word = ParticleDataBuffer[cell.y + i].v;
        InterlockedMax(g_stochasticVoxelMax[StochasticVoxelOf(word)], word >> 24);
        StochasticMoveParticle(c, word);
    }
    GroupMemoryBarrierWithGroupSync();
    uint2 above = StochasticPreviousCell(int3(c) + int3(0, 1, 0));
    for (uint j = t; j < above.x; j += 64u) {
        uint word = ParticleDataBuffer[above.y + j].v;
        InterlockedAdd(g_stochasticColumnSum[((word >> 6) & 3u) + 4u * ((word >> 22) & 3u)], word >> 24);
    }
    GroupMemoryBarrierWithGroupSync();

    uint a = t & 3u, b = (t >> 2) & 3u, s = t >> 4;
    uint axis = ReverseZDirection >> 1;
    uint3 voxel = axis == 0u ? uint3(s, b, a) : (axis == 1u ? uint3(a, s, b) : uint3(a, b, s));
    float local = float(g_stochasticColumnSum[voxel.x + 4u * voxel.z]);
    for (uint y = voxel.y + 1u; y < 4u; ++y)
        local += float(g_stochasticVoxelMax[voxel.x + 4u * y + 16u * voxel.z]);
    float localShadow = min(local * 0.0005, 1.0);
    float3 shadowAt = (float3((c + uint3(0, 1, 0)) * 4u + voxel)) * VoxelToUnitScale;
    float cellShadow = 50.0 * CellShadowTexture.SampleLevel(LinearClampSampler, shadowAt, 0);
    float shadow = max(cellShadow, localShadow);
    float light = exp2(-2.0 * shadow * ShadowAmount);
    float alpha = saturate(float(g_stochasticVoxelMax[voxel.x + 4u * voxel.y + 16u * voxel.z]) * AlphaScale *
                           0.00078125);
    float3 u = float3(c * 4u + voxel) * VoxelToUnitScale;
    float3 positionColour = u / max(max(max(u.x, u.y), u.z), 1e-6);
    float3 colour = 1.2 * light + FalseColourBlend * (positionColour - 1.2 * light);
    float A = alpha * exp2(-(1.0 - u.y) * VerticalAlphaFalloff);
    uint2 texel = 8u * tile + uint2(a + 4u * (s & 1u), b + 4u * (s >> 1));
    uint tw, th;
    RWTileRenderTexture.GetDimensions(tw, th);
    if (texel.x < tw && texel.y < th)
        RWTileRenderTexture[texel] = float4(colour * A, A);
}

[numthreads(64, 1, 1)]
void UpdateParticleCellsCS(uint3 thread : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint count = StochasticActiveCount();
    for (uint j = 0u; j < CellsPerGroup; ++j) {
        uint g = group.x * CellsPerGroup + j;
        if (g >= count)
            return;
        StochasticUpdateCell(g, thread.x);
        GroupMemoryBarrierWithGroupSync();
    }
}

// ---- births

groupshared uint g_stochasticBirths;

[numthreads(64, 1, 1)]
void SpawnParticlesCS(uint3 thread : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint spawns, stride;
    SpawnCellBuffer.GetDimensions(spawns, stride);
    uint count = min(StochasticCounter(3u), spawns);
    uint words = StochasticParticleWords();
    for (uint j = 0u; j < CellsPerGroup; ++j) {
        uint e = group.x * CellsPerGroup + j;
        if (e >= count)
            return;
        uint entry = SpawnCellBuffer[e].v;
        uint3 c = min(StochasticUnpackCell(entry), GridDimensions - 1u);
        uint wanted = entry >> 24;
        uint arrived = RWCellCountTexture[c];
        uint2 range = NewCellOffsetCountTexture.Load(int4(c, 0));
        if (thread.x == 0u)
            g_stochasticBirths = 0u;
        GroupMemoryBarrierWithGroupSync();
        uint k = arrived < range.y ? min(range.y - arrived, wanted) : 0u;
        for (uint i = thread.x; i < k; i += 64u) {
            uint h = StochasticHash(range.x + i + SpawnRandomSeed);
            float3 unit = float3(c * 256u + uint3(h & 255u, (h >> 8) & 255u, (h >> 16) & 255u)) * FixedToUnitScale;
            float density = max(StochasticSourceDensity(unit), 0.0);
            float N = 0.5 * StochasticValueNoise(15.1 * unit) + 0.25 * StochasticValueNoise(30.2 * unit) +
                      0.125 * StochasticValueNoise(60.4 * unit) + 0.0625 * StochasticValueNoise(120.8 * unit);
            if (density * density - abs(N) > 0.0) {
                uint b = 0u;
                InterlockedAdd(g_stochasticBirths, 1u, b);
                if (range.x + arrived + b < words)
                    RWParticleDataBuffer[range.x + arrived + b].v = (h & 0xFFFFFFu) | 0xFF000000u;
            }
        }
        GroupMemoryBarrierWithGroupSync();
        if (thread.x == 0u)
            RWCellCountTexture[c] = arrived + g_stochasticBirths;
        GroupMemoryBarrierWithGroupSync();
    }
}

[numthreads(64, 1, 1)]
void SpawnParticlesFromParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    PositionLifeBuffer.GetDimensions(count, stride);
    count = min(count, MaxNumParticles);
    if (count == 0u)
        return;
    uint r = id.x + SpawnRandomSeed;
    uint index = (StochasticHash(r) & 0x7FFFFFFFu) % count;
    float4 p = PositionLifeBuffer[index].v;
    if (!(p.w > 0.0))
        return;
    float3 jitter = float3(0, 0, 0);
    for (uint k = 0u; k < 3u; ++k)
        jitter[k] = 0.002 * (float(StochasticHash(3u * r + k) & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0);
    float3 unit = mul(float4(p.xyz + jitter, 1.0), WorldInverse).xyz;
    if (!(all(unit > 0.0) && all(unit < 1.0)))
        return;
    uint3 f = uint3(unit * UnitToFixedScale);
    uint3 c = min(f >> 8, GridDimensions - 1u);
    uint2 range = NewCellOffsetCountTexture.Load(int4(c, 0));
    uint slot = 0u;
    InterlockedAdd(RWCellCountTexture[c], 1u, slot);
    if (slot < range.y && range.x + slot < StochasticParticleWords())
        RWParticleDataBuffer[range.x + slot].v =
                (f.x & 255u) | ((f.y & 255u) << 8) | ((f.z & 255u) << 16) | 0xFF000000u;
}

// ---- velocity field

// Adds VelocityValueScale times the source volume, sampled at the target's
// voxel centres, into the target.
[numthreads(4, 4, 4)]
void AddVelocityFieldCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    RWVelocityFieldTexture.GetDimensions(w, h, d);
    if (any(id >= uint3(w, h, d)))
        return;
    float3 unit = (float3(id) + 0.5) / float3(w, h, d);
    float4 v = VelocityFieldTexture.SampleLevel(LinearClampSampler, unit, 0) * VelocityValueScale;
    RWVelocityFieldTexture[id] = RWVelocityFieldTexture[id] + v;
}

// ---- drawing

struct StochasticPoint {
    uint m_index : INDEX;
};

struct StochasticSlice {
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

StochasticPoint RenderTilesVS(uint vertexId : SV_VertexID)
{
    StochasticPoint o;
    o.m_index = vertexId;
    return o;
}

[maxvertexcount(16)]
void RenderTilesGS(point StochasticPoint input[1], inout TriangleStream<StochasticSlice> stream)
{
    uint g = input[0].m_index;
    uint entries, stride;
    ActiveCellBuffer.GetDimensions(entries, stride);
    if (g >= entries)
        return;
    float3 c = float3(StochasticUnpackCell(ActiveCellBuffer[g].v.x));
    float2 tile = float2(float(g & (NumRenderTilesX - 1u)), float(g / NumRenderTilesX));
    uint axis = (ReverseZDirection >> 1) & 3u;
    static const float2 corners[4] = { float2(0, 1), float2(1, 1), float2(0, 0), float2(1, 0) };
    for (uint k = 0u; k < 4u; ++k) {
        uint s = (ReverseZDirection & 1u) != 0u ? k : 3u - k;
        for (uint v = 0u; v < 4u; ++v) {
            float2 uv = corners[v];
            float d = float(s) * 0.25;
            float3 offset = axis == 0u ? float3(d, uv.y, uv.x) : (axis == 1u ? float3(uv.x, d, uv.y) : float3(uv, d));
            StochasticSlice o;
            o.m_position = mul(float4((c + offset) * CellToUnitScale, 1.0), WorldViewProjection);
            o.m_uv = (tile + 0.5 * float2(float(s & 1u), float(s >> 1)) + 0.5 * uv) * InvNumRenderTiles;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

float4 RenderTilesPS(StochasticSlice input) : SV_Target
{
    return TileRenderTexture.SampleLevel(PointClampSampler, input.m_uv, 0);
}

// ---- volumetric light

// Froxels: a quarter of the view in x and y, 128 slices in depth; slice k
// lies at view depth 6 x (k / 128)^0.8. Each holds the light scattered
// there (grey, towards position colours by FalseColourBlend) and the
// cloud's opacity.
[numthreads(8, 8, 1)]
void GenerateVolumetricBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    RWVolumetricBufferTexture.GetDimensions(w, h, d);
    if (any(id >= uint3(w, h, d)))
        return;
    float2 uv = (float2(id.xy) + 0.5) / float2(w, h);
    float z = float(id.z) / 128.0;
    float depth = 6.0 * pow(z, 0.8);
    float2 ndc = 2.0 * uv - 1.0;
    float3 view = float3(ndc.x * InverseProjectionScale.x * depth, -ndc.y * InverseProjectionScale.y * depth, depth);
    float3 p = mul(float4(view, 1.0), WorldViewInverse).xyz;
    float f = exp2(-max(1.2 - p.y, 0.0) * VolumetricFalloff) * (1.0 - saturate(10.0 * (p.y - 1.2)));
    if (p.x > 0.0 && p.x < 1.0 && p.z > 0.0 && p.z < 1.0 && p.y < 1.0)
        f *= exp2(-500.0 * CellShadowTexture.SampleLevel(LinearClampSampler, p, 0));
    float alpha = all(p > 0.0) && all(p < 1.0)
                          ? min(2.0 * CellFilledWeightTexture.SampleLevel(LinearClampSampler, p, 0), 1.0)
                          : 0.0;
    float n = StochasticValueNoise(float3(2.0 * p.x, 2.0 * p.z, 0.5 * CurrentTime));
    f *= z * n * n;
    float b = f * VolumetricBrightness;
    RWVolumetricBufferTexture[id] = float4(b + 0.5 * FalseColourBlend * (p - b), alpha);
}

struct StochasticQuadVertex {
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

StochasticQuadVertex RaymarchVolumetricLightingVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    StochasticQuadVertex o;
    o.m_position = float4(position.xy, 0.5, 1.0);
    o.m_uv = uv;
    return o;
}

// Gathers the froxels along the pixel's ray in 64 jittered steps, front
// to back, and adds the light to the layer. Froxels behind the scene's
// surface at the pixel add nothing (without a readable depth buffer
// nothing hides them).
float4 RaymarchVolumetricLightingPS(StochasticQuadVertex input) : SV_Target
{
    float2 pixel = input.m_position.xy;
    uint h = StochasticHash(uint(pixel.x) + 1920u * uint(pixel.y));
    float jitter = 0.02 * float(h & 0x7FFFFFFFu) * (1.0 / 2147483648.0);
    float sceneDepth = 1e30;
    if (HasDepthBuffer != 0u) {
        uint dw, dh, levels;
        DepthBuffer.GetDimensions(0, dw, dh, levels);
        uint2 p = min(uint2(pixel), uint2(max(dw, 1u) - 1u, max(dh, 1u) - 1u));
        float d = DepthBuffer.Load(int3(p, 0)) - CameraBackProjectProperties.x;
        sceneDepth = abs(d) > 1e-20 ? CameraBackProjectProperties.y / d : 1e30;
    }
    float4 sum = float4(0, 0, 0, 0);
    for (int i = 0; i < 64; ++i) {
        float z = jitter + float(i) / 64.0;
        float4 s = VolumetricBufferTexture.SampleLevel(LinearClampSampler, float3(pixel * InvViewportSize, z), 0);
        if (6.0 * pow(z, 0.8) < abs(sceneDepth))
            sum += s * saturate(1.0 - sum.a);
    }
    return float4(sum.rgb * VolumetricAlpha, 0.0);
}

#define STOCHASTIC_KERNEL(name, cs)                                                                         \
    technique11 name                                                                                         \
    {                                                                                                        \
        pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); }                                           \
    }

STOCHASTIC_KERNEL(AllocateCells, AllocateCellsCS)
STOCHASTIC_KERNEL(ClampCounters, ClampCountersCS)
STOCHASTIC_KERNEL(GenerateCellShadows, GenerateCellShadowsCS)
STOCHASTIC_KERNEL(DepthBucketCountEntries, DepthBucketCountEntriesCS)
STOCHASTIC_KERNEL(DepthBucketCountEntries2, DepthBucketCountEntries2CS)
STOCHASTIC_KERNEL(DepthBucketSortOffsets, DepthBucketSortOffsetsCS)
STOCHASTIC_KERNEL(DepthBucketSortEntries, DepthBucketSortEntriesCS)
STOCHASTIC_KERNEL(UpdateParticleCells, UpdateParticleCellsCS)
STOCHASTIC_KERNEL(SpawnParticles, SpawnParticlesCS)
STOCHASTIC_KERNEL(SpawnParticlesFromParticles, SpawnParticlesFromParticlesCS)
STOCHASTIC_KERNEL(AddVelocityField, AddVelocityFieldCS)
STOCHASTIC_KERNEL(GenerateVolumetricBuffer, GenerateVolumetricBufferCS)

technique11 RaymarchVolumetricLighting
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RaymarchVolumetricLightingVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RaymarchVolumetricLightingPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderTiles
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderTilesVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderTilesGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderTilesPS()));
        SetBlendState(LinearBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(TestDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
