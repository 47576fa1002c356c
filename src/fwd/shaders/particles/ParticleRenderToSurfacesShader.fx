// Particles painted onto the visible surfaces of scene objects. The live
// particles are sorted into a 64 x 64 x 64 grid of cells over a bounds box
// (each registered in the 2 x 2 x 2 block of cells whose centres surround
// it); a full-screen pass then visits every sample of a layer that belongs
// to an affected object, takes its world position (in a multi-view layer
// through the view of the sample's cell) and normal from the G-buffer, and
// adds (or max-blends) every particle of its cell as a textured disc in the
// surface's tangent plane.
//
// CountParticlesInCells     per-cell counts (atomics)
// GenerateCellOffsets       each cell's range in the index buffer
// AssignParticlesToCells    particle indices into the ranges
// RenderPointsToScreen      the painting, per sample (multisampled layers)
// RenderPointsToScreen1     the painting, per pixel (single-sample layers)

#define SCREEN_PARTICLE_OWN_INDEX_BUFFER
// COLOURBUFFER is the layer's G-buffer colour here (the object index in its
// alpha), not the particles'.
#define SCREEN_PARTICLE_LAYER_COLOUR_BUFFER
#include "ParticleScreenRenderCommon.fxh"
#include "DeferredSurfaceSample.fxh"

#define SURFACE_GRID_MAX 64u

float4x4 World : WORLD;
float4x4 WorldToGridTransform : WORLDTOGRIDTRANSFORM;
float4x4 GridToWorldTransform : GRIDTOWORLDTRANSFORM;
float GridSize : GRIDSIZE = 64.0;
float SizeRandomisation : SIZERANDOMISATION = 0.0;
uint BlendModeMax : BLENDMODEMAX = 0;

Texture2D<float4> ParticleTexture : PARTICLETEXTURE;
Texture3D<uint> GridCountTexture : GRIDCOUNTTEXTURE;
Texture3D<uint> GridOffsetTexture : GRIDOFFSETTEXTURE;
RWTexture3D<uint> RWGridCountTexture : RWGRIDCOUNTTEXTURE;
RWTexture3D<uint> RWGridOffsetTexture : RWGRIDOFFSETTEXTURE;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<uint> RWParticleIndexBuffer : RWPARTICLEINDEXBUFFER;
StructuredBuffer<uint> ParticleIndexBuffer : PARTICLEINDEXBUFFER;

// The layer's normals and the buffer painted: one sample, or multisampled
// (its colour, depth and positions: DeferredSurfaceSample.fxh).
Texture2D<float4> NormalBuffer : NORMALBUFFER;
Texture2D<float4> SourceBuffer : SOURCEBUFFER;
Texture2DMS<float4> NormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float4> SourceBufferMS : SOURCEBUFFERMS;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

// A particle that paints: live, of a selected emitter, visible.
bool SurfaceParticleTakesPart(uint index)
{
    return index < NumParticles && ScreenParticleSlotValid(index) && ScreenParticleLifeFraction(index) > 0.0
           && ScreenParticleEmitterSelected(index) && ScreenParticleShadedColour(index).w * ParticleAlpha > 0.0;
}

// The particle's grid coordinate; false outside [0, 1) on any axis.
bool SurfaceGridCoordinate(uint index, out float3 g)
{
    float4 world = mul(float4(PositionLifeBuffer[index].xyz, 1.0), World);
    float4 grid = mul(float4(world.xyz, 1.0), WorldToGridTransform);
    g = grid.xyz / (abs(grid.w) > 1e-20 ? grid.w : 1.0);
    return all(g >= 0.0) && all(g < 1.0);
}

uint3 SurfaceGridSize()
{
    uint3 size;
    RWGridCountTexture.GetDimensions(size.x, size.y, size.z);
    return min(size, uint3(SURFACE_GRID_MAX, SURFACE_GRID_MAX, SURFACE_GRID_MAX));
}

// The base cell of the particle's 2 x 2 x 2 block (never below 0: the
// coordinate is at least -0.5 and truncates toward zero).
uint3 SurfaceBaseCell(float3 g) { return uint3(max(trunc(g * GridSize - 0.5), 0.0)); }

[numthreads(64, 1, 1)]
void CountParticlesInCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    float3 g;
    if (!SurfaceParticleTakesPart(index) || !SurfaceGridCoordinate(index, g))
        return;
    uint3 base = SurfaceBaseCell(g);
    uint3 size = SurfaceGridSize();
    [unroll] for (uint n = 0u; n < 8u; ++n) {
        uint3 cell = base + uint3(n & 1u, (n >> 1) & 1u, (n >> 2) & 1u);
        if (all(cell < size))
            InterlockedAdd(RWGridCountTexture[cell], 1u);
    }
}

[numthreads(4, 4, 4)]
void GenerateCellOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 size;
    RWGridOffsetTexture.GetDimensions(size.x, size.y, size.z);
    uint3 countSize;
    uint levels;
    GridCountTexture.GetDimensions(0, countSize.x, countSize.y, countSize.z, levels);
    if (any(id >= size) || any(id >= countSize))
        return;
    uint count = GridCountTexture.Load(int4(id, 0));
    uint offset;
    InterlockedAdd(RWCounterBuffer[0], count, offset);
    RWGridOffsetTexture[id] = offset;
}

