// Turbulence affector: the velocity affector's range and modes, its
// strength gated by an animated fractal value noise of the particle's
// position, and a fourth mode (3, "turbulent") whose direction comes from
// two further noise sums. The gate is 0 below NoiseThreshold and rises to
// 1 at a noise sum of 1; a threshold of exactly 1 makes it a step there.

#include "ParticleAffectorCommon.fxh"
#include "ParticleVelocityRange.fxh"

float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
int VelocityMode : VELOCITYMODE; // 0 directional, 1 repel, 2 attract, 3 turbulent
float NoiseScale : NOISESCALE;
float NoiseThreshold : NOISETHRESHOLD;
float CurrentTime : CURRENTTIME;

// 4D value noise in (-1, 1]: the hashed values of the 16 corners of the
// lattice cell, blended by u = f^2 (3 - 2 f) along x, then y, z and w (the
// weighted sum of the corners, in fifteen blends).
float TurbulenceNoise(float3 x, float w)
{
    float4 p = float4(x, w);
    float4 c = floor(p);
    float4 f = p - c;
    float4 u = f * f * (3.0 - 2.0 * f);
    uint n = uint(int(c.x) + 57 * int(c.y) + 113 * int(c.z) + 231 * int(c.w));
    float along[8];
    [unroll] for (int edge = 0; edge < 8; ++edge) {
        uint base = n + 57u * uint(edge & 1) + 113u * uint((edge >> 1) & 1) + 231u * uint(edge >> 2);
        float low = 1.0 - float(AffectorHash(base)) * (1.0 / 1073741824.0);
        float high = 1.0 - float(AffectorHash(base + 1u)) * (1.0 / 1073741824.0);
        along[edge] = low * (1.0 - u.x) + high * u.x;
    }
    float4 y = float4(along[0], along[2], along[4], along[6]) * (1.0 - u.y)
               + float4(along[1], along[3], along[5], along[7]) * u.y;
    float2 z = y.xz * (1.0 - u.z) + y.yw * u.z;
    return z.x * (1.0 - u.w) + z.y * u.w;
}

// |N(p, r t)| + |0.5 N(2 p, 2 r t)| + |0.25 N(4 p, 4 r t)|.
float TurbulenceSum(float3 p, float rate, float t)
{
    return abs(TurbulenceNoise(p, rate * t)) + abs(0.5 * TurbulenceNoise(2.0 * p, 2.0 * rate * t))
           + abs(0.25 * TurbulenceNoise(4.0 * p, 4.0 * rate * t));
}

float TurbulenceGate(float3 p, float t)
{
    float sum = TurbulenceSum(p, 0.1, t);
    float range = 1.0 - NoiseThreshold;
    if (range == 0.0)
        return sum > NoiseThreshold ? 1.0 : 0.0;
    return saturate(saturate(sum - NoiseThreshold) / range);
}

// The direction in affector space.
float3 TurbulenceDirection(float3 q, float3 p, float t, uint seed)
{
    if (VelocityMode == 1 || VelocityMode == 2) {
        float l = length(q);
        if (!(l > 0.0001))
            return float3(0.0, 0.0, 0.0);
        return (VelocityMode == 1 ? q : -q) / l;
    }
    if (VelocityMode == 0)
        return VelocityConeDirection(seed);
    float a = 6.21 * TurbulenceSum(0.2 * p + 0.3, 0.3, t);
    float b = 6.21 * TurbulenceSum(0.2 * p + 0.7, 0.3, t);
    return float3(sin(a) * cos(b), sin(a) * sin(b), cos(a));
}

float3 TurbulenceDisplacement(float3 position, uint seed, float factor)
{
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float3 p = position * NoiseScale;
    float t = CurrentTime;
    float s = factor * VelocityFalloff(q);
    if (!(s > 0.0))
        return float3(0.0, 0.0, 0.0);
    s *= TurbulenceGate(p, t);
    if (!(s > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3 d = mul(TurbulenceDirection(q, p, t, seed), (float3x3)World);
    float m = length(d);
    if (!(m > 0.0))
        return float3(0.0, 0.0, 0.0);
    float amount = s * VelocityScale * TimeDelta * (1.0 + Randomness * (AffectorUnitRandom(AffectorHash(seed)) - 1.0));
    return amount * (d / m);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float factor = AffectorLifeFactor(positionLife, velocityTime) * AffectorProceduralFactor(index);
    RWAffectorVelocityBuffer[index] += float4(TurbulenceDisplacement(positionLife.xyz, index, factor), 0.0);
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    trailPoint.xyz += TurbulenceDisplacement(trailPoint.xyz, index, 1.0);
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 position = AffectorFieldPosition2D(v.m_clip);
    uint2 pixel = uint2(v.m_position.xy);
    return AffectorFieldVelocity2D(TurbulenceDisplacement(position, pixel.y * 2048u + pixel.x, 1.0));
}

float4 GenerateField3DVelocitiesPS(AffectorVolumeTarget v) : SV_Target
{
    float3 position = AffectorFieldPosition3D(v.m_clip);
    uint sector = uint((atan2(v.m_clip.y, v.m_clip.x) / 6.28 + 0.5) * 1000.0);
    return float4(TurbulenceDisplacement(position, sector, 1.0), 0.0);
}

#include "ParticleAffectorTechniques.fxh"
