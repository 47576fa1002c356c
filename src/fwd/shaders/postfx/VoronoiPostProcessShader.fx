// "Voronoi Post Process": cells around seeds on the screen.
//
// Generate2DParticles        one seed per particle: its screen position in
//                            texture coordinates (dead particles far off
//                            screen), a random warp offset and a scale.
// GenerateObject2DParticles  the same for the vertices of an object.
// FindClosestParticle        per 8 x 8 pixel group, the seeds near the
//                            group's centre (at most 64), then per pixel the
//                            nearest and second-nearest among them.
// Voronoi                    shifts, cracks and splits the image along the
//                            cell borders.
// VoronoiColours             paints every cell with the colour towards its
//                            seed, dark on the borders.
//
// Every index into a buffer or image is kept inside it (seed indices below
// NumParticles, which the node keeps within the seed entries; records
// inside the image): OpenGL leaves out-of-range reads and writes undefined.
#include "PostProcessCommon.h"

float4x4 World : WORLD;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ViewProjection : VIEWPROJECTION;
float2 InvInputSize : INVINPUTSIZE;
int InputWidth : INPUTWIDTH;
int InputHeight : INPUTHEIGHT;
float WarpAmount : WARPAMOUNT;
float Amount : AMOUNT;
float NoiseDistortion : NOISEDISTORTION;
float CrackAmount : CRACKAMOUNT;
float ChromaticAberration : CHROMATICABERRATION;
float CurrentTime : CURRENTTIME;
uint NumParticles : NUMPARTICLES;
uint VignetteEnabled : VIGNETTEENABLED;
float2 VignettePos : VIGNETTEPOS;
float2 VignetteScale : VIGNETTESCALE;

Texture2D InputBuffer : INPUTBUFFER;
SamplerState VoronoiLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct VoronoiFloat4 { float4 v; };
struct VoronoiUInt2 { uint2 v; };
struct VoronoiFloat2 { float2 v; };
struct ClosestParticle { uint index1; float distance1; uint index2; float distance2; };

StructuredBuffer<VoronoiFloat4> ParticlePositionLifeBuffer : PARTICLEPOSITIONLIFEBUFFER;
StructuredBuffer<VoronoiFloat4> ParticleVelocityTimeBuffer : PARTICLEVELOCITYTIMEBUFFER;
StructuredBuffer<VoronoiUInt2> ParticleShadedColourBuffer : PARTICLESHADEDCOLOURBUFFER;
RWStructuredBuffer<VoronoiFloat2> RWParticle2DPositionBuffer : RWPARTICLE2DPOSTIIONBUFFER;
RWStructuredBuffer<VoronoiFloat2> RWParticleWarpOffsets : RWPARTICLEWARPOFFSETS;
RWStructuredBuffer<VoronoiFloat2> RWParticleScales : RWPARTICLESCALES;
StructuredBuffer<VoronoiFloat2> Particle2DPositions : PARTICLE2DPOSITIONS;
StructuredBuffer<VoronoiFloat2> ParticleWarpOffsets : PARTICLEWARPOFFSETS;
StructuredBuffer<VoronoiFloat2> ParticleScales : PARTICLESCALES;
RWStructuredBuffer<ClosestParticle> RWClosestParticleBuffer : RWCLOSESTPARTICLEBUFFER;
StructuredBuffer<ClosestParticle> ClosestParticleBuffer : CLOSESTPARTICLEBUFFER;

// ---------------------------------------------------------------------------
// Seeds

