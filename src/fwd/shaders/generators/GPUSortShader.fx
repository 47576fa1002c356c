// Groups (key, value) pairs by cell = key >> CELLBITSHIFT, a counting sort:
//
// GenerateCellCounts      pairs per cell (atomic adds); empty keys are
//                         skipped, keys whose cell is not below NUMCELLS are
//                         counted in RWDROPPEDCOUNTBUFFER[0] and skipped.
// CountElements           the sums of 64-count groups: the next coarser
//                         level of the scan.
// GenerateCellAddresses0  the inclusive prefix sum of the coarsest level
//                         (at most 64 counts, one group).
// GenerateCellAddresses   the inclusive prefix sum of a finer level, each
//                         group starting from the scanned total of the
//                         groups before it (the coarser level).
// GenerateCellIndices     every kept pair to its cell's range: the range
//                         starts at the end of the cell before, the slot is
//                         an atomic increment of the cell's cursor.
// FillEmptyEntries        the entries after the last kept pair get the
//                         empty key.
//
// Every index into a buffer is checked against the buffer's length.

#define EMPTY_KEY 0xFFFFFFFF

struct KeyValueElement { uint key; uint value; };
struct CountElement { uint v; };

StructuredBuffer<KeyValueElement> KeyValueBuffer : KEYVALUEBUFFER;
RWStructuredBuffer<KeyValueElement> RWKeyValueBuffer : RWKEYVALUEBUFFER;
StructuredBuffer<CountElement> CellCountBuffer : CELLCOUNTBUFFER;
RWStructuredBuffer<CountElement> RWCellCountBuffer : RWCELLCOUNTBUFFER;
StructuredBuffer<CountElement> CellOffsetBuffer : CELLOFFSETBUFFER;
RWStructuredBuffer<CountElement> RWDroppedCountBuffer : RWDROPPEDCOUNTBUFFER;

cbuffer GPUSortConstants
{
    uint NumCells : NUMCELLS;
    uint NumSortElements : NUMSORTELEMENTS;
    uint CellBitShift : CELLBITSHIFT;
};

groupshared uint GroupCounts[64];
groupshared uint GroupSum;

uint KeyCount()
{
    uint n, s;
    KeyValueBuffer.GetDimensions(n, s);
    return min(n, NumSortElements);
}

uint RWCountLength()
{
    uint n, s;
    RWCellCountBuffer.GetDimensions(n, s);
    return n;
}

uint CountLength()
{
    uint n, s;
    CellCountBuffer.GetDimensions(n, s);
    return n;
}

uint OffsetLength()
{
    uint n, s;
    CellOffsetBuffer.GetDimensions(n, s);
    return n;
}

uint ResultLength()
{
    uint n, s;
    RWKeyValueBuffer.GetDimensions(n, s);
    return min(n, NumSortElements);
}

// The cell of a key, or NumCells when it is out of range.
uint CellOf(uint key)
{
    uint cell = key >> (CellBitShift & 31);
    return cell < NumCells ? cell : NumCells;
}

[numthreads(64, 1, 1)]
void GenerateCellCountsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= KeyCount())
        return;
    uint key = KeyValueBuffer[i].key;
    if (key == EMPTY_KEY)
        return;
    uint cell = CellOf(key);
    uint previous;
    if (cell < RWCountLength()) {
        InterlockedAdd(RWCellCountBuffer[cell].v, 1u, previous);
    } else {
        uint n, s;
        RWDroppedCountBuffer.GetDimensions(n, s);
        if (n > 0)
            InterlockedAdd(RWDroppedCountBuffer[0].v, 1u, previous);
    }
}

[numthreads(64, 1, 1)]
void CountElementsCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint l : SV_GroupIndex)
{
    if (l == 0)
        GroupSum = 0;
    GroupMemoryBarrierWithGroupSync();
    uint i = id.x;
    uint previous;
    if (i < NumCells && i < CountLength())
        InterlockedAdd(GroupSum, CellCountBuffer[i].v, previous);
    GroupMemoryBarrierWithGroupSync();
    if (l == 0 && group.x < RWCountLength())
        RWCellCountBuffer[group.x].v = GroupSum;
}

// The inclusive prefix sum of the group's entries, from `start`.
void ScanGroup(uint i, uint l, uint start)
{
    uint length = min(NumCells, RWCountLength());
    GroupCounts[l] = i < length ? RWCellCountBuffer[i].v : 0;
    GroupMemoryBarrierWithGroupSync();
    uint s = start;
    for (uint k = 0; k <= l; ++k)
        s += GroupCounts[k];
    if (i < length)
        RWCellCountBuffer[i].v = s;
}

[numthreads(64, 1, 1)]
void GenerateCellAddresses0CS(uint3 id : SV_DispatchThreadID, uint l : SV_GroupIndex)
{
    ScanGroup(id.x, l, 0);
}

[numthreads(64, 1, 1)]
void GenerateCellAddressesCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint l : SV_GroupIndex)
{
    uint start = 0;
    if (group.x > 0 && group.x - 1 < CountLength())
        start = CellCountBuffer[group.x - 1].v;
    ScanGroup(id.x, l, start);
}

[numthreads(64, 1, 1)]
void GenerateCellIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= KeyCount())
        return;
    KeyValueElement pair = KeyValueBuffer[i];
    if (pair.key == EMPTY_KEY)
        return;
    uint c = CellOf(pair.key);
    if (c >= NumCells || c >= RWCountLength() || c >= OffsetLength())
        return;
    uint start = c > 0 ? CellOffsetBuffer[c - 1].v : 0;
    uint slot;
    InterlockedAdd(RWCellCountBuffer[c].v, 1u, slot);
    uint target = start + slot;
    if (target < ResultLength())
        RWKeyValueBuffer[target] = pair;
}

[numthreads(64, 1, 1)]
void FillEmptyEntriesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint cells = min(NumCells, OffsetLength());
    uint kept = cells > 0 ? CellOffsetBuffer[cells - 1].v : 0;
    if (i >= ResultLength() || i < kept)
        return;
    KeyValueElement empty;
    empty.key = EMPTY_KEY;
    empty.value = 0;
    RWKeyValueBuffer[i] = empty;
}

technique11 GenerateCellCounts { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellCountsCS())); } }
technique11 CountElements { pass p0 { SetComputeShader(CompileShader(cs_5_0, CountElementsCS())); } }
technique11 GenerateCellAddresses0 { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellAddresses0CS())); } }
technique11 GenerateCellAddresses { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellAddressesCS())); } }
technique11 GenerateCellIndices { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellIndicesCS())); } }
technique11 FillEmptyEntries { pass p0 { SetComputeShader(CompileShader(cs_5_0, FillEmptyEntriesCS())); } }
