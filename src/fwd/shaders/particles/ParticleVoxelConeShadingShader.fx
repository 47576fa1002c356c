// Voxel cone shading: particles (and trail points) lit by point and spot
// lights with self-shadowing. The particles' shaded alpha (trail points:
// 1) is summed into a GridSize-cubed grid over the box [-1, 1]^3 of the
// grid frame (WorldInverse maps into it; fixed point, 1/65536 a unit),
// filtered into a five-level chain of opacity volumes (level 0 from the
// 3 x 3 x 3 neighbourhood of the sums, each further level from the
// neighbourhood of twice its cell in the level before), and each particle
// marches a widening cone towards each light through the chain: the light
// arrives attenuated by exp(-opacity x DensityScale). Only opacity is
// kept: the march reads nothing else. Distances of 0, equal radii and
// equal cone angles are guarded; the counts read from the light record
// are bounded by its arrays.

#include "ParticleShadingCommon.fxh"

float4x4 WorldInverse : WORLDINVERSE;
float DensityScale : DENSITYSCALE;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
int3 GridDimensions : GRIDDIMENSIONS;
float TrailDecayDelta : TRAILDECAYDELTA;
float CurrentTrailFrame : CURRENTTRAILFRAME;
uint TrailVertexCount : TRAILVERTEXCOUNT;
uint VoxelConeLevel : VOXELCONELEVEL;

cbuffer LightConstantBuffer
{
    ForwardLightingConstantBufferStruct LightsBuffer;
};

struct VoxelConeShadedElement { uint2 v; };
struct VoxelConeTrailPoint { uint m_colour; uint m_spawnIndex; };
struct VoxelConeTrailPointElement { VoxelConeTrailPoint v; };
struct VoxelConeTrailPositionElement { float4 v; };
StructuredBuffer<VoxelConeShadedElement> ShadedColourBuffer : SHADEDCOLOURBUFFER;
StructuredBuffer<VoxelConeTrailPositionElement> TrailVertexPositionBuffer : TRAILVERTEXPOSITIONBUFFER;
RWStructuredBuffer<VoxelConeTrailPointElement> RWTrailVertexBuffer : RWTRAILVERTEXBUFFER;

RWTexture3D<uint> RWVoxelConeSplatTexture : RWVOXELCONESPLATTEXTURE;
Texture3D<uint> VoxelConeSplatTexture : VOXELCONESPLATTEXTURE;
RWTexture3D<float> RWVoxelConeTexture : RWVOXELCONETEXTURE;
Texture3D<float> VoxelConeSource : VOXELCONESOURCE;
Texture3D<float> VoxelConeTexture0 : VOXELCONETEXTURE0;
Texture3D<float> VoxelConeTexture1 : VOXELCONETEXTURE1;
Texture3D<float> VoxelConeTexture2 : VOXELCONETEXTURE2;
Texture3D<float> VoxelConeTexture3 : VOXELCONETEXTURE3;
Texture3D<float> VoxelConeTexture4 : VOXELCONETEXTURE4;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

#define VOXEL_CONE_FIXED_POINT 65536.0
#define VOXEL_CONE_LEVELS 5
#define VOXEL_CONE_NORMALISE 0.0958969221
#define VOXEL_CONE_MIN_DISTANCE 1e-6

// ---- splat

void VoxelConeSplat(float3 position, float alpha)
{
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    if (!(alpha > 0.0) || any(q < -1.0) || any(q >= 1.0))
        return;
    int3 cell = min(int3(floor((q * 0.5 + 0.5) * GridSize)), GridDimensions - 1);
    InterlockedAdd(RWVoxelConeSplatTexture[uint3(cell)], uint(min(alpha, 1024.0) * VOXEL_CONE_FIXED_POINT + 0.5));
}