[numthreads(64, 1, 1)]
void AssignParticlesToCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    float3 g;
    if (!SurfaceParticleTakesPart(index) || !SurfaceGridCoordinate(index, g))
        return;
    uint3 base = SurfaceBaseCell(g);
    uint3 size = SurfaceGridSize();
    uint capacity, stride;
    RWParticleIndexBuffer.GetDimensions(capacity, stride);
    [unroll] for (uint n = 0u; n < 8u; ++n) {
        uint3 cell = base + uint3(n & 1u, (n >> 1) & 1u, (n >> 2) & 1u);
        if (!all(cell < size))
            continue;
        uint k;
        InterlockedAdd(RWGridCountTexture[cell], 1u, k);
        uint slot = GridOffsetTexture.Load(int4(cell, 0)) + k;
        if (slot < capacity)
            RWParticleIndexBuffer[slot] = index;
    }
}

// The colour of a surface point with its painted particles added.
float3 PaintSurface(float3 colour, float3 position, float3 normal)
{
    float3 n = normalize(normal);
    float3 a = abs(n.y) > 0.9 ? float3(0.0, 0.0, 1.0) : float3(0.0, 1.0, 0.0);
    float3 t = normalize(cross(n, a));
    float3 b = normalize(cross(n, t));

    float4 grid = mul(float4(position, 1.0), WorldToGridTransform);
    float3 gc = grid.xyz / (abs(grid.w) > 1e-20 ? grid.w : 1.0) * GridSize;
    uint3 size;
    uint levels;
    GridCountTexture.GetDimensions(0, size.x, size.y, size.z, levels);
    if (any(gc >= float3(size)) || any(gc >= GridSize))
        return colour;
    uint3 cell = uint3(max(trunc(gc), 0.0)); // clamped before the conversion
    uint count = GridCountTexture.Load(int4(cell, 0));
    uint offset = GridOffsetTexture.Load(int4(cell, 0));
    uint entries, stride;
    ParticleIndexBuffer.GetDimensions(entries, stride);
    float3 acc = colour;
    for (uint k = 0u; k < count; ++k) {
        if (offset + k >= entries)
            break;
        uint j = ParticleIndexBuffer[offset + k];
        if (j >= NumParticles || !ScreenParticleSlotValid(j))
            continue;
        float4 shaded = ScreenParticleShadedColour(j);
        float luminance = 1.0 + LuminanceRandomness * ScreenParticleRandom(2u * j + 6531u);
        float sizeFactor = 1.0 + SizeRandomisation * ScreenParticleRandom(3u * j + 123181u);
        float a4 = shaded.a;
        float r = a4 * ParticleSize * sizeFactor;
        if (!(r > 0.0))
            continue; // a disc of no size paints nothing
        float3 c = shaded.rgb * luminance;
        float3 d = mul(float4(PositionLifeBuffer[j].xyz, 1.0), World).xyz - position;
        float2 uv = float2(dot(d, t) / r, dot(d, b) / r) * 0.5 + 0.5;
        float4 texel = ParticleTexture.SampleLevel(LinearClampSampler, uv, 0);
        float x = saturate(length(d) / r);
        float w = (1.0 - x * x * x * x) * a4 * ParticleAlpha * texel.a;
        float3 paint = c * texel.rgb * w;
        acc = BlendModeMax != 0u ? max(acc, paint) : acc + paint;
    }
    return acc;
}

// The view-space normal of the G-buffer in the world (the views of a
// multi-view layer share the camera's view space).
float3 SurfaceNormal(float4 encoded) { return mul(float4(encoded.xyz, 0.0), SurfaceViewInverse).xyz; }

// The painted buffer's sample with the particles of its surface added;
// samples of other objects and of the background stay as they are.
float4 PaintSample(float4 source, float2 pixelCentre, uint sampleIndex, float4 normal)
{
    const SurfaceSample s = LoadSurfaceSample(pixelCentre, sampleIndex);
    if (!SurfaceObjectChosen(s.colour.a) || !(s.depth < 1.0))
        return source;
    return float4(PaintSurface(source.rgb, s.world, SurfaceNormal(normal)), source.a);
}

float4 RenderPointsToScreenPS(ScreenParticleFullScreenVertex input, uint sample : SV_SampleIndex) : SV_Target
{
    int2 pixel = int2(input.m_position.xy);
    return PaintSample(SourceBufferMS.Load(pixel, sample), input.m_position.xy, sample,
                       NormalBufferMS.Load(pixel, sample));
}

float4 RenderPointsToScreen1PS(ScreenParticleFullScreenVertex input) : SV_Target
{
    int3 pixel = int3(int2(input.m_position.xy), 0);
    return PaintSample(SourceBuffer.Load(pixel), input.m_position.xy, 0u, NormalBuffer.Load(pixel));
}

#define SURFACE_SCREEN_PASS(ps)                                                                              \
    pass p0                                                                                                  \
    {                                                                                                        \
        SetVertexShader(CompileShader(vs_5_0, ScreenParticleFullScreenVS()));                                \
        SetGeometryShader(NULL);                                                                             \
        SetPixelShader(CompileShader(ps_5_0, ps()));                                                         \
        SetBlendState(NoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                                      \
        SetDepthStencilState(NoDepthState, 0);                                                               \
        SetRasterizerState(DefaultRasterState);                                                              \
    }

technique11 CountParticlesInCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, CountParticlesInCellsCS())); } }
technique11 GenerateCellOffsets { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellOffsetsCS())); } }
technique11 AssignParticlesToCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, AssignParticlesToCellsCS())); } }
technique11 RenderPointsToScreen { SURFACE_SCREEN_PASS(RenderPointsToScreenPS) }
technique11 RenderPointsToScreen1 { SURFACE_SCREEN_PASS(RenderPointsToScreen1PS) }
