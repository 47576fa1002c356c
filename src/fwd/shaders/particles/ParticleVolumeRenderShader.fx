// The particle volume renderer: particles are binned into a cubic voxel
// grid (the cube -1..1 of World), walked in slabs of eight voxel slices.
// Each slab's density is lit by one light travelling along the grid's +z
// (a per-column transmittance carries the light from slab to slab) and
// composited into an off-screen target as view-aligned slices; the target
// is finally laid over the scene.
//
// Grid coordinates of a world point: u = (p x WorldInverse) x 0.5 + 0.5;
// voxel = floor(u x GRIDSIZE); tile = voxel / TILESIZE (8); slab s holds
// voxel z 8s to 8s + 7. Particle slot of a binning thread: x + y x
// DISPATCHGROUPCOUNT x 64.
//
// Every index taken from a buffer or a position is bounded here: OpenGL
// neither drops out-of-range writes nor reads 0 past a buffer's end.

#include "ParticleRendererSupport.fxh"

#define VOLUME_READ(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define VOLUME_WRITE(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

float ParticleSize : PARTICLESIZE = 1;
float ParticleAlpha : PARTICLEALPHA = 1;
float ShadowAlpha : SHADOWALPHA = 1;
float SizeRandomisation : SIZERANDOMISATION = 0;
float RotationRandomness : ROTATIONRANDOMNESS = 0;
float LuminanceRandomness : LUMINANCERANDOMNESS = 0;
int RotationFollowsDirection : ROTATIONFOLLOWSDIRECTION = 1;
uint NumParticles : NUMPARTICLES;
int MaxSampleCount : MAXSAMPLECOUNT = 24;
float MotionBlurAmount : MOTIONBLURAMOUNT = 0;
float VoxelSize : VOXELSIZE = 0.02;
float ParticleFogNear : PARTICLEFOGNEAR = 0;
float ParticleFogDistanceScale : PARTICLEFOGDISTANCESCALE = 0;
float4 ParticleColour : PARTICLECOLOUR = float4(1, 1, 1, 1);
float4 ParticleFogColour : PARTICLEFOGCOLOUR = float4(0, 0, 0, 0);
float4 ParticleLightAbsorbColour : PARTICLELIGHTABSORBCOLOUR = float4(1, 1, 1, 1);
uint TileSize : TILESIZE = 8;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
uint3 GridDimensions : GRIDDIMENSIONS;
float AAJitterAmount : AAJITTERAMOUNT = 0;
uint AAJitterSeed : AAJITTERSEED = 0;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
uint SliceAxis : SLICEAXIS = 2;
uint NumSlices : NUMSLICES = 8;
uint CurrentSlice : CURRENTSLICE = 0;
uint ReverseSlices : REVERSESLICES = 0;
float4 VolumeLightColour : VOLUMELIGHTCOLOUR = float4(1, 1, 1, 1);