uint VoronoiHash(uint m)
{
    uint k = m ^ (m << 13);
    return (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float VoronoiRandom(uint m)
{
    return float(VoronoiHash(m)) * (1.0 / 1073741824.0) - 1.0;
}

// The screen position of a clip-space point in texture coordinates.
float2 VoronoiScreenPosition(float4 clip, bool dead)
{
    float2 p = clip.xy / clip.w;
    if (dead) p.x += 10000.0;
    return float2(0.5 * p.x + 0.5, 0.5 - 0.5 * p.y);
}

void VoronoiWriteSeed(uint i, float2 position, float2 warp)
{
    VoronoiFloat2 p; p.v = position;
    VoronoiFloat2 o; o.v = warp;
    VoronoiFloat2 s; s.v = float2(1.0, 1.0);
    RWParticle2DPositionBuffer[i] = p;
    RWParticleWarpOffsets[i] = o;
    RWParticleScales[i] = s;
}

[numthreads(64, 1, 1)]
void Generate2DParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumParticles) {
        // Entries past the seeds are never searched; keep them off screen.
        VoronoiWriteSeed(i, float2(10000.0, 0.0), float2(0.0, 0.0));
        return;
    }
    float4 positionLife = ParticlePositionLifeBuffer[i].v;
    float4 velocityTime = ParticleVelocityTimeBuffer[i].v;
    float alpha = f16tof32(ParticleShadedColourBuffer[i].v.y >> 16);
    bool dead = alpha < 0.001 || positionLife.w < 0.0001;
    float2 position = VoronoiScreenPosition(mul(float4(positionLife.xyz, 1.0), ViewProjection), dead);
    float lifeFraction = velocityTime.w != 0.0 ? positionLife.w / velocityTime.w : 0.0;
    float2 warp = float2(VoronoiRandom(2u * i), VoronoiRandom(2u * i + 1u)) * saturate(alpha) * lifeFraction * WarpAmount;
    VoronoiWriteSeed(i, position, warp);
}

[numthreads(64, 1, 1)]
void GenerateObject2DParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumParticles) {
        VoronoiWriteSeed(i, float2(10000.0, 0.0), float2(0.0, 0.0));
        return;
    }
    float3 position = ParticlePositionLifeBuffer[i].v.xyz;
    float2 screen = VoronoiScreenPosition(mul(float4(position, 1.0), WorldViewProjection), false);
    float u = float(VoronoiHash(13u * i + 17u)) * (1.0 / 2147483648.0) + 0.5;
    float v = float(VoronoiHash(93u * i + 1337u)) * (1.0 / 4294967296.0);
    float2 warp = float2(VoronoiRandom(2u * i), VoronoiRandom(2u * i + 1u)) * abs(sin(u * CurrentTime * 0.01 + v)) * WarpAmount;
    VoronoiWriteSeed(i, screen, warp);
}

// ---------------------------------------------------------------------------
// Noise displacement of the search points

float VoronoiNoiseHash(float n)
{
    return frac(sin(n) * 43758.546875);
}

float VoronoiNoise2(float2 x)
{
    float2 p = floor(x);
    float2 f = frac(x);
    f = f * f * (3.0 - 2.0 * f);
    float n = p.x + p.y * 57.0;
    return lerp(lerp(VoronoiNoiseHash(n), VoronoiNoiseHash(n + 1.0), f.x),
                lerp(VoronoiNoiseHash(n + 57.0), VoronoiNoiseHash(n + 58.0), f.x), f.y);
}

float VoronoiNoise3(float3 x)
{
    float3 p = floor(x);
    float3 f = frac(x);
    f = f * f * (3.0 - 2.0 * f);
    float n = p.x + p.y * 57.0 + p.z * 113.0;
    float a = lerp(lerp(VoronoiNoiseHash(n), VoronoiNoiseHash(n + 1.0), f.x),
                   lerp(VoronoiNoiseHash(n + 57.0), VoronoiNoiseHash(n + 58.0), f.x), f.y);
    float b = lerp(lerp(VoronoiNoiseHash(n + 113.0), VoronoiNoiseHash(n + 114.0), f.x),
                   lerp(VoronoiNoiseHash(n + 170.0), VoronoiNoiseHash(n + 171.0), f.x), f.y);
    return lerp(a, b, f.z);
}

float2 VoronoiDisplace(float2 p)
{
    if (NoiseDistortion == 0.0) return p;
    p.y += 0.01 * NoiseDistortion * sin(6.0 * p.x);
    p.x += 0.008 * NoiseDistortion *
           (0.5 * VoronoiNoise2(20.0 * p) + 0.25 * VoronoiNoise2(40.0 * p) + 0.125 * VoronoiNoise2(80.0 * p));
    float2 q = 17.0 * p + 0.1;
    p.y += 0.008 * NoiseDistortion *
           (0.5 * VoronoiNoise3(float3(q, 0.9)) + 0.25 * VoronoiNoise3(float3(2.0 * q, 1.8)) +
            0.125 * VoronoiNoise3(float3(4.0 * q, 3.6)));
    return p;
}

