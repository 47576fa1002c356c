// Primitive affector: moves particles towards (Mode 1) or away from (Mode 0)
// the nearest point of a unit shape in the affector's space. The strength
// s falls from 1 at the shape to 0 at Radius; the step is capped by the
// distance, so an attracted particle stops on the shape. The result joins
// the displacement already written by AffectorBlendMode: 0 adds s x step,
// 1 blends towards the step by s, 2 keeps the longer of the two.
// Stickiness and ColourWeight are there for a document's own effect.

#include "ParticleAffectorCommon.fxh"

float Radius : RADIUS;
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
float Weight : WEIGHT;
float ColourWeight : COLOURWEIGHT;
float Stickiness : STICKINESS;
float VelocityRandomness : VELOCITYRANDOMNESS;
int Mode : MODE;
int PrimitiveType : PRIMITIVETYPE;
int AffectorBlendMode : AFFECTORBLENDMODE;

static const float kPrimitivePi = 3.14159265358979;

float3 PrimitiveNormalise(float3 v)
{
    float l = length(v);
    return l > 0.0 ? v / l : float3(0.0, 0.0, 0.0);
}

// The nearest point of the unit shape to the local point q.
float3 PrimitiveTarget(float3 q, uint index)
{
    if (PrimitiveType == 0)
        return PrimitiveNormalise(q);
    if (PrimitiveType == 1) {
        float3 faces = min(abs(q + 1.0), abs(1.0 - q));
        int axis = 0;
        if (faces.y <= faces.x)
            axis = 1;
        if (faces.z <= (axis == 1 ? faces.y : faces.x))
            axis = 2;
        float3 t = q;
        t[axis] = q[axis] < 0.0 ? -1.0 : 1.0;
        return clamp(t, -1.0, 1.0);
    }
    if (PrimitiveType == 2) {
        float2 ring = q.xz;
        float l = length(ring);
        ring = l > 0.0 ? ring / l : float2(0.0, 0.0);
        return float3(ring.x, clamp(q.y, -1.0, 1.0), ring.y);
    }
    if (PrimitiveType == 3)
        return clamp(float3(q.xy, clamp(q.z, -0.001, 0.001)), -1.0, 1.0);
    if (PrimitiveType == 4) {
        float2 g = trunc(q.xz * 10.0) * 0.1;
        float3 t = abs(g.x - q.x) < abs(g.y - q.z) ? float3(g.x, 0.0, q.z) : float3(q.x, 0.0, g.y);
        return float3(clamp(t.x, -1.0, 1.0), 0.0, clamp(t.z, -1.0, 1.0));
    }
    if (PrimitiveType == 5) {
        float3 g = trunc(q * 10.0) * 0.1;
        float3 d = abs(g - q);
        float3 t;
        if (d.y < d.x && d.z < d.x)
            t = float3(q.x, g.y, g.z);
        else if (d.z < d.y)
            t = float3(g.x, q.y, g.z);
        else
            t = float3(g.x, g.y, q.z);
        return clamp(t, -1.0, 1.0);
    }
    if (PrimitiveType == 6)
        return float3(AffectorSignedRandom(AffectorHash(index * 971u + 237u)), 0.0,
                      AffectorSignedRandom(AffectorHash(index * 697u + 1391u)));
    if (PrimitiveType == 7) {
        float3 n = PrimitiveNormalise(q);
        float a = acos(clamp(n.y, -1.0, 1.0));
        float b = atan2(n.z, n.x);
        a = floor(a * 20.0 / kPrimitivePi) * kPrimitivePi / 20.0;
        return float3(sin(a) * cos(b), cos(a), sin(a) * sin(b));
    }
    return float3(0.0, 0.0, 0.0);
}

// The strength s and the step D at a particle-space position.
void PrimitiveStep(float3 position, uint index, float factor, out float s, out float3 step)
{
    s = 0.0;
    step = float3(0.0, 0.0, 0.0);
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz
               + Randomness * float3(AffectorSignedRandom(AffectorHash(index * 97u + 37u)),
                                     AffectorSignedRandom(AffectorHash(index * 197u + 1091u)),
                                     AffectorSignedRandom(AffectorHash(index * 297u + 98711u)));
    float3 target = mul(float4(PrimitiveTarget(q, index), 1.0), World).xyz;
    float dist = length(target - position);
    if (!(Radius > 0.0))
        return;
    s = factor * saturate(1.0 - dist / Radius) * Weight;
    if (!(dist > 0.001) || (Mode != 0 && Mode != 1))
        return;
    float3 direction = (position - target) / dist;
    if (Mode == 1)
        direction = -direction;
    float amount = s * VelocityScale * TimeDelta
                   * (1.0 + VelocityRandomness * (AffectorUnitRandom(AffectorHash(index)) - 1.0));
    step = min(dist, amount) * direction;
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
    float s;
    float3 step;
    PrimitiveStep(positionLife.xyz, index, factor, s, step);
    float4 a = RWAffectorVelocityBuffer[index];
    if (AffectorBlendMode == 0) {
        a.xyz += s * step;
    } else if (AffectorBlendMode == 1) {
        a.xyz += s * (step - a.xyz);
    } else if (AffectorBlendMode == 2) {
        if (length(s * step) > length(a.xyz))
            a.xyz = s * step;
    }
    RWAffectorVelocityBuffer[index] = a;
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    float s;
    float3 step;
    PrimitiveStep(trailPoint.xyz, index, 1.0, s, step);
    trailPoint.xyz += step;
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 position = AffectorFieldPosition2D(v.m_clip);
    uint2 pixel = uint2(v.m_position.xy);
    float s;
    float3 step;
    PrimitiveStep(position, pixel.y * 2048u + pixel.x, 1.0, s, step);
    return AffectorFieldVelocity2D(s * step);
}

#define AFFECTOR_NO_FIELD3D
#include "ParticleAffectorTechniques.fxh"