[numthreads(64, 1, 1)]
void RenderParticlesToGridCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    uint shaded, stride;
    ShadedColourBuffer.GetDimensions(shaded, stride);
    if (!ShadingSourceInRange(index) || index >= shaded || !(PositionLifeBuffer[index].w > 0.0))
        return;
    VoxelConeSplat(PositionLifeBuffer[index].xyz, ShadingUnpackHalves(ShadedColourBuffer[index].v).w);
}

[numthreads(64, 1, 1)]
void RenderTrailParticlesToGridCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    uint positions, stride;
    TrailVertexPositionBuffer.GetDimensions(positions, stride);
    if (index >= TrailVertexCount || index >= positions)
        return;
    VoxelConeSplat(TrailVertexPositionBuffer[index].v.xyz, 1.0);
}

// ---- the opacity chain

static const float VoxelConeWeights[4] = {1.0, 0.55, 0.36360389, 0.220577136};

float VoxelConeWeight(int3 o) { return VoxelConeWeights[abs(o.x) + abs(o.y) + abs(o.z)]; }

[numthreads(4, 4, 4)]
void GenerateLevel0CS(uint3 id : SV_DispatchThreadID)
{
    if (any(int3(id) >= GridDimensions))
        return;
    float sum = 0.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 c = int3(id) + int3(x, y, z);
                if (any(c < 0) || any(c >= GridDimensions))
                    continue;
                float a = float(VoxelConeSplatTexture.Load(int4(c, 0))) / VOXEL_CONE_FIXED_POINT;
                sum += VoxelConeWeight(int3(x, y, z)) * saturate(a * 0.3);
            }
    RWVoxelConeTexture[id] = sum * VOXEL_CONE_NORMALISE;
}

[numthreads(4, 4, 4)]
void GenerateLevelCS(uint3 id : SV_DispatchThreadID)
{
    int3 size = max(GridDimensions >> VoxelConeLevel, int3(1, 1, 1));
    int3 source = max(GridDimensions >> (VoxelConeLevel - 1u), int3(1, 1, 1));
    if (any(int3(id) >= size))
        return;
    float sum = 0.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 c = int3(id) * 2 + int3(x, y, z);
                if (any(c < 0) || any(c >= source))
                    continue;
                sum += VoxelConeWeight(int3(x, y, z)) * VoxelConeSource.Load(int4(c, 0));
            }
    RWVoxelConeTexture[id] = sum * VOXEL_CONE_NORMALISE;
}

// ---- the cone march

// The opacity at grid coordinate g of the level nearest to lod.
float VoxelConeOpacity(float3 g, float lod)
{
    int level = clamp(int(floor(lod + 0.5)), 0, VOXEL_CONE_LEVELS - 1);
    if (level == 0) return VoxelConeTexture0.SampleLevel(LinearClampSampler, g, 0);
    if (level == 1) return VoxelConeTexture1.SampleLevel(LinearClampSampler, g, 0);
    if (level == 2) return VoxelConeTexture2.SampleLevel(LinearClampSampler, g, 0);
    if (level == 3) return VoxelConeTexture3.SampleLevel(LinearClampSampler, g, 0);
    return VoxelConeTexture4.SampleLevel(LinearClampSampler, g, 0);
}

// Opacity summed along the cone from g towards l (grid coordinates).
float VoxelConeMarch(float3 g, float3 l)
{
    float3 v = l - g;
    float distance = length(v);
    if (!(distance > VOXEL_CONE_MIN_DISTANCE))
        return 0.0;
    float3 direction = v / distance;
    float sum = 0.0, t = 0.00234375;
    for (int s = 0; s < 22; ++s) {
        float d = max(0.15 * t, 1.0 / 256.0);
        float level = log2(256.0 * d);
        float a = VoxelConeOpacity(g + t * direction, level);
        t += d * (1.0 + level * d);
        if (t < distance)
            sum += a;
    }
    return sum;
}

