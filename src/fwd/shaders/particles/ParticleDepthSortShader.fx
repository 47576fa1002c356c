// Counting sort of live particles by view depth into NUMCELLS cells.
//
// GenerateCellCounts      one thread per slot: count[cell]++ for live particles
// CountElements           each group sums its 64 entries into the level above
// GenerateCellAddresses0  inclusive prefix sum within each group of 64
// GenerateCellAddresses   the same plus the level above's sum of the
//                         previous groups
// GenerateRenderDispatchCall  draw words (live count, 1, 0, 0)
// GenerateCellIndices     each live particle takes the next place of its cell
//
// The depth coordinate is the third output of SORTTRANSFORM: 0 at the near
// depth, 1 at the far one. Every index taken from a buffer is bounded by
// that buffer's length.

#include "ShaderSharedStructures.h"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

cbuffer DepthSortConstants
{
    float4x4 SortTransform : SORTTRANSFORM;
    uint NumCells : NUMCELLS;
    uint NumParticles : NUMPARTICLES;
    uint DispatchGroupCount : DISPATCHGROUPCOUNT;
};

READ_BUFFER(float4, SortPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(uint, SortCellCountElement, CellCountBuffer, CELLCOUNTBUFFER)
WRITE_BUFFER(uint, SortRWCellCountElement, RWCellCountBuffer, RWCELLCOUNTBUFFER)
WRITE_BUFFER(uint, SortRWCellIndexElement, RWCellIndexBuffer, RWCELLINDEXBUFFER)
WRITE_BUFFER(uint, SortDrawCallElement, RWDrawCallBuffer, RWDRAWCALLBUFFER)


uint SortParticleIndex(uint3 group, uint3 thread)
{
    return (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
}

uint SortLength()
{
    uint n, stride;
    PositionLifeBuffer.GetDimensions(n, stride);
    return min(n, NumParticles);
}

// -1 for a dead particle, else its cell.
int SortCellOf(uint i)
{
    float4 p = PositionLifeBuffer[i].v;
    if (!(p.w > 0.0)) return -1;
    float4 q = mul(float4(p.xyz, 1.0), SortTransform);
    float depth = q.z;
    float scaled = clamp(depth * float(NumCells), 0.0, float(NumCells - 1u));
    return int(min(uint(scaled), NumCells - 1u));
}

[numthreads(64, 1, 1)]
void GenerateCellCountsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = SortParticleIndex(group, thread);
    if (i >= SortLength()) return;
    int c = SortCellOf(i);
    uint cells, stride;
    RWCellCountBuffer.GetDimensions(cells, stride);
    if (c < 0 || uint(c) >= cells) return;
    uint previous;
    InterlockedAdd(RWCellCountBuffer[uint(c)].v, 1u, previous);
}

// The scan kernels keep their 64-thread groups, but the group's first
// thread walks its 64 entries alone: a group barrier costs far more than 64
// reads on CPU rasterisers, and the sums are the same.

[numthreads(64, 1, 1)]
void CountElementsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    if (thread.x != 0u) return;
    uint n, stride, upper, upperStride;
    CellCountBuffer.GetDimensions(n, stride);
    RWCellCountBuffer.GetDimensions(upper, upperStride);
    uint first = group.x * 64u;
    uint end = min(first + 64u, min(NumCells, n));
    uint sum = 0u;
    for (uint e = first; e < end; ++e) sum += CellCountBuffer[e].v;
    if (group.x < upper) RWCellCountBuffer[group.x].v = sum;
}

// Entries of the group become inclusive prefix sums, starting from `before`.
void SortScanGroup(uint group, uint before)
{
    uint n, stride;
    RWCellCountBuffer.GetDimensions(n, stride);
    uint first = group * 64u;
    uint end = min(first + 64u, min(NumCells, n));
    uint sum = before;
    for (uint e = first; e < end; ++e) {
        sum += RWCellCountBuffer[e].v;
        RWCellCountBuffer[e].v = sum;
    }
}

[numthreads(64, 1, 1)]
void GenerateCellAddresses0CS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    if (thread.x == 0u) SortScanGroup(group.x, 0u);
}

[numthreads(64, 1, 1)]
void GenerateCellAddressesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    if (thread.x != 0u) return;
    uint upper, upperStride;
    CellCountBuffer.GetDimensions(upper, upperStride);
    SortScanGroup(group.x, group.x > 0u && group.x - 1u < upper ? CellCountBuffer[group.x - 1u].v : 0u);
}

[numthreads(1, 1, 1)]
void GenerateRenderDispatchCallCS()
{
    uint n, stride;
    CellCountBuffer.GetDimensions(n, stride);
    uint last = min(NumCells, n);
    RWDrawCallBuffer[0].v = last > 0u ? CellCountBuffer[last - 1u].v : 0u;
    RWDrawCallBuffer[1].v = 1u;
    RWDrawCallBuffer[2].v = 0u;
    RWDrawCallBuffer[3].v = 0u;
}

[numthreads(64, 1, 1)]
void GenerateCellIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = SortParticleIndex(group, thread);
    uint count = SortLength();
    if (i >= count) return;
    int c = SortCellOf(i);
    uint cells, stride, indices, indexStride;
    CellCountBuffer.GetDimensions(cells, stride);
    RWCellIndexBuffer.GetDimensions(indices, indexStride);
    if (c < 0 || uint(c) >= cells || count + uint(c) >= indices) return;
    uint start = c > 0 ? CellCountBuffer[uint(c) - 1u].v : 0u;
    uint slot;
    InterlockedAdd(RWCellIndexBuffer[count + uint(c)].v, 1u, slot);
    uint place = start + slot;
    if (place < count) RWCellIndexBuffer[place].v = i;
}

#define DEPTH_SORT_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
DEPTH_SORT_TECHNIQUE(GenerateCellCounts)
DEPTH_SORT_TECHNIQUE(CountElements)
DEPTH_SORT_TECHNIQUE(GenerateCellAddresses0)
DEPTH_SORT_TECHNIQUE(GenerateCellAddresses)
DEPTH_SORT_TECHNIQUE(GenerateRenderDispatchCall)
DEPTH_SORT_TECHNIQUE(GenerateCellIndices)
