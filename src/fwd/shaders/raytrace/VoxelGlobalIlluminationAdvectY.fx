// "AdvectVoxelIlluminationYCS": the rest of one sweep step. The laterally
// blurred slice is blurred along the slice's up axis and attenuated; the
// voxel layer at AXISPOSITION then replaces it by its own injected light in
// proportion to its occupancy. The result goes to the slice (the next
// step's input) and to the layer of the output volume.
//
// "AdvectVoxelIlluminationStepCS" is a whole sweep step in one dispatch:
// each flat group of 64 takes an 8 x 8 tile of the slice, loads the tile
// with a three-texel border into group memory, blurs it laterally, then up,
// and writes as the pair above does. It halves the sweep's dispatches.
// "AdvectVoxelIlluminationStepsCS" takes one step of all six sweeps.
// "AdvectVoxelIlluminationLateralStepsCS" and "AdvectVoxelIlluminationUpStepsCS"
// take it in two dispatches of a thread a texel, the lateral blur kept at
// full precision between them: the same sums without group memory, its
// barriers or a tile's border loaded for each tile.

#include "VoxelGlobalIlluminationCommon.fxh"

int3 AxisPosition : AXISPOSITION;
Texture2D<float4> IlluminationSlice : ILLUMINATIONSLICETEXTURE;
Texture3D<float4> VoxelIllumination : VOXELILLUMINATIONTEXTURE;
RWTexture2D<float4> RWIlluminationSlice : RWILLUMINATIONSLICETEXTURE;
RWTexture3D<float4> RWVoxelIllumination : RWVOXELILLUMINATIONTEXTURE;

[numthreads(8, 8, 1)]
void AdvectVoxelIlluminationYCS(uint3 id : SV_DispatchThreadID)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    uint3 volume;
    RWVoxelIllumination.GetDimensions(volume.x, volume.y, volume.z);
    if (any(id.xy >= size))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = -3; j <= 3; ++j) {
        int2 p = int2(id.xy) + int2(0, j);
        if (SliceInside(p, size))
            sum += VoxelBlurWeights[j + 3] * IlluminationSlice.Load(int3(p, 0)).rgb;
    }
    float3 c = VOXEL_ILLUMINATION_ATTENUATION * sum;
    int3 voxel = AxisPosition + int(id.x) * LatDirection + int(id.y) * UpDirection;
    if (!VoxelInside(voxel, volume))
        return;
    float4 v = VoxelIllumination.Load(int4(voxel, 0));
    float4 result = float4(c + v.a * (v.rgb - c), v.a);
    RWIlluminationSlice[id.xy] = result;
    RWVoxelIllumination[voxel] = result;
}

uint AdvectStep : ADVECTSTEP;

// A slice of R x R inside a stack of slices (rows from row) as the step
// reads it: 0 outside the slice.
float3 SliceLight(int2 p, uint r, int row)
{
    return SliceInside(p, uint2(r, r)) ? IlluminationSlice.Load(int3(p.x, p.y + row, 0)).rgb : float3(0, 0, 0);
}

#define VOXEL_STEP_TILE 8
#define VOXEL_STEP_SPAN (VOXEL_STEP_TILE + 6)
groupshared float3 g_stepInput[VOXEL_STEP_SPAN * VOXEL_STEP_SPAN];
groupshared float3 g_stepLateral[VOXEL_STEP_SPAN * VOXEL_STEP_TILE];

// The end of a sweep step at slice texel id from its blurred light: the
// attenuated light, replaced by the voxel's injected light in proportion
// to its occupancy, to the slice and the voxel.
void SweepWrite(int2 id, float3 sum, uint r, int row, int depth, int3 axisPosition, int3 lat, int3 up)
{
    const float3 c = VOXEL_ILLUMINATION_ATTENUATION * sum;
    const int3 voxel = axisPosition + id.x * lat + id.y * up;
    if (!VoxelInside(voxel, uint3(r, r, r)))
        return;
    const int3 stored = voxel + int3(0, 0, depth);
    const float4 v = VoxelIllumination.Load(int4(stored, 0));
    const float4 result = float4(c + v.a * (v.rgb - c), v.a);
    RWIlluminationSlice[id + int2(0, row)] = result;
    RWVoxelIllumination[stored] = result;
}

