// The volume cloner's kernels. The voxel grid is X x Y x Z cells over the
// cube -1..1 of the layer transform; cell (i, j, k) stands for its lowest
// corner (2 i / X - 1, 2 j / Y - 1, 2 k / Z - 1).
//
// - "DownsampleVoxelBuffer": the fine voxelisation words (packed normal or
//   colour bytes, coverage weight in the top byte) reduced to the grid by an
//   unsigned maximum over the d x d x d fine cells of each cell.
// - "UpdateVoxelBuffer" / "UpdateVoxelBufferFromField": the smoothed voxel
//   volume (xyz direction, w coverage) moved towards this frame's surface
//   normals or a field's flow and density.
// - "CountClonesX" .. "GenerateCloneOffsetsX": every occupied cell gets its
//   rank among the occupied cells in scan order (x, then y, then z), so a
//   cell's clone keeps its slot while the occupied set stays the same.
// - "GenerateVoxelClones": one clone per occupied cell, written at its slot.
// - "ClampCloneCount": the appended count limited to the buffer's capacity.

#include "ShaderSharedStructures.h"

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;
RWStructuredBuffer<uint> RWCloneCountBuffer : RWCLONECOUNTBUFFER;
uint CloneCount : CLONECOUNT;

Texture3D<float4> VoxelBuffer : VOXELBUFFER;
Texture3D<float4> PreviousVoxelBuffer : PREVIOUSVOXELBUFFER;
RWTexture3D<float4> RWVoxelBuffer : RWVOXELBUFFER;
Texture3D<uint> VoxelBuffer0 : VOXELBUFFER0;
RWTexture3D<uint> RWVoxelBuffer0 : RWVOXELBUFFER0;
Texture3D<float4> Field3DBuffer : FIELD3DBUFFER;
Texture3D<float4> FieldVelocity3DBuffer : FIELDVELOCITY3DBUFFER;
// The field channel that holds its density: 3 (alpha) for colour fields, 0
// for fields of densities (one or two channels, where alpha reads 1).
uint FieldDensityChannel : FIELDDENSITYCHANNEL;
SamplerState FilteredClampSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

Texture2D<uint> FilledCountTexture : FILLEDCOUNTTEXTURE;
RWTexture2D<uint> RWFilledCountTexture : RWFILLEDCOUNTTEXTURE;
Texture2D<uint> FilledOffsetTexture : FILLEDOFFSETTEXTURE;
RWTexture2D<uint> RWFilledOffsetTexture : RWFILLEDOFFSETTEXTURE;
Texture3D<uint> FilledOffset3DTexture : FILLEDOFFSET3DTEXTURE;
RWTexture3D<uint> RWFilledOffset3DTexture : RWFILLEDOFFSET3DTEXTURE;

float4x4 World : WORLD;
float4x4 LayerTransform : LAYERTRANSFORM;
float3 LayerCloneScale : LAYERCLONESCALE;
float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;
float3 VoxelResolution : VOXELRESOLUTION;
float3 InvVoxelResolution : INVVOXELRESOLUTION;
float CloneScale : CLONESCALE;
uint ScaleAffectsClones : SCALEAFFECTSCLONES;
uint RotationAffectsClones : ROTATIONAFFECTSCLONES;
float RotationAdaptionRate : ROTATIONADAPTIONRATE;
float ScaleAdaptionRate : SCALEADAPTIONRATE;
uint UpsampleX : UPSAMPLEX;
uint UpsampleY : UPSAMPLEY;
uint UpsampleZ : UPSAMPLEZ;
// 0 on a first build: the previous volume then reads as zero.
uint HasPreviousVoxelBuffer : HASPREVIOUSVOXELBUFFER;

uint3 VoxelGridSize()
{
    uint3 size;
    RWVoxelBuffer.GetDimensions(size.x, size.y, size.z);
    return size;
}

float4 PreviousVoxel(uint3 c)
{
    return HasPreviousVoxelBuffer != 0 ? PreviousVoxelBuffer.Load(int4(c, 0)) : float4(0, 0, 0, 0);
}

