// The field emitter: particles born where a field's density changes.
//
// "CountFieldCells2D" / "3D" (one thread per texel) list each texel whose
// density (alpha) is above MINDENSITYTHRESHOLD 0 to 4 times, by how steeply
// the density changes across it: the sum over the axes of the difference
// three texels either side (texels outside read 0), times 16, truncated,
// at most 4. Uniform regions list nothing. Appends past the list's length
// are dropped, and texels whose coordinates do not fit the ten bits of an
// entry's field (past 1023) are left out, so that no two cells share one.
// "EmitParticles2D" / "3D" give each birth a hashed entry of the list and a
// random point inside its texel; a point where the density is 0 gives no
// birth. "GenerateAffectorVelocities2D" / "3D" carry the emitter's
// particles along the field's velocity (twenty advection steps), fading
// out 0.05 texture units beyond the field's box, and blend their colour
// toward the field's.

#include "ParticleBirthCommon.fxh"

float TimeDelta : TIMEDELTA;
float VelocityScale : VELOCITYSCALE;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
float MinDensityThreshold : MINDENSITYTHRESHOLD;
float3 FieldInvResolution : FIELDINVRESOLUTION;
float4x4 FieldWorldTransform : FIELDWORLDTRANSFORM;
float4x4 FieldInverseWorldTransform : FIELDINVERSEWORLDTRANSFORM;

Texture2D FieldDensity2DTexture : FIELDDENSITY2DTEXTURE;
Texture3D FieldDensity3DTexture : FIELDDENSITY3DTEXTURE;
Texture2D FieldVelocity2DTexture : FIELDVELOCITY2DTEXTURE;
Texture3D FieldVelocity3DTexture : FIELDVELOCITY3DTEXTURE;
SamplerState FieldLinearClampSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

RWStructuredBuffer<BirthUIntElement> RWFieldEmissionBuffer : RWFIELDEMISSIONBUFFER;
StructuredBuffer<BirthUIntElement> FieldEmissionBuffer : FIELDEMISSIONBUFFER;
RWStructuredBuffer<BirthUIntElement> RWCountBuffer : RWCOUNTBUFFER;
StructuredBuffer<BirthUIntElement> FieldCountBuffer : FIELDCOUNTBUFFER;
StructuredBuffer<BirthFloat4Element> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
RWStructuredBuffer<BirthFloat4Element> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;

BIRTH_LENGTH_OF(RWFieldEmissionBuffer)
BIRTH_LENGTH_OF(FieldEmissionBuffer)
BIRTH_LENGTH_OF(RWCountBuffer)
BIRTH_LENGTH_OF(FieldCountBuffer)
BIRTH_LENGTH_OF(PositionLifeBuffer)
BIRTH_LENGTH_OF(PropertyBuffer)
BIRTH_LENGTH_OF(RWAffectorVelocityBuffer)

// The largest texel coordinate an entry holds.
#define FIELD_MAX_CELL 1023u

// ---- the cell list

float FieldDensity2D(int2 texel)
{
    uint w, h;
    FieldDensity2DTexture.GetDimensions(w, h);
    if (texel.x < 0 || texel.y < 0 || texel.x >= int(w) || texel.y >= int(h)) return 0.0;
    return FieldDensity2DTexture.Load(int3(texel, 0)).a;
}

float FieldDensity3D(int3 texel)
{
    uint w, h, d;
    FieldDensity3DTexture.GetDimensions(w, h, d);
    if (texel.x < 0 || texel.y < 0 || texel.z < 0 || texel.x >= int(w) || texel.y >= int(h) || texel.z >= int(d))
        return 0.0;
    return FieldDensity3DTexture.Load(int4(texel, 0)).a;
}

// Lists the cell k times; appends past the list's length are dropped.
void FieldAppendCell(uint entry, uint k)
{
    if (k == 0u || BirthLength_RWCountBuffer() == 0u) return;
    uint first;
    InterlockedAdd(RWCountBuffer[0].v, k, first);
    uint length = BirthLength_RWFieldEmissionBuffer();
    for (uint j = 0u; j < k; ++j)
        if (first + j < length) RWFieldEmissionBuffer[first + j].v = entry;
}

