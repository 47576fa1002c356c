// Velocity affector: pushes particles inside a sphere, around a line (the
// local X axis) or near a plane (the local XY plane), in a cone about the
// local Z axis (directional), away from the centre (repel) or towards it
// (attract). The strength fades linearly from the inner to the outer radius.

#include "ParticleAffectorCommon.fxh"
#include "ParticleVelocityRange.fxh"

float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
int VelocityMode : VELOCITYMODE;          // 0 directional, 1 repel, 2 attract

ModulatorRecord VelocityAmountModulator : VELOCITYAMOUNTMODULATOR;
uint VelocityAmountModulatorEnabled : VELOCITYAMOUNTMODULATORENABLED;
Texture2D<float4> VelocityAmountModulatorTexture : VELOCITYAMOUNTMODULATORTEXTURE;

// The unit direction of the push in particle space (zero at the centre in
// the repel and attract modes); seed picks the directional cone sample.
float3 VelocityDirection(float3 q, uint seed)
{
    float3x3 rotation = (float3x3)World;
    if (VelocityMode == 1 || VelocityMode == 2) {
        float l = length(q);
        if (l <= 0.0001)
            return float3(0.0, 0.0, 0.0);
        float3 d = mul((VelocityMode == 1 ? q : -q) / l, rotation);
        float m = length(d);
        return m > 0.0 ? d / m : float3(0.0, 0.0, 0.0);
    }
    float3 d = mul(VelocityConeDirection(seed), rotation);
    float m = length(d);
    return m > 0.0 ? d / m : float3(0.0, 0.0, 0.0);
}

// The displacement of this update at a particle-space position whose other
// factors (life, mask, weight) are given.
float3 VelocityDisplacement(float3 position, uint seed, float factor)
{
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float s = factor * VelocityFalloff(q);
    if (!(s > 0.0))
        return float3(0.0, 0.0, 0.0);
    float amount = s * VelocityScale * TimeDelta
                   * (1.0 + Randomness * (AffectorUnitRandom(AffectorHash(seed)) - 1.0));
    return amount * VelocityDirection(q, seed);
}

// The push of this update on slot index (zero when the emitter mask leaves
// the particle alone).
float3 FusedAffectorPush(uint index, float4 positionLife, float4 velocityTime)
{
    if (!AffectorSelectsParticle(index))
        return float3(0.0, 0.0, 0.0);
    float3 d = VelocityDisplacement(positionLife.xyz, index, AffectorCommonFactor(index, positionLife, velocityTime));
    if (VelocityAmountModulatorEnabled != 0u)
        d *= EvaluateModulator(VelocityAmountModulator, VelocityAmountModulatorTexture, positionLife.xyz,
                               velocityTime.xyz, positionLife.w, velocityTime.w);
    return d;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float3 d = FusedAffectorPush(index, PositionLifeBuffer[index], VelocityTimeBuffer[index]);
    RWAffectorVelocityBuffer[index] += float4(d, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    trailPoint.xyz += VelocityDisplacement(trailPoint.xyz, index, AffectorMaskFactor(trailPoint.xyz));
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 position = AffectorFieldPosition2D(v.m_clip);
    uint2 pixel = uint2(v.m_position.xy);
    float3 displacement = VelocityDisplacement(position, pixel.y * 2048u + pixel.x, AffectorMaskFactor(position));
    return AffectorFieldVelocity2D(displacement);
}

// The seed is the texel's angular sector about the field's Z axis.
float4 GenerateField3DVelocitiesPS(AffectorVolumeTarget v) : SV_Target
{
    float3 position = AffectorFieldPosition3D(v.m_clip);
    uint sector = uint((atan2(v.m_clip.y, v.m_clip.x) / 6.28 + 0.5) * 1000.0);
    return float4(VelocityDisplacement(position, sector, AffectorMaskFactor(position)), 0.0);
}

#include "ParticleAffectorTechniques.fxh"
#include "ParticleFusedUpdate.fxh"