// One 8 x 8 tile of a sweep step over a volume of R^3 (its voxels from
// layer depth of the volumes bound) and its slice (rows from row).
void SweepTile(uint thread, uint tile, uint r, int row, int depth, int3 axisPosition, int3 lat, int3 up)
{
    const uint tilesX = (r + VOXEL_STEP_TILE - 1) / VOXEL_STEP_TILE;
    const int2 origin = int2(tile % tilesX, tile / tilesX) * VOXEL_STEP_TILE;
    // The tile and its border, rows y - 3 to y + 3 and columns x - 3 to x + 3.
    for (uint i = thread; i < VOXEL_STEP_SPAN * VOXEL_STEP_SPAN; i += 64)
        g_stepInput[i] = SliceLight(origin - 3 + int2(i % VOXEL_STEP_SPAN, i / VOXEL_STEP_SPAN), r, row);
    GroupMemoryBarrierWithGroupSync();
    // Lateral blur of every row the up blur reads.
    for (uint k = thread; k < VOXEL_STEP_SPAN * VOXEL_STEP_TILE; k += 64) {
        const uint x = k % VOXEL_STEP_TILE, y = k / VOXEL_STEP_TILE;
        float3 sum = float3(0, 0, 0);
        for (int j = 0; j < 7; ++j)
            sum += VoxelBlurWeights[j] * g_stepInput[y * VOXEL_STEP_SPAN + x + j];
        g_stepLateral[k] = sum;
    }
    GroupMemoryBarrierWithGroupSync();
    const uint2 local = uint2(thread % VOXEL_STEP_TILE, thread / VOXEL_STEP_TILE);
    const int2 id = origin + int2(local);
    if (!SliceInside(id, uint2(r, r)))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = 0; j < 7; ++j)
        sum += VoxelBlurWeights[j] * g_stepLateral[(local.y + j) * VOXEL_STEP_TILE + local.x];
    SweepWrite(id, sum, r, row, depth, axisPosition, lat, up);
}

[numthreads(64, 1, 1)]
void AdvectVoxelIlluminationStepCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    SweepTile(thread, group.x, size.x, 0, 0, AxisPosition, LatDirection, UpDirection);
}

// The slice of step ADVECTSTEP of direction k of the direction table and
// its axes.
void StepAxes(uint k, uint r, out int3 axisPosition, out int3 lat, out int3 up)
{
    const int axis = int(k / 2);
    const bool towardPlus = (k & 1u) == 0u; // d[axis] = -1: from slice 0 upward
    const int s = towardPlus ? int(AdvectStep) : int(r) - 1 - int(AdvectStep);
    axisPosition = int3(axis == 0 ? s : 0, axis == 1 ? s : 0, axis == 2 ? s : 0);
    lat = int3(axis != 0 ? 1 : 0, axis == 0 ? 1 : 0, 0);
    up = int3(0, axis == 2 ? 1 : 0, axis != 2 ? 1 : 0);
}

// Step ADVECTSTEP of all six sweeps at once, group row k for direction k of
// the direction table: the volumes hold the six stacked along z (direction
// k at depth k R) and the slices stacked down the rows (k R).
[numthreads(64, 1, 1)]
void AdvectVoxelIlluminationStepsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    const uint r = size.x, k = min(group.y, 5u);
    int3 axisPosition, lat, up;
    StepAxes(k, r, axisPosition, lat, up);
    SweepTile(thread, group.x, r, int(k * r), int(k * r), axisPosition, lat, up);
}

// The slice texel of a thread of the two-dispatch step (flat groups of 64,
// x fastest, group row k for direction k); false past the slice.
bool StepTexel(uint3 group, uint thread, uint r, out int2 p)
{
    const uint index = group.x * 64u + thread;
    p = int2(index % r, index / r);
    return index < r * r;
}

Texture2D<float4> LateralSlice : LATERALSLICETEXTURE;
RWTexture2D<float4> RWLateralSlice : RWLATERALSLICETEXTURE;

// Step ADVECTSTEP's lateral blur of all six slices (stacked as above) into
// LATERAL, 32-bit floats.
[numthreads(64, 1, 1)]
void AdvectVoxelIlluminationLateralStepsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint2 size;
    RWLateralSlice.GetDimensions(size.x, size.y);
    const uint r = size.x, k = min(group.y, 5u);
    int2 p;
    if (!StepTexel(group, thread, r, p))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = 0; j < 7; ++j)
        sum += VoxelBlurWeights[j] * SliceLight(p + int2(j - 3, 0), r, int(k * r));
    RWLateralSlice[int2(p.x, p.y + int(k * r))] = float4(sum, 0.0);
}

// Step ADVECTSTEP's blur up the lateral blur, and its writes, as
// AdvectVoxelIlluminationStepsCS makes them.
[numthreads(64, 1, 1)]
void AdvectVoxelIlluminationUpStepsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    const uint r = size.x, k = min(group.y, 5u);
    int2 id;
    if (!StepTexel(group, thread, r, id))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = 0; j < 7; ++j) {
        const int2 q = id + int2(0, j - 3);
        const float3 lateral = SliceInside(q, uint2(r, r)) ? LateralSlice.Load(int3(q.x, q.y + int(k * r), 0)).rgb
                                                             : float3(0, 0, 0);
        sum += VoxelBlurWeights[j] * lateral;
    }
    int3 axisPosition, lat, up;
    StepAxes(k, r, axisPosition, lat, up);
    SweepWrite(id, sum, r, int(k * r), int(k * r), axisPosition, lat, up);
}

technique11 AdvectVoxelIlluminationLateralStepsCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationLateralStepsCS())); }
}

technique11 AdvectVoxelIlluminationUpStepsCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationUpStepsCS())); }
}

technique11 AdvectVoxelIlluminationStepsCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationStepsCS())); }
}

technique11 AdvectVoxelIlluminationStepCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationStepCS())); }
}

technique11 AdvectVoxelIlluminationYCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationYCS())); }
}
