// The particle mesh renderer's one pass: every live particle of a selected
// emitter becomes a 4x4 instance transform (and, when asked, a colour)
// appended to the clone-instance buffers that object meshes then draw
// instanced. One thread per particle slot, 64 a group, rows of
// DISPATCHGROUPCOUNT groups.
//
// The instance's axes are the particle's orientation scaled by its size
// (its material size x PARTICLESIZE x the size randomisation, faded in and
// out over its age, in hundredths); its translation is the particle's
// position plus its displacement; the whole is carried by World.
//
// Orientation:
//   0  Euler angles that grow with the velocity (y, z, x) x
//      VELOCITYROTATIONSPEED over each step, plus a random offset per
//      particle scaled by ROTATIONRANDOMNESS;
//   1  the motion direction, 2  the particle normal: blended from the
//      previous direction by 0.8 a step, the frame built around it.
// The rotation state (angles or direction) carries over to the next frame
// through PARTICLEROTATIONBUFFER / RWPARTICLEROTATIONBUFFER.

#include "ParticleRendererSupport.fxh"

#define MESH_READ(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define MESH_WRITE(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

float4x4 World : WORLD;
float ParticleSize : PARTICLESIZE = 1;
float SizeRandomisation : SIZERANDOMISATION = 0;
float RotationRandomness : ROTATIONRANDOMNESS = 0;
float LuminanceRandomness : LUMINANCERANDOMNESS = 0;
float4 SizeRandomisationCoeffs : SIZERANDOMISATIONCOEFFS;
int RotationFollowsDirection : ROTATIONFOLLOWSDIRECTION = 1;
float VelocityRotationSpeed : VELOCITYROTATIONSPEED = 0;
float AnimationSpeedRandomness : ANIMATIONSPEEDRANDOMNESS = 0;
float TimeDelta : TIMEDELTA;
uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0 = 0xFFFFFFFF;
uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1 = 0xFFFFFFFF;
uint NumParticles : NUMPARTICLES;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
int HasPreviousRotations : HASPREVIOUSROTATIONS = 0;
int WriteColours : WRITEPARTICLECOLOURS = 0;