[numthreads(8, 8, 1)]
void CountFieldCells2DCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h;
    FieldDensity2DTexture.GetDimensions(w, h);
    if (id.x >= w || id.y >= h || id.x > FIELD_MAX_CELL || id.y > FIELD_MAX_CELL) return;
    int2 t = int2(id.xy);
    if (!(FieldDensity2D(t) > MinDensityThreshold)) return;
    float g = abs(FieldDensity2D(t + int2(3, 0)) - FieldDensity2D(t - int2(3, 0))) +
              abs(FieldDensity2D(t + int2(0, 3)) - FieldDensity2D(t - int2(0, 3)));
    uint k = uint(min(16.0 * g, 4.0));
    FieldAppendCell(id.x | (id.y << 16), k);
}

[numthreads(4, 4, 4)]
void CountFieldCells3DCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    FieldDensity3DTexture.GetDimensions(w, h, d);
    if (id.x >= w || id.y >= h || id.z >= d || any(id > uint3(FIELD_MAX_CELL, FIELD_MAX_CELL, FIELD_MAX_CELL))) return;
    int3 t = int3(id);
    if (!(FieldDensity3D(t) > MinDensityThreshold)) return;
    float g = abs(FieldDensity3D(t + int3(3, 0, 0)) - FieldDensity3D(t - int3(3, 0, 0))) +
              abs(FieldDensity3D(t + int3(0, 3, 0)) - FieldDensity3D(t - int3(0, 3, 0))) +
              abs(FieldDensity3D(t + int3(0, 0, 3)) - FieldDensity3D(t - int3(0, 0, 3)));
    uint k = uint(clamp(16.0 * g, 0.0, 4.0));
    FieldAppendCell(id.x | (id.y << 10) | (id.z << 20), k);
}

// ---- emission

// The entry of birth serial n; false with an empty list.
bool FieldEntry(uint n, out uint entry)
{
    entry = 0u;
    uint count = BirthLength_FieldCountBuffer() > 0u ? FieldCountBuffer[0].v : 0u;
    count = min(count, BirthLength_FieldEmissionBuffer());
    if (count == 0u) return false;
    entry = FieldEmissionBuffer[BirthHash(3u * n) % count].v;
    return true;
}

void FieldBirth(uint p, float3 local, float4 texel)
{
    float3 position = mul(float4(local, 1.0), FieldWorldTransform).xyz + BirthJitter(p);
    position = mul(float4(position, 1.0), World).xyz;
    WriteBirth(p, position, BirthLife(p), float4(texel.rgb, 1.0), 0u, 0xFFFFFFFFu);
}

[numthreads(64, 1, 1)]
void EmitParticles2DCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p, entry;
    if (!BirthSlot(group, thread, p) || !FieldEntry(BirthSerial(), entry)) return;
    float2 cell = float2(entry & FIELD_MAX_CELL, (entry >> 16) & FIELD_MAX_CELL);
    float2 t = (cell + float2(BirthUnit(p), BirthUnit(p + 1970176u))) * FieldInvResolution.xy;
    float4 texel = FieldDensity2DTexture.SampleLevel(FieldLinearClampSampler, t, 0);
    if (!(texel.a > 0.0)) return;
    FieldBirth(p, float3(t * 2.0 - 1.0, 0.0), texel);
}

[numthreads(64, 1, 1)]
void EmitParticles3DCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p, entry;
    if (!BirthSlot(group, thread, p) || !FieldEntry(BirthSerial(), entry)) return;
    float3 cell = float3(entry & FIELD_MAX_CELL, (entry >> 10) & FIELD_MAX_CELL, (entry >> 20) & FIELD_MAX_CELL);
    float3 t = (cell + float3(BirthUnit(p), BirthUnit(p + 1970176u), BirthUnit(p + 4938752u))) * FieldInvResolution;
    float4 texel = FieldDensity3DTexture.SampleLevel(FieldLinearClampSampler, t, 0);
    if (!(texel.a > 0.0)) return;
    FieldBirth(p, t * 2.0 - 1.0, texel);
}

