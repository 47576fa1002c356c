// Vortex affector: swirls particles about the local Z axis inside a sphere
// of AffectorRadius. Each particle's swirl axis is tilted by a random
// offset of up to VelocitySpread radians per component; the speed grows
// with the distance d from the centre by max(1 + d VortexAngleScale, 0).
// The moved point is pulled back onto its orbit (the sphere of radius d)
// except for the OutwardVelocityBlendAmount of the move.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float VelocitySpread : VELOCITYSPREAD;
float VelocityScale : VELOCITYSCALE;
float VortexAngleScale : VORTEXANGLESCALE;
float Randomness : RANDOMNESS;
float OutwardVelocityBlendAmount : OUTWARDVELOCITYBLENDAMOUNT;

// The swirl's displacement of a particle-space position whose other
// factors (life, mask, weight) are given. Nothing for a radius of 0 and
// for points on the axis, whose tangent has no direction.
float3 VortexDisplacement(float3 position, uint seed, float factor)
{
    if (!(AffectorRadius > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float d = length(q);
    float s = saturate(1.0 - d / AffectorRadius) * factor;
    float axial = length(q.xy);
    if (!(s > 0.0) || !(axial > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3 h = float3(AffectorHash(seed * 13u + 1337u), AffectorHash(seed * 23u + 31271u),
                      AffectorHash(seed * 7u + 19u));
    float3 b = normalize(VelocitySpread * h * (1.0 / 2147483648.0) + float3(0.0, 1.0, 0.0));
    float2 r = q.xy / axial;
    float3 t = float3(r.y * b.y, -r.x * b.y, r.x * b.x - r.y * b.z);
    float3 turned = mul(t, (float3x3)World);
    float m = length(turned);
    if (!(m > 0.0))
        return float3(0.0, 0.0, 0.0);
    float k = max(1.0 + d * VortexAngleScale, 0.0);
    float a = s * VelocityScale * TimeDelta * (1.0 + Randomness * (AffectorUnitRandom(AffectorHash(seed)) - 1.0));
    float3 p1 = position + a * k * (turned / m);
    float3 l1 = mul(float4(p1, 1.0), WorldInverse).xyz;
    float l = length(l1);
    float3 o = l > 0.0 ? l1 * (d / l) : l1;
    float3 l2 = o + OutwardVelocityBlendAmount * (l1 - o);
    float3 p2 = mul(float4(l2, 1.0), World).xyz;
    return p2 - position;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float3 d = VortexDisplacement(positionLife.xyz, index, AffectorCommonFactor(index, positionLife, velocityTime));
    RWAffectorVelocityBuffer[index] += float4(d, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    trailPoint.xyz += VortexDisplacement(trailPoint.xyz, index, AffectorMaskFactor(trailPoint.xyz));
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 position = AffectorFieldPosition2D(v.m_clip);
    uint2 pixel = uint2(v.m_position.xy);
    return AffectorFieldVelocity2D(VortexDisplacement(position, pixel.y * 2048u + pixel.x, 1.0));
}

float4 GenerateField3DVelocitiesPS(AffectorVolumeTarget v) : SV_Target
{
    float3 position = AffectorFieldPosition3D(v.m_clip);
    uint sector = uint((atan2(v.m_clip.y, v.m_clip.x) / 6.28 + 0.5) * 1000.0);
    return float4(VortexDisplacement(position, sector, 1.0), 0.0);
}

#include "ParticleAffectorTechniques.fxh"
