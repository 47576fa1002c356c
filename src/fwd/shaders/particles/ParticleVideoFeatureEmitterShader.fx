// The video feature emitter: particles born on the feature points (corners)
// of an image. "EmitParticles" gives the dead slot p the point p mod N of
// the N points (so points receive particles by slot, not by the order of
// births), in the image's plane: x = 2 px / H - 1, y = -(2 py / H - 1), both
// by the height so that the image keeps its aspect; z from the depth
// image, 4.0958748 per unit, where its nearest texel above 0 around the
// point is below 0.5 (no birth otherwise). The particle takes the image's
// colour under the point. "GenerateAffectorVelocities" carries the
// emitter's particles along the optical flow: a walk of ten midpoint steps
// through the flow image, turned back into the image's plane.

#include "ParticleBirthCommon.fxh"

float4x4 WorldInverse : WORLDINVERSE;
uint LimitEmissionsPerPoint : LIMITEMISSIONSPERPOINT;
float OpticalFlowAmount : OPTICALFLOWAMOUNT;
uint UseDepthTexture : USEDEPTHTEXTURE;
float TimeDelta : TIMEDELTA;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

struct FeaturePointElement { float2 v; };

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D DepthImageTexture : DEPTHIMAGETEXTURE;
Texture2D OpticalFlowTexture : OPTICALFLOWTEXTURE;
StructuredBuffer<FeaturePointElement> FeaturePointBuffer : FEATUREPOINTBUFFER;
StructuredBuffer<BirthUIntElement> FeaturePointCountBuffer : FEATUREPOINTCOUNTBUFFER;
StructuredBuffer<BirthFloat4Element> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
RWStructuredBuffer<BirthFloat4Element> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;
SamplerState FeatureLinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BIRTH_LENGTH_OF(FeaturePointBuffer)
BIRTH_LENGTH_OF(FeaturePointCountBuffer)
BIRTH_LENGTH_OF(PositionLifeBuffer)
BIRTH_LENGTH_OF(PropertyBuffer)
BIRTH_LENGTH_OF(RWAffectorVelocityBuffer)

// The depth at a point: the smallest of the 3 x 3 texels around it that
// are above 0, else the centre texel (0 without a depth image).
float FeatureDepth(int2 centre)
{
    if (UseDepthTexture == 0u) return 0.0;
    uint w, h;
    DepthImageTexture.GetDimensions(w, h);
    if (w == 0u || h == 0u) return 0.0;
    int2 last = int2(w, h) - 1;
    float nearest = 1e30;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float d = DepthImageTexture.Load(int3(clamp(centre + int2(x, y), int2(0, 0), last), 0)).r;
            if (d > 0.0) nearest = min(nearest, d);
        }
    return nearest < 1e30 ? nearest : DepthImageTexture.Load(int3(clamp(centre, int2(0, 0), last), 0)).r;
}

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p;
    if (!BirthSlot(group, thread, p)) return;
    uint count = BirthLength_FeaturePointCountBuffer() > 0u ? FeaturePointCountBuffer[0].v : 0u;
    count = min(count, BirthLength_FeaturePointBuffer());
    if (count == 0u) return;
    BirthSerial();
    float2 f = FeaturePointBuffer[p % count].v;
    // Empty entries are negative or not a number.
    if (!(f.x >= 0.0 && f.y >= 0.0)) return;
    uint w, h;
    ImageTexture.GetDimensions(w, h);
    if (w == 0u || h == 0u) return;
    int2 texel = int2(f);
    float d = FeatureDepth(texel);
    if (!(d < 0.5)) return;
    float x0 = 2.0 * f.x / float(h) - 1.0;
    float y0 = 2.0 * f.y / float(h) - 1.0;
    float3 position = float3(x0, -y0, d * 4.0958748) + BirthJitter(p);
    position = mul(float4(position, 1.0), World).xyz;
    float4 colour = ImageTexture.Load(int3(clamp(texel, int2(0, 0), int2(w, h) - 1), 0));
    WriteBirth(p, position, BirthLife(p), colour, 0xFFFFFFFFu, 0u);
}

float2 FeatureFlow(float2 e, float2 size)
{
    return OpticalFlowTexture.SampleLevel(FeatureLinearClampSampler, e / size, 0).xy;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint count = min(min(BirthLength_PositionLifeBuffer(), BirthLength_PropertyBuffer()),
                     min(BirthLength_RWAffectorVelocityBuffer(), MaxNumParticles));
    if (i >= count || PropertyBuffer[i].m_materialIndex != ParticleMaterialIndex) return;
    uint w, h, fw, fh;
    ImageTexture.GetDimensions(w, h);
    OpticalFlowTexture.GetDimensions(fw, fh);
    if (w == 0u || h == 0u || fw == 0u || fh == 0u) return;
    float3 position = PositionLifeBuffer[i].v.xyz;
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float u = (0.5 * q.x + 0.5) * float(h) / float(w);
    float v = -0.5 * q.y + 0.5;
    float2 size = float2(fw, fh);
    float2 e = float2(u, v) * size;
    float s = OpticalFlowAmount * 0.1;
    for (int k = 0; k < 10; ++k) {
        float2 a = e + FeatureFlow(e, size) * s;
        float2 b = a - FeatureFlow(a, size) * s;
        e = a - 0.5 * (e - b);
    }
    float2 pixel = e * float2(w, h) / size;
    float3 target = float3(2.0 * pixel.x / float(h) - 1.0, -(2.0 * pixel.y / float(h) - 1.0), q.z);
    target = mul(float4(target, 1.0), World).xyz;
    float4 velocity = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(target - position, velocity.w);
}

BIRTH_COMPUTE_TECHNIQUE(EmitParticles)
BIRTH_COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
BIRTH_COMPUTE_TECHNIQUE(IncrementEmissionCounter)