// The smoothing step shared by the geometry and field updates: the direction
// turns towards current (at full rate while the cell had no coverage), the
// coverage moves towards target.
float4 SmoothVoxel(float4 previous, bool occupied, float3 current, float target, float minimumLength)
{
    float rate = previous.w > 0.0 ? RotationAdaptionRate : 1.0;
    float3 xyz = occupied ? previous.xyz + rate * (current - previous.xyz) : previous.xyz;
    float w = previous.w + ScaleAdaptionRate * (target - previous.w);
    float l = length(xyz);
    if (l > minimumLength)
        xyz /= l;
    return float4(xyz, w);
}

[numthreads(4, 4, 4)]
void DownsampleVoxelBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint3 size;
    RWVoxelBuffer0.GetDimensions(size.x, size.y, size.z);
    if (any(id >= size))
        return;
    uint word = 0;
    for (uint c = 0; c < UpsampleZ; ++c)
        for (uint b = 0; b < UpsampleY; ++b)
            for (uint a = 0; a < UpsampleX; ++a)
                word = max(word, VoxelBuffer0.Load(int4(id * uint3(UpsampleX, UpsampleY, UpsampleZ) + uint3(a, b, c), 0)));
    RWVoxelBuffer0[id] = word;
}

[numthreads(4, 4, 4)]
void UpdateVoxelBufferCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= VoxelGridSize()))
        return;
    uint word = VoxelBuffer0.Load(int4(id, 0));
    bool occupied = (word >> 24) != 0;
    float3 current = float3(0, 0, 0);
    if (occupied) {
        float3 n = float3(uint3(word, word >> 8, word >> 16) & 255u) - 128.0;
        current = length(n) > 0.0 ? normalize(n) : float3(0, 0, 0);
    }
    RWVoxelBuffer[id] = SmoothVoxel(PreviousVoxel(id), occupied, current, occupied ? 1.0 : 0.0, 0.0);
}

[numthreads(4, 4, 4)]
void UpdateVoxelBufferFromFieldCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= VoxelGridSize()))
        return;
    float3 t = float3(id) * InvVoxelResolution;
    float3 v = FieldVelocity3DBuffer.SampleLevel(FilteredClampSampler, t, 0).xyz;
    float density = Field3DBuffer.SampleLevel(FilteredClampSampler, t, 0)[min(FieldDensityChannel, 3u)];
    bool occupied = density > 0.0001;
    float l = length(v);
    float3 direction = l > 0.000001 ? v / l : v;
    RWVoxelBuffer[id] = SmoothVoxel(PreviousVoxel(id), occupied, direction, occupied ? 1.0 : 0.0, 0.000001);
}

// Per row (j, k): its occupied cells.
[numthreads(8, 8, 1)]
void CountClonesXCS(uint3 id : SV_DispatchThreadID)
{
    uint rows, slices;
    RWFilledCountTexture.GetDimensions(rows, slices);
    if (id.x >= rows || id.y >= slices)
        return;
    uint width, height, depth;
    VoxelBuffer.GetDimensions(width, height, depth);
    uint count = 0;
    for (uint x = 0; x < width; ++x)
        if (VoxelBuffer.Load(int4(x, id.x, id.y, 0)).w > 0.0)
            ++count;
    RWFilledCountTexture[id.xy] = count;
}

// Per slice k: the sum of its row counts.
[numthreads(64, 1, 1)]
void CountClonesXYCS(uint3 id : SV_DispatchThreadID)
{
    uint slices, one;
    RWFilledCountTexture.GetDimensions(slices, one);
    if (id.x >= slices)
        return;
    uint rows, height;
    FilledCountTexture.GetDimensions(rows, height);
    uint count = 0;
    for (uint j = 0; j < rows; ++j)
        count += FilledCountTexture.Load(int3(j, id.x, 0));
    RWFilledCountTexture[uint2(id.x, 0)] = count;
}

// One thread: the slices' exclusive running sum.
[numthreads(1, 1, 1)]
void GenerateCloneOffsetsZCS(uint3 id : SV_DispatchThreadID)
{
    uint slices, one;
    RWFilledOffsetTexture.GetDimensions(slices, one);
    uint offset = 0;
    for (uint k = 0; k < slices; ++k) {
        RWFilledOffsetTexture[uint2(k, 0)] = offset;
        offset += FilledCountTexture.Load(int3(k, 0, 0));
    }
}