VOLUME_READ(float4, VolumePositionElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
VOLUME_READ(uint2, VolumeShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
VOLUME_WRITE(uint, VolumeCounterElement, RWCounterBuffer, RWCOUNTERBUFFER)
VOLUME_WRITE(uint, VolumeIndexWriteElement, RWParticleIndexBuffer, RWPARTICLEINDEXBUFFER)
VOLUME_READ(uint, VolumeIndexElement, ParticleIndexBuffer, PARTICLEINDEXBUFFER)
VOLUME_WRITE(uint, VolumeShadowElement, RWShadowSliceBuffer, RWSHADOWSLICEBUFFER)
AppendStructuredBuffer<uint2> RWSliceTileBuffer : RWSLICETILEBUFFER;
VOLUME_READ(uint2, VolumeSliceTileElement, SliceTileBuffer, SLICETILEBUFFER)

RWTexture3D<uint> RWCellParticleCountTexture : RWCELLPARTICLECOUNTTEXTURE;
Texture3D<uint> CellParticleCountTexture : CELLPARTICLECOUNTTEXTURE;
RWTexture3D<uint2> RWCellParticleOffsetCountTexture : RWCELLPARTICLEOFFSETCOUNTTEXTURE;
Texture3D<uint2> CellParticleOffsetCountTexture : CELLPARTICLEOFFSETCOUNTTEXTURE;
RWTexture3D<float4> RWVoxelTexture : RWVOXELTEXTURE;
Texture3D<float4> VoxelTexture : VOXELTEXTURE;
Texture2D<float4> BackBufferTexture : BACKBUFFERTEXTURE;
Texture2D<float4> OutputTexture : OUTPUTTEXTURE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

static const float2 QuadPositions[6] = { float2(0, 1), float2(0, 0), float2(1, 1), float2(1, 1), float2(0, 0),
                                         float2(1, 0) };

BlendState ForwardLinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState ReverseLinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = INV_DEST_ALPHA;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = INV_DEST_ALPHA;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState LinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

// ---- binning

// [-1, 1) from a seed.
float VolumeJitterHash(uint n)
{
    uint m = n ^ (n << 13);
    return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0;
}

uint VolumeSlotCount()
{
    uint n = NumParticles, count, stride;
    PositionLifeBuffer.GetDimensions(count, stride);
    return min(n, count);
}

// The jittered grid coordinate of a particle slot.
float3 VolumeGridCoordinate(uint i, float3 position)
{
    float3 u = mul(float4(position, 1.0), WorldInverse).xyz * 0.5 + 0.5;
    uint k = i + AAJitterSeed;
    float3 jitter = float3(VolumeJitterHash(k), VolumeJitterHash(3u * k + 9231u), VolumeJitterHash(5u * k + 1337u));
    return u + jitter * InvGridSize * AAJitterAmount;
}

bool VolumeInside(float3 u) { return all(u > 0.0) && all(u < 1.0); }

uint3 VolumeVoxelOf(float3 u) { return min(uint3(floor(u * GridSize)), GridDimensions - 1u); }

uint3 VolumeTileCount() { return max(GridDimensions / 8u, uint3(1, 1, 1)); }

// A binning thread's particle, or false.
bool VolumeBinnedParticle(uint3 id, out uint i, out uint3 tile)
{
    i = id.x + id.y * DispatchGroupCount * 64u;
    tile = uint3(0, 0, 0);
    if (i >= VolumeSlotCount())
        return false;
    float4 positionLife = PositionLifeBuffer[i].v;
    if (!(positionLife.w > 0.0))
        return false;
    float3 u = VolumeGridCoordinate(i, positionLife.xyz);
    if (!VolumeInside(u))
        return false;
    tile = min(VolumeVoxelOf(u) / 8u, VolumeTileCount() - 1u);
    return true;
}

[numthreads(64, 1, 1)]
void GenerateTileCountsCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    uint3 tile;
    if (VolumeBinnedParticle(id, i, tile))
        InterlockedAdd(RWCellParticleCountTexture[tile], 1u);
}

[numthreads(8, 8, 1)]
void GenerateTileOffsetCountBufferCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id >= VolumeTileCount()))
        return;
    uint c = CellParticleCountTexture.Load(int4(id, 0));
    uint offset = 0u;
    if (c > 0u)
        InterlockedAdd(RWCounterBuffer[0].v, c, offset);
    RWCellParticleOffsetCountTexture[id] = c > 0u ? uint2(offset, c) : uint2(0, 0);
}

[numthreads(64, 1, 1)]
void GenerateTileBuffersCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    uint3 tile;
    if (!VolumeBinnedParticle(id, i, tile))
        return;
    uint old;
    InterlockedAdd(RWCellParticleCountTexture[tile], 1u, old);
    uint slot = CellParticleOffsetCountTexture.Load(int4(tile, 0)).x + old;
    uint capacity, stride;
    RWParticleIndexBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWParticleIndexBuffer[slot].v = i;
}

[numthreads(8, 8, 1)]
void GenerateActiveTilesCS(uint3 id : SV_DispatchThreadID)
{
    uint3 tiles = VolumeTileCount();
    if (id.x >= tiles.x || id.y >= tiles.y || CurrentSlice >= tiles.z)
        return;
    if (CellParticleOffsetCountTexture.Load(int4(id.xy, CurrentSlice, 0)).y > 0u)
        RWSliceTileBuffer.Append(id.xy);
}

// ---- one slab of one tile: density, then light along +z

groupshared uint VolumeVoxelCounts[512];