MESH_READ(float4, MeshPositionElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
MESH_READ(float4, MeshVelocityElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
MESH_READ(uint2, MeshDisplacementElement, DisplacementBuffer, DISPLACEMENTBUFFER)
MESH_READ(float4, MeshMotionElement, MotionBuffer, MOTIONBUFFER)
MESH_READ(ParticlePropertiesElement, MeshPropertyElement, PropertyBuffer, PROPERTYBUFFER)
MESH_READ(uint2, MeshShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
MESH_READ(uint2, MeshNormalElement, ParticleNormalBuffer, PARTICLENORMALBUFFER)
MESH_READ(ParticleMaterial, MeshMaterialElement, ParticleMaterialBuffer, PARTICLEMATERIALBUFFER)
MESH_READ(float4, MeshRotationElement, ParticleRotationBuffer, PARTICLEROTATIONBUFFER)
MESH_WRITE(float4, MeshRWRotationElement, RWParticleRotationBuffer, RWPARTICLEROTATIONBUFFER)
// Four rows, as clone-instance readers take them.
struct MeshInstanceRows { float4 row0; float4 row1; float4 row2; float4 row3; };
MESH_WRITE(MeshInstanceRows, MeshTransformElement, RWParticleTransformBuffer, RWPARTICLETRANSFORMBUFFER)
MESH_WRITE(float4, MeshColourElement, RWParticleColourBuffer, RWPARTICLECOLOURBUFFER)

#define MESH_LENGTH(Name, Result) { uint n_, s_; Name.GetDimensions(n_, s_); Result = min(Result, n_); }

bool MeshSelects(uint emitter)
{
    uint word = emitter >= 32u ? RenderedEmitterMask1 : RenderedEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

// Rows of the rotation by Euler angles (x, then y, then z; row vectors).
float3x3 MeshEulerRows(float3 a)
{
    float cx = cos(a.x), sx = sin(a.x), cy = cos(a.y), sy = sin(a.y), cz = cos(a.z), sz = sin(a.z);
    float3x3 rx = float3x3(1, 0, 0, 0, cx, sx, 0, -sx, cx);
    float3x3 ry = float3x3(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
    float3x3 rz = float3x3(cz, sz, 0, -sz, cz, 0, 0, 0, 1);
    return mul(mul(rx, ry), rz);
}

[numthreads(64, 1, 1)]
void EvaluateParticleTransformsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
    uint count = NumParticles;
    MESH_LENGTH(PositionLifeBuffer, count)
    MESH_LENGTH(VelocityTimeBuffer, count)
    MESH_LENGTH(PropertyBuffer, count)
    MESH_LENGTH(RWParticleRotationBuffer, count)
    if (i >= count)
        return;

    float4 positionLife = PositionLifeBuffer[i].v;
    float4 velocityTime = VelocityTimeBuffer[i].v;
    ParticlePropertiesElement properties = PropertyBuffer[i].v;
    uint emitter = RendererEmitterOf(properties);
    uint materials, stride;
    ParticleMaterialBuffer.GetDimensions(materials, stride);
    uint lastMaterial = min(materials, (uint)PARTICLE_MAX_MATERIALS);
    ParticleMaterial material = ParticleMaterialBuffer[min(emitter, lastMaterial > 0u ? lastMaterial - 1u : 0u)].v;

    // Size.
    float fade = RendererFade(RendererAge(positionLife, velocityTime), material.m_fadeInTime, material.m_fadeOutTime);
    float s = SizeRandomisation > 0.001 ? 1.0 + SizeRandomisation * (NormalisedRand(i * 3u + 123181u) - 1.0) : 1.0;
    float t = NormalisedRand(i + 1337u);
    float4 c = SizeRandomisationCoeffs;
    float m = 1.0 + c.x * (1.0 - t) + 3.0 * t * (1.0 - t) * (c.y + c.z) + c.w * t;
    float size = max(0.0, fade * ParticleSize * material.m_particleSize * s * m * 0.01);

    // The previous rotation state.
    float4 previous = float4(0, 0, 0, 0);
    if (HasPreviousRotations != 0) {
        uint n, st;
        ParticleRotationBuffer.GetDimensions(n, st);
        if (i < n)
            previous = ParticleRotationBuffer[i].v;
    }

    float3 axisX, axisY, axisZ;
    if (RotationFollowsDirection == 1 || RotationFollowsDirection == 2) {
        float3 d = float3(0, 0, 1);
        if (RotationFollowsDirection == 1) {
            uint n, st;
            MotionBuffer.GetDimensions(n, st);
            d = i < n ? MotionBuffer[i].v.xyz : float3(0, 0, 0);
        } else {
            uint n, st;
            ParticleNormalBuffer.GetDimensions(n, st);
            d = i < n ? UnpackRGBA16(ParticleNormalBuffer[i].v).xyz : float3(0, 0, 0);
        }
        float blend = 0.8;
        if (length(d) < 0.0001) {
            d = float3(0, 0, 1);
            blend = 0.0;
        } else {
            d = normalize(d);
        }
        float3 before = previous.xyz;
        if (length(before) > 1e-7)
            before = normalize(before);
        else
            before = d;
        float3 dir = lerp(before, d, blend);
        dir = length(dir) > 1e-7 ? normalize(dir) : float3(0, 0, 1);
        float3 aux = abs(dir.y) > 0.9 ? float3(1, 0, 0) : float3(0, 0, 1);
        float3 x = normalize(cross(aux, dir));
        float3 y = cross(dir, x);
        axisX = x * -size;
        axisY = y * -size;
        axisZ = dir * -size;
        RWParticleRotationBuffer[i].v = float4(dir, 0.0);
    } else {
        float3 angles = previous.xyz + velocityTime.yzx * VelocityRotationSpeed * TimeDelta;
        RWParticleRotationBuffer[i].v = float4(angles, 0.0);
        float3 offsets = float3(IRand(i * 3u + 809123u), IRand(i * 7u + 1231u),
                                IRand(i * 13u + 135161u));
        float3x3 r = MeshEulerRows(angles + offsets * RotationRandomness * 2.9010698e-9);
        axisX = r[0] * size;
        axisY = r[1] * size;
        axisZ = r[2] * size;
    }

    if (!MeshSelects(emitter) || !(size > 0.0) || !(positionLife.w > 0.0))
        return;
    float3 position = positionLife.xyz;
    {
        uint n, st;
        DisplacementBuffer.GetDimensions(n, st);
        if (i < n)
            position += UnpackRGBA16(DisplacementBuffer[i].v).xyz;
    }
    float4x4 local = float4x4(float4(axisX, 0.0), float4(axisY, 0.0), float4(axisZ, 0.0), float4(position, 1.0));
    uint capacity, st2;
    RWParticleTransformBuffer.GetDimensions(capacity, st2);
    uint slot = RWParticleTransformBuffer.IncrementCounter();
    if (slot >= capacity)
        return;
    float4x4 instance = mul(local, World);
    MeshInstanceRows rows;
    rows.row0 = instance[0];
    rows.row1 = instance[1];
    rows.row2 = instance[2];
    rows.row3 = instance[3];
    RWParticleTransformBuffer[slot].v = rows;
    if (WriteColours != 0) {
        uint n, st;
        RWParticleColourBuffer.GetDimensions(n, st);
        uint shaded = 0u;
        ShadedColourBuffer.GetDimensions(shaded, st);
        float3 colour = i < shaded ? UnpackRGBA16(ShadedColourBuffer[i].v).rgb : float3(1, 1, 1);
        if (slot < n)
            RWParticleColourBuffer[slot].v = float4(colour, 1.0);
    }
}

technique11 EvaluateParticleTransforms
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, EvaluateParticleTransformsCS()));
    }
}