// ---------------------------------------------------------------------------
// Nearest seeds

#define VORONOI_CANDIDATES 64

groupshared uint gVoronoiNearest;
groupshared uint gVoronoiSecond;
groupshared uint gVoronoiCount;
groupshared uint gVoronoiCandidates[VORONOI_CANDIDATES];
groupshared uint gVoronoiBestIndex[64];
groupshared float gVoronoiBestDistance[64];

float VoronoiSeedDistance(uint k, float2 q)
{
    return length((Particle2DPositions[k].v - q) * ParticleScales[k].v);
}


[numthreads(8, 8, 1)]
void FindClosestParticleCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint t : SV_GroupIndex)
{
    uint seeds = NumParticles;
    float2 centre = VoronoiDisplace(float2(8u * group.xy + 4u) * InvInputSize);
    float2 q = VoronoiDisplace(float2(id.xy) * InvInputSize);
    if (t == 0) {
        gVoronoiNearest = asuint(1.0);
        gVoronoiSecond = asuint(1.0);
        gVoronoiCount = 0;
    }
    GroupMemoryBarrierWithGroupSync();

    for (uint k = t; k < seeds; k += 64u)
        InterlockedMin(gVoronoiNearest, asuint(saturate(0.1 * VoronoiSeedDistance(k, centre))));
    GroupMemoryBarrierWithGroupSync();
    float nearest = asfloat(gVoronoiNearest);

    for (uint k2 = t; k2 < seeds; k2 += 64u) {
        float d = VoronoiSeedDistance(k2, centre);
        if (d > 10.0 * nearest + 0.001) InterlockedMin(gVoronoiSecond, asuint(saturate(0.1 * d)));
    }
    GroupMemoryBarrierWithGroupSync();
    // A pixel of the group lies within r of the centre, so its nearest and
    // second-nearest seeds lie within the centre's second distance + 2r.
    float reach = 10.0 * asfloat(gVoronoiSecond) + 2.0 * length(4.0 * InvInputSize) + length(InvInputSize);

    for (uint k3 = t; k3 < seeds; k3 += 64u) {
        if (VoronoiSeedDistance(k3, centre) < reach) {
            uint slot;
            InterlockedAdd(gVoronoiCount, 1u, slot);
            if (slot < VORONOI_CANDIDATES) gVoronoiCandidates[slot] = k3;
        }
    }
    GroupMemoryBarrierWithGroupSync();

    // The running bests live in group memory (one slot per thread): kept in
    // registers, the driver's compiler reports the loop's carried values as
    // read before written.
    uint count = min(gVoronoiCount, (uint)VORONOI_CANDIDATES);
    gVoronoiBestIndex[t] = 0;
    gVoronoiBestDistance[t] = 10000.0;
    for (uint c = 0; c < count; ++c) {
        uint k4 = gVoronoiCandidates[c];
        float d = VoronoiSeedDistance(k4, q);
        if (d < gVoronoiBestDistance[t]) {
            gVoronoiBestDistance[t] = d;
            gVoronoiBestIndex[t] = k4;
        }
    }
    uint index1 = gVoronoiBestIndex[t];
    float distance1 = gVoronoiBestDistance[t];
    gVoronoiBestDistance[t] = 10000.0;
    for (uint c2 = 0; c2 < count; ++c2) {
        uint k5 = gVoronoiCandidates[c2];
        float d = VoronoiSeedDistance(k5, q);
        if (k5 != index1 && d < gVoronoiBestDistance[t]) {
            gVoronoiBestDistance[t] = d;
            gVoronoiBestIndex[t] = k5;
        }
    }
    uint index2 = gVoronoiBestIndex[t];
    float distance2 = gVoronoiBestDistance[t];
    if (id.x < (uint)InputWidth && id.y < (uint)InputHeight) {
        ClosestParticle r;
        r.index1 = index1; r.distance1 = distance1; r.index2 = index2; r.distance2 = distance2;
        RWClosestParticleBuffer[id.y * (uint)InputWidth + id.x] = r;
    }
}

// ---------------------------------------------------------------------------
// Drawing

uint VoronoiRecordIndex(int2 p)
{
    p = clamp(p, int2(0, 0), int2(InputWidth - 1, InputHeight - 1));
    return uint(p.y) * uint(InputWidth) + uint(p.x);
}