// Per slice k: its rows' exclusive running sum from the slice's offset.
[numthreads(64, 1, 1)]
void GenerateCloneOffsetsYCS(uint3 id : SV_DispatchThreadID)
{
    uint rows, slices;
    RWFilledOffsetTexture.GetDimensions(rows, slices);
    if (id.x >= slices)
        return;
    uint offset = FilledOffsetTexture.Load(int3(id.x, 0, 0));
    for (uint j = 0; j < rows; ++j) {
        RWFilledOffsetTexture[uint2(j, id.x)] = offset;
        offset += FilledCountTexture.Load(int3(j, id.x, 0));
    }
}

// Per row (j, k): every cell gets the row's offset plus the occupied cells
// before it in the row.
[numthreads(8, 8, 1)]
void GenerateCloneOffsetsXCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, depth;
    RWFilledOffset3DTexture.GetDimensions(width, height, depth);
    if (id.x >= height || id.y >= depth)
        return;
    uint offset = FilledOffsetTexture.Load(int3(id.x, id.y, 0));
    for (uint x = 0; x < width; ++x) {
        RWFilledOffset3DTexture[uint3(x, id.x, id.y)] = offset;
        if (VoxelBuffer.Load(int4(x, id.x, id.y, 0)).w > 0.0)
            ++offset;
    }
}

[numthreads(4, 4, 4)]
void GenerateVoxelClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint3 size = uint3(VoxelResolution + 0.5);
    if (any(id >= size))
        return;
    float4 v = VoxelBuffer.Load(int4(id, 0));
    if (!(v.w > 0.0))
        return;
    uint slot = FilledOffset3DTexture.Load(int4(id, 0));
    uint counted = RWCloneInstanceBuffer.IncrementCounter();
    float3 n = length(v.xyz) > 0.0 ? normalize(v.xyz) : float3(0, 0, 0);
    float3 p = float3(id) * InvVoxelResolution * 2.0 - 1.0;
    // The layer transform already places the box in the world (the source's
    // or the bounding box node's world matrix).
    float3 position = mul(float4(p, 1.0), LayerTransform).xyz;
    float s = v.w * CloneScale;
    float3 scale = ScaleAffectsClones != 0 ? s * LayerCloneScale * InvVoxelResolution : (s * v.w).xxx;
    float3 rotation = float3(0, 0, 0);
    if (RotationAffectsClones != 0 && length(n) > 0.001)
        rotation = float3(asin(-n.y), atan2(n.x, n.z), 0.0);

    CloneInstance r;
    r.m_parentTransform = ChildClonerTransform;
    r.m_position = position;
    r.m_rotation = rotation;
    r.m_scale = scale;
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = id.x + id.y * size.x + id.z * size.x * size.y;
    r.m_colour = float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = position;
    r.m_origRotation = rotation;
    r.m_origScale = scale;
    r.m_pad = 0;

    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWCloneInstanceBuffer[slot] = PackCloneInstance(r);
}

// count[0] = min(count[0], CloneCount): the appended count never names
// records past the buffer.
[numthreads(1, 1, 1)]
void ClampCloneCountCS(uint3 id : SV_DispatchThreadID)
{
    RWCloneCountBuffer[0] = min(RWCloneCountBuffer[0], CloneCount);
}

// count = CloneCountBuffer[0] x CloneCount.
[numthreads(1, 1, 1)]
void UpdateCloneCloneCountCS(uint3 id : SV_DispatchThreadID)
{
    RWCloneCountBuffer[0] = CloneCountBuffer[0] * CloneCount;
}

technique11 DownsampleVoxelBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, DownsampleVoxelBufferCS())); } }
technique11 UpdateVoxelBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateVoxelBufferCS())); } }
technique11 UpdateVoxelBufferFromField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateVoxelBufferFromFieldCS())); }
}
technique11 CountClonesX { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountClonesXCS())); } }
technique11 CountClonesXY { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountClonesXYCS())); } }
technique11 GenerateCloneOffsetsZ { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneOffsetsZCS())); } }
technique11 GenerateCloneOffsetsY { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneOffsetsYCS())); } }
technique11 GenerateCloneOffsetsX { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneOffsetsXCS())); } }
technique11 GenerateVoxelClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVoxelClonesCS())); } }
technique11 ClampCloneCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, ClampCloneCountCS())); } }
technique11 UpdateCloneCloneCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateCloneCloneCountCS())); } }