[numthreads(8, 8, 1)]
void RenderParticlesToTileCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x + thread.y * 8u;
    [unroll] for (uint k = 0; k < 8u; ++k)
        VolumeVoxelCounts[t + k * 64u] = 0u;
    GroupMemoryBarrierWithGroupSync();

    uint tiles, stride;
    SliceTileBuffer.GetDimensions(tiles, stride);
    uint2 tile = group.x < tiles ? SliceTileBuffer[group.x].v : uint2(0xFFFFFFFFu, 0xFFFFFFFFu);
    uint3 tileCount = VolumeTileCount();
    bool valid = tile.x < tileCount.x && tile.y < tileCount.y && CurrentSlice < tileCount.z;
    uint2 offsetCount = valid ? CellParticleOffsetCountTexture.Load(int4(tile, CurrentSlice, 0)) : uint2(0, 0);
    uint indices, shaded;
    ParticleIndexBuffer.GetDimensions(indices, stride);
    ShadedColourBuffer.GetDimensions(shaded, stride);
    uint slots = VolumeSlotCount();
    uint n = min(offsetCount.y, 4000u);
    for (uint j = t; j < n; j += 64u) {
        uint entry = offsetCount.x + j;
        if (entry >= indices)
            break;
        uint i = ParticleIndexBuffer[entry].v;
        if (i >= slots)
            continue;
        uint3 v = VolumeVoxelOf(VolumeGridCoordinate(i, PositionLifeBuffer[i].v.xyz));
        float alpha = i < shaded ? f16tof32(ShadedColourBuffer[i].v.y >> 16) : 1.0;
        uint weight = uint(max(floor(alpha * 256.0), 0.0));
        InterlockedAdd(VolumeVoxelCounts[(v.x & 7u) + 8u * (v.y & 7u) + 64u * (v.z & 7u)], weight);
    }
    GroupMemoryBarrierWithGroupSync();
    if (!valid)
        return;

    uint2 column = tile * 8u + thread.xy;
    uint columns;
    RWShadowSliceBuffer.GetDimensions(columns, stride);
    uint columnIndex = column.x + column.y * GridDimensions.x;
    if (columnIndex >= columns || column.x >= GridDimensions.x || column.y >= GridDimensions.y)
        return;
    float transmittance = float(RWShadowSliceBuffer[columnIndex].v >> 24) / 255.0;
    [unroll] for (uint z = 0; z < 8u; ++z) {
        float a = saturate(float(VolumeVoxelCounts[t + 64u * z]) * ParticleAlpha / 256.0);
        RWVoxelTexture[uint3(column, z)] = float4(transmittance * VolumeLightColour.rgb, a);
        transmittance *= saturate(1.0 - a * ShadowAlpha);
    }
    RWShadowSliceBuffer[columnIndex].v = (uint(floor(transmittance * 255.0)) << 24) | 0xFFFFFFu;
}

// ---- slices of the slab, composited into the output target

struct VolumeSliceVertex {
    float4 m_position : SV_Position;
    float3 m_slab : TEXCOORD0;
    float m_viewDepth : TEXCOORD1;
};

VolumeSliceVertex RenderSlicesVS(uint vertex : SV_VertexID)
{
    uint q = vertex / 6u;
    float2 c = QuadPositions[vertex % 6u];
    float w = float(q) / float(max(NumSlices, 1u));
    if (ReverseSlices != 0u)
        w = 1.0 - w;
    float3 t3 = SliceAxis == 0u ? float3(w, c.y, c.x) : (SliceAxis == 1u ? float3(c.x, w, c.y) : float3(c.x, c.y, w));
    float3 grid = float3(t3.x, t3.y, (8.0 * float(CurrentSlice) + 8.0 * t3.z) * InvGridSize.z) * 2.0 - 1.0;
    VolumeSliceVertex o;
    o.m_position = mul(float4(grid, 1.0), WorldViewProjection);
    o.m_slab = t3;
    o.m_viewDepth = mul(float4(grid, 1.0), WorldView).z;
    return o;
}

float4 RenderSlicesPS(VolumeSliceVertex p) : SV_Target
{
    float4 colour = VoxelTexture.SampleLevel(LinearClampSampler, p.m_slab, 0) * ParticleColour;
    float g = saturate((abs(p.m_viewDepth) - ParticleFogNear) * ParticleFogDistanceScale);
    g = g * g * 0.5;
    float3 rgb = colour.rgb + g * (ParticleFogColour.rgb - colour.rgb);
    return float4(rgb * colour.a, colour.a);
}

// ---- the output over the layer

struct VolumeCopyVertex {
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

VolumeCopyVertex CopyToScreenVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    VolumeCopyVertex o;
    o.m_position = float4(position.xy, 0.5, 1.0);
    o.m_uv = uv;
    return o;
}

float4 CopyToScreenPS(VolumeCopyVertex p) : SV_Target
{
    float4 c = OutputTexture.SampleLevel(LinearClampSampler, p.m_uv, 0);
    return c.a > 0.0 ? float4(c.rgb / c.a, c.a) : c;
}

#define VOLUME_COMPUTE(name, entry) \
    technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, entry())); } }

VOLUME_COMPUTE(GenerateTileParticleCounts, GenerateTileCountsCS)
VOLUME_COMPUTE(GenerateTilePointParticleCounts, GenerateTileCountsCS)
VOLUME_COMPUTE(GenerateTileOffsetCountBuffer, GenerateTileOffsetCountBufferCS)
VOLUME_COMPUTE(GenerateTileParticleBuffers, GenerateTileBuffersCS)
VOLUME_COMPUTE(GenerateTilePointParticleBuffers, GenerateTileBuffersCS)
VOLUME_COMPUTE(RenderParticlesToTile, RenderParticlesToTileCS)
VOLUME_COMPUTE(RenderPointParticlesToTile, RenderParticlesToTileCS)
VOLUME_COMPUTE(GenerateActiveTiles, GenerateActiveTilesCS)

technique11 RenderColourTiles
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderSlicesVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderSlicesPS()));
        SetBlendState(ForwardLinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderColourTilesReverse
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderSlicesVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderSlicesPS()));
        SetBlendState(ReverseLinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 CopyToScreen
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, CopyToScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
