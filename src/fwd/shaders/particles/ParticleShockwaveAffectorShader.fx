// Shockwave affector: repeating spherical waves travel out from the centre;
// each pushes particles outward and pulls them back as it passes. The
// wave's phase is (t TravelSpeed - |x| WaveSize + WaveOffset P) over the
// period P = WaveDelay + 1; it acts for one phase unit and rests for
// WaveDelay. The push is integrated over eight sub-steps of the update.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float AnimationTime : ANIMATIONTIME;
float WaveSize : WAVESIZE;
float WaveDelay : WAVEDELAY;
float TravelSpeed : TRAVELSPEED;
float WaveOffset : WAVEOFFSET;

static const float kShockwavePi = 3.14159265358979;

// The fractional part with the argument's sign.
float ShockwaveSignedFraction(float v)
{
    float f = frac(abs(v));
    return v < 0.0 ? -f : f;
}

// The life curve at an age (0 at birth, 1 at death).
float ShockwaveLifeAtAge(float age)
{
    float f = 1.0 - age, s = age;
    return dot(LifeEffectCoeffs, float4(f * f * f, 3.0 * s * f * f, 3.0 * f * s * s, s * s * s));
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index) || !(AffectorRadius > 0.0))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float3 start = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float f = saturate(1.0 - length(start) / AffectorRadius) * AffectorMaskFactor(positionLife.xyz)
              * AffectorProceduralFactor(index);
    if (!(f > 0.0))
        return;
    float period = WaveDelay + 1.0;
    float dt = TimeDelta;
    float3 x = start;
    [loop] for (int k = 0; k < 8; ++k) {
        float s = float(k) / 8.0;
        float t = AnimationTime - dt + s * dt;
        float l = length(x);
        if (!(l > 0.0))
            break;
        float u = saturate(period * ShockwaveSignedFraction((t * TravelSpeed - l * WaveSize + WaveOffset * period) / period));
        float e = min(3.0 * (0.5 - abs(u - 0.5)), 1.0);
        float span = velocityTime.w - (1.0 - s) * dt;
        float age = 1.0 - saturate(span > 0.0 ? positionLife.w / span : 0.0);
        x += (x / l) * (-cos(3.0 * kShockwavePi * u)) * e * WaveSize * f * (dt / 8.0) * ShockwaveLifeAtAge(age);
    }
    float3 moved = mul(float4(x, 1.0), World).xyz;
    RWAffectorVelocityBuffer[index] += float4(moved - positionLife.xyz, 0.0);
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}
