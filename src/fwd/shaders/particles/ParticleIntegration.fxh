// One particle's integration over a step, shared by the system's update
// pass and the affector passes that run it together with their own push:
// the position moves by the affectors' push and the velocity over the step,
// life runs down, the velocity is damped, and the smoothed motion and its
// running length follow (zero once the particle dies).
#ifndef PARTICLE_INTEGRATION_FXH
#define PARTICLE_INTEGRATION_FXH

struct IntegratedParticle {
    float4 positionLife;
    float4 velocityTime;
    float4 motion;
};

IntegratedParticle IntegrateParticle(float4 p, float4 v, float3 push, float4 m, float timeDelta, float motionSmoothing,
                                     float velocityDampening)
{
    IntegratedParticle r;
    float3 position = p.xyz + push + v.xyz * timeDelta;
    float life = p.w - timeDelta;
    float3 s = position - p.xyz;
    float k = timeDelta < 0.0001 ? 1.0 : motionSmoothing;
    r.motion.xyz = s + k * (m.xyz - s);
    r.motion.w = m.w + length(r.motion.xyz * timeDelta);
    if (life <= 0.0)
        r.motion = float4(0, 0, 0, 0);
    r.positionLife = float4(position, life);
    r.velocityTime = float4(v.xyz * velocityDampening, v.w);
    return r;
}

#endif
