// The SDF emitter: particles fill the inside of an object. The emitter's
// running count of births (its serial) walks the voxels of the object's
// signed-distance volume, x fastest, then y, then z, wrapping by modulo so
// that every voxel of any size is visited; a birth whose voxel lies outside
// the object (distance above 0) leaves its slot dead and uses up the serial
// all the same. A birth lies on its voxel's lower corner in the volume's
// cube [-1, 1]^3, taken into the world by SDFTOWORLDTRANSFORM, offset by
// "Randomness" and carried by the emitter's transform (WORLD).

#include "ParticleBirthCommon.fxh"

float ParticleRadius : PARTICLERADIUS;
uint3 SDFSize : SDFSIZE;
float3 InvSDFSize : INVSDFSIZE;
float4x4 SDFToWorldTransform : SDFTOWORLDTRANSFORM;
float4x4 WorldToSDFTransform : WORLDTOSDFTRANSFORM;

Texture3D<float> SDFTexture : SDFTEXTURE;
SamplerState SDFLinearClampSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p;
    if (!BirthSlot(group, thread, p)) return;
    uint serial = BirthSerial();
    uint3 size = max(SDFSize, uint3(1u, 1u, 1u));
    uint3 voxel = uint3(serial % size.x, (serial / size.x) % size.y, (serial / (size.x * size.y)) % size.z);
    float3 t = float3(voxel) * InvSDFSize;
    float distance = SDFTexture.SampleLevel(SDFLinearClampSampler, t, 0);
    if (!(distance <= 0.0)) return;
    float3 q = t * 2.0 - 1.0;
    float3 position = mul(float4(q, 1.0), SDFToWorldTransform).xyz + BirthJitter(p);
    position = mul(float4(position, 1.0), World).xyz;
    WriteBirth(p, position, BirthLife(p), float4(1.0, 1.0, 1.0, 1.0), 0u, 0xFFFFFFFFu);
}

BIRTH_COMPUTE_TECHNIQUE(EmitParticles)
BIRTH_COMPUTE_TECHNIQUE(IncrementEmissionCounter)