ClosestParticle VoronoiRecord(int2 p)
{
    return ClosestParticleBuffer[VoronoiRecordIndex(p)];
}

float2 VoronoiSeedPosition(uint k)
{
    return k < NumParticles ? Particle2DPositions[k].v : float2(0.0, 0.0);
}

float2 VoronoiSeedWarp(uint k)
{
    return k < NumParticles ? ParticleWarpOffsets[k].v : float2(0.0, 0.0);
}

// How many of the five pixels centred on p have another nearest seed
// (written out: the driver's compiler misreads the counting loop).
float VoronoiEdgeRow(int2 p, uint index)
{
    return float(VoronoiRecord(p + int2(-2, 0)).index1 != index) + float(VoronoiRecord(p + int2(-1, 0)).index1 != index) +
           float(VoronoiRecord(p).index1 != index) + float(VoronoiRecord(p + int2(1, 0)).index1 != index) +
           float(VoronoiRecord(p + int2(2, 0)).index1 != index);
}

float4 VoronoiPS(PostProcessVertex v) : SV_Target
{
    int2 pixel = int2(v.position.xy);
    float2 uv = float2(pixel) * InvInputSize;
    float4 input = InputBuffer.Load(int3(pixel, 0));
    ClosestParticle r = VoronoiRecord(pixel);
    float delta = r.distance2 - r.distance1;
    float2 offset = VoronoiSeedWarp(r.index1);
    if (length(VoronoiSeedPosition(r.index1) - float2(0.5, 0.5)) < 0.05) offset = float2(0.0, 0.0);

    float edges = VoronoiEdgeRow(pixel + int2(0, -2), r.index1) + VoronoiEdgeRow(pixel + int2(0, -1), r.index1) +
                  VoronoiEdgeRow(pixel, r.index1) + VoronoiEdgeRow(pixel + int2(0, 1), r.index1) +
                  VoronoiEdgeRow(pixel + int2(0, 2), r.index1);
    float e = min(0.1 * edges, 1.0);

    float crack = max(1.0 - 500.0 * abs(delta) / max(CrackAmount, 0.01), 0.0);
    float edge = max(1.0 - 200.0 * abs(delta), 0.0);
    float2 w = 0.1 * offset * saturate(Amount);
    float ca = (abs(offset.x) + edge) * ChromaticAberration;
    float4 colour = InputBuffer.SampleLevel(VoronoiLinearClamp, uv + w, 0);
    colour.g = InputBuffer.SampleLevel(VoronoiLinearClamp, uv + w * (1.0 + 0.07 * ca), 0).g;
    colour.b = InputBuffer.SampleLevel(VoronoiLinearClamp, uv + w * (1.0 + 0.15 * ca), 0).b;
    float k = saturate((crack * CrackAmount - 0.5) * 5.0 + 0.5) * min(e * e + 0.1, 1.0);
    return PostProcessBlend(input, colour * (1.0 - k * Amount));
}

float4 VoronoiColoursPS(PostProcessVertex v) : SV_Target
{
    int2 pixel = int2(v.position.xy);
    float2 uv = float2(pixel) * InvInputSize;
    float4 input = InputBuffer.Load(int3(pixel, 0));
    ClosestParticle r = VoronoiRecord(pixel);
    float delta = r.distance2 - r.distance1;
    float2 seed = VoronoiSeedPosition(r.index1);
    float4 colour = InputBuffer.SampleLevel(VoronoiLinearClamp, uv + Amount * (seed - uv), 0);
    float a = max(1.0 - 300.0 * abs(delta), 0.0);
    float b = max(1.0 - 100.0 * abs(delta), 0.0);
    return PostProcessBlend(input, colour * (1.0 + 0.2 * b) * (1.0 - a));
}

technique11 Generate2DParticles { pass p0 { SetComputeShader(CompileShader(cs_5_0, Generate2DParticlesCS())); } }
technique11 GenerateObject2DParticles { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateObject2DParticlesCS())); } }
technique11 FindClosestParticle { pass p0 { SetComputeShader(CompileShader(cs_5_0, FindClosestParticleCS())); } }
technique11 Voronoi { POST_PROCESS_PASS(VoronoiPS) }
technique11 VoronoiColours { POST_PROCESS_PASS(VoronoiColoursPS) }