// 1 - smoothstep between the radii; a hard step where they are equal.
float VoxelConeAttenuation(float d, float inner, float outer)
{
    float t = outer > inner ? saturate((d - inner) / (outer - inner)) : (d <= inner ? 0.0 : 1.0);
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

float3 VoxelConeLight(float3 position)
{
    float3 g = mul(float4(position, 1.0), WorldInverse).xyz * 0.5 + 0.5;
    float3 sum = float3(0.0, 0.0, 0.0);
    uint i;
    uint points = min(LightsBuffer.m_numPointLights, (uint)MAX_POINT_LIGHTS);
    for (i = 0; i < points; ++i) {
        PointLight light = LightsBuffer.m_pointLights[i];
        float a = VoxelConeAttenuation(length(light.m_position - position), light.m_attenuationInner,
                                       light.m_attenuationOuter);
        if (!(a > 0.0))
            continue;
        float3 l = mul(float4(light.m_position, 1.0), WorldInverse).xyz * 0.5 + 0.5;
        sum += light.m_colour.rgb * exp(-VoxelConeMarch(g, l) * DensityScale) * a;
    }
    uint spots = min(LightsBuffer.m_numSpotLights, (uint)MAX_SPOT_LIGHTS);
    for (i = 0; i < spots; ++i) {
        SpotLight light = LightsBuffer.m_spotLights[i];
        // The cone is measured in the grid's frame, where the direction is.
        float3 l = mul(float4(light.m_position, 1.0), WorldInverse).xyz * 0.5 + 0.5;
        float3 toLight = l - g;
        float gridDistance = length(toLight);
        float3 direction = gridDistance > VOXEL_CONE_MIN_DISTANCE ? toLight / gridDistance : float3(0.0, 0.0, 0.0);
        float c = saturate(dot(-direction, light.m_direction));
        float range = light.m_spotAngleOuter - light.m_spotAngleInner;
        float s = abs(range) > 1e-6 ? saturate((c - light.m_spotAngleInner) / range)
                                    : (c >= light.m_spotAngleInner ? 0.0 : 1.0);
        float cone = max(1.0 - s * s * (3.0 - 2.0 * s), 0.0);
        float a = VoxelConeAttenuation(length(light.m_position - position), light.m_attenuationInner,
                                       light.m_attenuationOuter);
        if (!(cone > 0.0) || !(a > 0.0))
            continue;
        sum += light.m_colour.rgb * exp(-VoxelConeMarch(g, l) * DensityScale) * cone * a;
    }
    return sum;
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float4 s = LoadShadedColour(index);
    s.rgb *= VoxelConeLight(PositionLifeBuffer[index].xyz);
    StoreShadedColour(index, s);
}

// Trail points: RGBA8 colour words (red low) holding a quarter of the
// colour; relit and stored the same way, alpha kept.
[numthreads(64, 1, 1)]
void GenerateTrailColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    uint positions, points, stride;
    TrailVertexPositionBuffer.GetDimensions(positions, stride);
    RWTrailVertexBuffer.GetDimensions(points, stride);
    if (index >= TrailVertexCount || index >= positions || index >= points)
        return;
    uint word = RWTrailVertexBuffer[index].v.m_colour;
    float3 rgb = float3(word & 255u, (word >> 8) & 255u, (word >> 16) & 255u) * (4.0 / 255.0);
    float3 light = VoxelConeLight(TrailVertexPositionBuffer[index].v.xyz);
    uint3 lit = uint3(saturate(rgb * light * 0.25) * 255.0);
    RWTrailVertexBuffer[index].v.m_colour = (word & 0xFF000000u) | lit.x | (lit.y << 8) | (lit.z << 16);
}

technique11 RenderParticlesToGrid
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, RenderParticlesToGridCS())); }
}
technique11 RenderTrailParticlesToGrid
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, RenderTrailParticlesToGridCS())); }
}
technique11 GenerateLevel0
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateLevel0CS())); }
}
technique11 GenerateLevel
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateLevelCS())); }
}
technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
technique11 GenerateTrailColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateTrailColoursCS())); }
}
