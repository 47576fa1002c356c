// The range and cone of the velocity affector, shared by the affectors
// built on it: a sphere (point), a cylinder about the local X axis (line)
// or a slab about the local XY plane (plane), fading linearly from the
// inner to the outer radius; and the directional cone about local +Z.
#ifndef PARTICLE_VELOCITY_RANGE_FXH
#define PARTICLE_VELOCITY_RANGE_FXH

float AffectorRadius : AFFECTORRADIUS;
float AffectorInnerRadius : AFFECTORINNERRADIUS;
float VelocitySpread : VELOCITYSPREAD; // cone half-angle, radians
int AffectorFalloffShape : AFFECTORFALLOFFSHAPE; // 0 point, 1 line, 2 plane

// The linear falloff from the inner to the outer radius at a local point.
float VelocityFalloff(float3 q)
{
    float d = length(q);
    if (AffectorFalloffShape == 1)
        d = sqrt(q.y * q.y + q.z * q.z);
    else if (AffectorFalloffShape == 2)
        d = abs(q.z);
    return saturate(1.0 - (d - AffectorInnerRadius) / (AffectorRadius - AffectorInnerRadius));
}

// A direction of the cone about local +Z, picked by seed (affector space).
float3 VelocityConeDirection(uint seed)
{
    float p = AffectorSignedRandom(AffectorHash(seed * 13u + 1337u)) * VelocitySpread;
    float t = AffectorSignedRandom(AffectorHash(seed * 7u + 19u)) * VelocitySpread;
    return float3(sin(t) * cos(p), sin(t) * sin(p), cos(t));
}

#endif