// ---- the velocity step

// The particle of the thread when it is this emitter's; false otherwise.
bool FieldAffectedParticle(uint3 group, uint3 thread, out uint i)
{
    i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint count = min(min(BirthLength_PositionLifeBuffer(), BirthLength_PropertyBuffer()),
                     min(BirthLength_RWAffectorVelocityBuffer(), MaxNumParticles));
    return i < count && (PropertyBuffer[i].m_materialIndex & 255u) == (ParticleMaterialIndex & 255u);
}

// Adds the displacement d (field space), faded by w, to the particle's
// affector velocity and moves its colour toward the field's.
void FieldMoveParticle(uint i, float3 d, float w, float3 fieldColour)
{
    float3 displacement = mul(d, (float3x3)FieldWorldTransform);
    float scale = w * VelocityScale * (1.0 + Randomness * (BirthUnit(i) - 1.0));
    float4 v = RWAffectorVelocityBuffer[i].v;
    RWAffectorVelocityBuffer[i].v = float4(v.xyz + displacement * scale, v.w);
    if (i < BirthLength_RWColourBuffer()) {
        uint2 packed = RWColourBuffer[i].v;
        float4 c = float4(f16tof32(packed.x & 0xFFFFu), f16tof32(packed.y & 0xFFFFu), f16tof32(packed.x >> 16u),
                          f16tof32(packed.y >> 16u));
        c.rgb = lerp(c.rgb, fieldColour, saturate(TimeDelta * 10.0));
        RWColourBuffer[i].v = BirthPackHalf4(c);
    }
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocities2DCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i;
    if (!FieldAffectedParticle(group, thread, i)) return;
    float3 l = mul(float4(PositionLifeBuffer[i].v.xyz, 1.0), FieldInverseWorldTransform).xyz;
    float2 q0 = l.xy * 0.5 + 0.5;
    float m = min(min(q0.x, q0.y), min(1.0 - q0.x, 1.0 - q0.y));
    float w = 1.0 - saturate(-20.0 * m);
    float2 q = q0;
    for (int s = 0; s < 20; ++s)
        q += FieldVelocity2DTexture.SampleLevel(FieldLinearClampSampler, q, 0).xy * TimeDelta * 0.05;
    float3 d = float3(q * 2.0 - 1.0 - l.xy, 0.0);
    FieldMoveParticle(i, d, w, FieldDensity2DTexture.SampleLevel(FieldLinearClampSampler, q, 0).rgb);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocities3DCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i;
    if (!FieldAffectedParticle(group, thread, i)) return;
    float3 l = mul(float4(PositionLifeBuffer[i].v.xyz, 1.0), FieldInverseWorldTransform).xyz;
    float3 q0 = l * 0.5 + 0.5;
    float3 lower = min(q0, 1.0 - q0);
    float m = min(lower.x, min(lower.y, lower.z));
    float w = 1.0 - saturate(-20.0 * m);
    float3 q = q0;
    for (int s = 0; s < 20; ++s)
        q += FieldVelocity3DTexture.SampleLevel(FieldLinearClampSampler, q, 0).xyz * TimeDelta * 0.05;
    FieldMoveParticle(i, q * 2.0 - 1.0 - l, w, FieldDensity3DTexture.SampleLevel(FieldLinearClampSampler, q, 0).rgb);
}

BIRTH_COMPUTE_TECHNIQUE(CountFieldCells2D)
BIRTH_COMPUTE_TECHNIQUE(CountFieldCells3D)
BIRTH_COMPUTE_TECHNIQUE(EmitParticles2D)
BIRTH_COMPUTE_TECHNIQUE(EmitParticles3D)
BIRTH_COMPUTE_TECHNIQUE(IncrementEmissionCounter)
BIRTH_COMPUTE_TECHNIQUE(GenerateAffectorVelocities2D)
BIRTH_COMPUTE_TECHNIQUE(GenerateAffectorVelocities3D)
