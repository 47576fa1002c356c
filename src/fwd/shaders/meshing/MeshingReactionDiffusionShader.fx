// Gray-Scott reaction-diffusion on a voxel grid, one thread per voxel. The
// state holds two concentrations per voxel, a (first channel) and b
// (second). Every pass reads the previous state and writes a new volume.
// Optional restrictions are distance volumes of the same grid: seeding only
// where the seed restriction is 0 or less (MODE bit 2), a doubled kill rate
// where the growth restriction is negative (MODE bit 1).

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 GridToWorld : GRIDTOWORLD;
float Delta : DELTA;
float GrowthPattern : GROWTHPATTERN;
float BlendAmount : BLENDAMOUNT;
int SdfWidth : SDFWIDTH;
int SdfHeight : SDFHEIGHT;
int SdfDepth : SDFDEPTH;
int InitialisationSeed : INITIALISATIONSEED;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
float3 NoiseAspect : NOISEASPECT;
float3 InvGridSize : INVGRIDSIZE;
uint Mode : MODE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

Texture3D<float> SeedRestrictionTexture : SEEDRESTRICTIONTEXTURE;
Texture3D<float> GrowthRestrictionTexture : GROWTHRESTRICTIONTEXTURE;
Texture3D<float2> PrevStateTexture : PREVSTATETEXTURE;
RWTexture3D<float2> RWStateTexture : RWSTATETEXTURE;

int3 ReactionGridSize() { return int3(SdfWidth, SdfHeight, SdfDepth); }

bool ReactionInside(uint3 c) { return all(int3(c) < ReactionGridSize()); }

// Neighbours wrap around the grid (periodic for power-of-two sizes).
float2 ReactionState(int3 c)
{
    int3 size = ReactionGridSize();
    int3 w = (c + size) & (size - 1);
    return PrevStateTexture.Load(int4(w, 0));
}

// The integer hash that picks seeded voxels (32-bit arithmetic).
int ReactionHash(int n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7FFFFFFF;
}

[numthreads(4, 4, 4)]
void ClearStateCS(uint3 c : SV_DispatchThreadID)
{
    if (!ReactionInside(c)) return;
    RWStateTexture[c] = float2(1.0f, 0.0f);
}

[numthreads(4, 4, 4)]
void SeedStateCS(uint3 c : SV_DispatchThreadID)
{
    if (!ReactionInside(c)) return;
    float2 s = PrevStateTexture.Load(int4(c, 0));
    bool allowed = (Mode & 2u) == 0u || SeedRestrictionTexture.Load(int4(c, 0)) <= 0.0f;
    int n = int(c.x) + (int(c.y) << 8) + (int(c.z) << 16) + (InitialisationSeed << 24);
    if (allowed && ReactionHash(n) < 1048576) s.y = 1.0f;
    RWStateTexture[c] = s;
}

[numthreads(4, 4, 4)]
void UpdateStateCS(uint3 id : SV_DispatchThreadID)
{
    if (!ReactionInside(id)) return;
    int3 c = int3(id);
    float growth = saturate(GrowthPattern);
    float feed = 0.035f - 0.007f * growth;
    float kill = 0.064f + 0.004f * growth;
    float killFactor = 1.0f;
    if ((Mode & 1u) != 0u && GrowthRestrictionTexture.Load(int4(c, 0)) < 0.0f) killFactor = 2.0f;
    float2 s = ReactionState(c);
    float2 laplacian = ReactionState(c + int3(1, 0, 0)) + ReactionState(c - int3(1, 0, 0))
                       + ReactionState(c + int3(0, 1, 0)) + ReactionState(c - int3(0, 1, 0))
                       + ReactionState(c + int3(0, 0, 1)) + ReactionState(c - int3(0, 0, 1)) - 6.0f * s;
    float reaction = s.x * s.y * s.y;
    float da = 0.08f * laplacian.x - reaction + feed * (1.0f - s.x);
    float db = 0.04f * laplacian.y + reaction - (feed + kill * killFactor) * s.y;
    RWStateTexture[id] = float2(s.x + Delta * da, s.y + Delta * db);
}

technique11 ClearState
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, ClearStateCS())); }
}

technique11 SeedState
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, SeedStateCS())); }
}

technique11 UpdateState
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateStateCS())); }
}
