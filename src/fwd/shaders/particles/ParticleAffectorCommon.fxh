// What every GPU particle affector kernel shares: the particle buffers it
// reads, the displacement buffer it adds to, the emitter selection, the
// life curve, the mask image and the procedural falloff weights. One thread
// per particle slot, 64 per group; dispatches of more than 65535 groups are
// folded into rows of DispatchGroupCount groups.
//
// Row vectors throughout: a point p maps to mul(p, M).
#ifndef PARTICLE_AFFECTOR_COMMON_FXH
#define PARTICLE_AFFECTOR_COMMON_FXH

#include "ModulatorFunctions.h"
#include "ShaderSharedStructures.h"

// Affector space to particle space, and back.
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;

uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
float4 LifeEffectCoeffs : LIFEEFFECTCOEFFS;
float TimeDelta : TIMEDELTA;
uint MaxNumParticles : MAXNUMPARTICLES;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
// Non-zero while WeightBuffer holds this affector's procedural weights.
uint AffectorWeightsValid : AFFECTORWEIGHTSVALID;

float4x4 MaskTextureTransform : MASKTEXTURETRANSFORM;
Texture2D<float4> MaskTexture : MASKTEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<float4> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
StructuredBuffer<float> WeightBuffer : WEIGHTBUFFER;
RWStructuredBuffer<float4> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;
// Trail points: xyz position, w the point's remaining life.
RWStructuredBuffer<float4> RWTrailPositionBuffer : RWTRAILPOSITIONBUFFER;

// The particle slot of a thread (rows of DispatchGroupCount x 64 slots).
uint AffectorParticleIndex(uint3 id) { return id.x + id.y * DispatchGroupCount * 64; }

// True for a slot that exists: below the capacity and inside every buffer
// the kernel touches (the last group runs past the capacity).
bool AffectorSlotInRange(uint index)
{
    uint positions, velocities, properties, output, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    VelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    RWAffectorVelocityBuffer.GetDimensions(output, stride);
    return index < MaxNumParticles && index < positions && index < velocities && index < properties
           && index < output;
}

// True for a trail point inside the trail buffer and the given count.
bool AffectorTrailPointInRange(uint index)
{
    uint points, stride;
    RWTrailPositionBuffer.GetDimensions(points, stride);
    return index < MaxNumParticles && index < points;
}

// The emitter selection: bit (emitter mod 32) of the high word for
// emitters 32 and up, of the low word below.
bool AffectorSelectsParticle(uint index)
{
    uint emitter = PropertyBuffer[index].m_materialIndex & 255u;
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

// The integer hash of the affector kernels: 31 bits from a seed.
uint AffectorHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}
// [-1, 1) and [-1, 0) from a hash value.
float AffectorSignedRandom(uint h) { return float(h) * (1.0 / 1073741824.0) - 1.0; }
float AffectorUnitRandom(uint h) { return float(h) * (1.0 / 2147483648.0); }

// The life curve over the particle's age: a cubic Bezier whose end points
// are the first coefficient at birth and the fourth at death.
float AffectorLifeFactor(float4 positionLife, float4 velocityTime)
{
    float f = saturate(velocityTime.w != 0.0 ? positionLife.w / velocityTime.w : 0.0);
    float s = 1.0 - f;
    return dot(LifeEffectCoeffs, float4(f * f * f, 3.0 * s * f * f, 3.0 * f * s * s, s * s * s));
}

// Non-zero while the mask is the white stand-in of an affector without one:
// its factor is 1 everywhere and the image is not sampled.
uint MaskTextureIsWhite : MASKTEXTUREISWHITE;

// The red channel of the mask image where the position projects.
float AffectorMaskFactor(float3 position)
{
    if (MaskTextureIsWhite != 0u)
        return 1.0;
    float4 clip = mul(float4(position, 1.0), MaskTextureTransform);
    float2 uv = (abs(clip.w) > 1e-20 ? clip.xy / clip.w : clip.xy) * 0.5 + 0.5;
    return MaskTexture.SampleLevel(LinearClampSampler, uv, 0).r;
}

// 1 - the procedural falloff weight (0 inside the shape), or 1 without one.
float AffectorProceduralFactor(uint index)
{
    if (AffectorWeightsValid == 0u)
        return 1.0;
    uint count, stride;
    WeightBuffer.GetDimensions(count, stride);
    return index < count ? 1.0 - WeightBuffer[index] : 1.0;
}

// Life, mask and procedural falloff together.
float AffectorCommonFactor(uint index, float4 positionLife, float4 velocityTime)
{
    return AffectorLifeFactor(positionLife, velocityTime) * AffectorMaskFactor(positionLife.xyz)
           * AffectorProceduralFactor(index);
}

// The full-screen triangle of the 2D field passes: the pixel's field
// position is (2u - 1, 1 - 2v, 0) with (u, v) its texel's centre, v from
// the top row: its clip position, the top row at +1 where the field's
// emitters draw it. The 2D velocity target holds grid steps with y along
// the rows (downwards): a field-space displacement goes in with y negated.
struct AffectorFieldVertex {
    float4 m_position : SV_Position;
    float2 m_clip : TEXCOORD0;
};

AffectorFieldVertex AffectorFieldVS(uint vertex : SV_VertexID)
{
    AffectorFieldVertex o;
    float2 c = float2(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0);
    o.m_position = float4(c, 0.0, 1.0);
    o.m_clip = c;
    return o;
}

float3 AffectorFieldPosition2D(float2 clip)
{
    return float3(clip, 0.0);
}

float4 AffectorFieldVelocity2D(float3 displacement)
{
    return float4(displacement.x, -displacement.y, displacement.z, 0.0);
}

// The 3D field passes: the triangle drawn once per slice (instance), the
// geometry shader sending each to its slice; the texel's field position is
// (2u - 1, 1 - 2v, 2w - 1) with w = slice x InvGridSize.z.
float3 InvGridSize : INVGRIDSIZE;

struct AffectorVolumeVertex {
    float4 m_position : SV_Position;
    float3 m_clip : TEXCOORD0; // clip x, clip y, w
    uint m_slice : TEXCOORD1;
};

struct AffectorVolumeTarget {
    float4 m_position : SV_Position;
    float3 m_clip : TEXCOORD0;
    uint m_slice : SV_RenderTargetArrayIndex;
};

AffectorVolumeVertex AffectorVolumeVS(uint vertex : SV_VertexID, uint instance : SV_InstanceID)
{
    AffectorVolumeVertex o;
    float2 c = float2(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0);
    o.m_position = float4(c, 0.0, 1.0);
    o.m_slice = uint(float(instance) + 0.001);
    o.m_clip = float3(c, float(o.m_slice) * InvGridSize.z);
    return o;
}

// An effect with a geometry shader of its own defines AFFECTOR_NO_VOLUME_GS
// (the effect compiler takes one stream-output function per effect).
#ifndef AFFECTOR_NO_VOLUME_GS
[maxvertexcount(3)]
void AffectorVolumeGS(triangle AffectorVolumeVertex input[3], inout TriangleStream<AffectorVolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        AffectorVolumeTarget o;
        o.m_position = input[k].m_position;
        o.m_clip = input[k].m_clip;
        o.m_slice = input[k].m_slice;
        output.Append(o);
    }
}
#endif

float3 AffectorFieldPosition3D(float3 clip)
{
    float2 uv = (clip.xy + 1.0) * 0.5;
    return float3(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 2.0 * clip.z - 1.0);
}

BlendState AdditiveBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

#endif
