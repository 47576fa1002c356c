// Point affector: pulls particles towards the nearest points of a source
// (an object's vertices or another particle system's particles). The
// closest-point grid lists four candidate points per cell; each particle
// takes the candidate that attracts it most, weighed by distance
// ((1 - d / falloff distance) raised to the falloff power) and by the
// point's alpha, and moves towards it inside the affector's sphere.

#include "ParticleAffectorCommon.fxh"

struct PointAffectorSource {
    float4 position; // xyz, w unused
    float4 colour;   // alpha: the point's attraction weight
};

float AffectorRadius : AFFECTORRADIUS;
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
float PointFalloffInvDistance : POINTFALLOFFINVDISTANCE;
float PointFalloffPower : POINTFALLOFFPOWER;
uint GridSize : GRIDSIZE;

StructuredBuffer<PointAffectorSource> ActivePointBuffer : ACTIVEPOINTBUFFER;
StructuredBuffer<uint> ActivePointCountBuffer : ACTIVEPOINTCOUNTBUFFER;
StructuredBuffer<float> BoundsBuffer : BOUNDSBUFFER;
Texture3D<uint4> CellBuffer : CELLBUFFER;

// The pull of the strongest of the four candidates of position's cell
// (its weight times the unit direction to it); zero when none attracts.
float3 PointAffectorPull(float3 position)
{
    uint bounds, points, counts, stride;
    BoundsBuffer.GetDimensions(bounds, stride);
    ActivePointBuffer.GetDimensions(points, stride);
    ActivePointCountBuffer.GetDimensions(counts, stride);
    if (bounds < 6u || counts < 1u)
        return float3(0.0, 0.0, 0.0);
    uint size = max(GridSize, 1u);
    float3 b0 = float3(BoundsBuffer[0], BoundsBuffer[1], BoundsBuffer[2]);
    float3 b1 = float3(BoundsBuffer[3], BoundsBuffer[4], BoundsBuffer[5]);
    float3 extent = b1 - b0;
    // Bounds without extent on an axis (a single source point) map to the
    // axis' first cell.
    float3 t = float3(abs(extent.x) > 1e-12 ? saturate((position.x - b0.x) / extent.x) : 0.0,
                      abs(extent.y) > 1e-12 ? saturate((position.y - b0.y) / extent.y) : 0.0,
                      abs(extent.z) > 1e-12 ? saturate((position.z - b0.z) / extent.z) : 0.0);
    uint3 cell = min(uint3(floor(t * float(size))), uint3(size - 1u, size - 1u, size - 1u));
    uint4 candidates = CellBuffer.Load(int4(cell, 0));
    uint count = min(ActivePointCountBuffer[0], points);
    uint list[4] = {candidates.x, candidates.y, candidates.z, candidates.w};
    float best = 0.0;
    float3 pull = float3(0.0, 0.0, 0.0);
    for (uint k = 0u; k < 4u; ++k) {
        uint index = list[k];
        if (index >= count)
            continue;
        PointAffectorSource p = ActivePointBuffer[index];
        float3 d = p.position.xyz - position;
        float dist = length(d);
        float closeness = 1.0 - saturate(dist * PointFalloffInvDistance);
        float w = closeness > 0.0 ? pow(closeness, PointFalloffPower) * p.colour.w : 0.0;
        if (w > best) {
            best = w;
            pull = dist > 0.0 ? w * (d / dist) : float3(0.0, 0.0, 0.0);
        }
    }
    return pull;
}

// The displacement of this update at a position whose other factors
// (life, mask, weight) are given.
float3 PointAffectorDisplacement(float3 position, uint seed, float factor)
{
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float s = AffectorRadius > 0.0 ? saturate(1.0 - length(q) / AffectorRadius) * factor : 0.0;
    if (!(s > 0.0))
        return float3(0.0, 0.0, 0.0);
    float amount = s * VelocityScale * TimeDelta * (1.0 + Randomness * (AffectorUnitRandom(AffectorHash(seed)) - 1.0));
    return amount * PointAffectorPull(position);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float3 d = PointAffectorDisplacement(positionLife.xyz, index,
                                         AffectorCommonFactor(index, positionLife, velocityTime));
    RWAffectorVelocityBuffer[index] += float4(d, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    trailPoint.xyz += PointAffectorDisplacement(trailPoint.xyz, index, AffectorMaskFactor(trailPoint.xyz));
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 position = AffectorFieldPosition2D(v.m_clip);
    uint2 pixel = uint2(v.m_position.xy);
    return AffectorFieldVelocity2D(
        PointAffectorDisplacement(position, pixel.y * 2048u + pixel.x, AffectorMaskFactor(position)));
}

float4 GenerateField3DVelocitiesPS(AffectorVolumeTarget v) : SV_Target
{
    float3 position = AffectorFieldPosition3D(v.m_clip);
    return float4(PointAffectorDisplacement(position, v.m_slice, AffectorMaskFactor(position)), 0.0);
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}

technique11 GenerateTrailAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateTrailAffectorVelocitiesCS())); }
}

technique11 GenerateField2DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorFieldVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GenerateField2DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 GenerateField3DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorVolumeVS()));
        SetGeometryShader(CompileShader(gs_5_0, AffectorVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateField3DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
