// Particle deformers: a mesh bent by GPU particles. The particle mesh
// deformer pulls vertex i towards particle i ("ApplyDisplacement"); the
// particle bone deformer turns each bone with its particle's motion
// ("UpdateBones") and moves every vertex rigidly with its bone
// ("ApplyBoneDisplacement").
//
// Every pass runs groups of 64 threads. Vertex counts, bone indices and
// particle indices come from document or file data, so every index is
// checked against the length of the buffer it addresses: OpenGL does not
// drop out-of-range reads and writes by itself. A vertex whose bone lies at
// or beyond the bone count is left where it is.
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;

#define MAPPING_WORLD_MATRIX World
#include "MappingShaderDefs.h"
#include "MappingSamplerShaderDefs.h"

READ_BUFFER(float4, PositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(float4, MotionElement, MotionBuffer, MOTIONBUFFER)
READ_BUFFER(float4, NormalElement, NormalBuffer, NORMALBUFFER)
READ_BUFFER(float4, RotationElement, RotationBuffer, ROTATIONBUFFER)
READ_BUFFER(float4, BoneRestElement, BoneRestPositionBuffer, BONERESTPOSITIONBUFFER)
READ_BUFFER(uint2, BoneIndexElement, BoneIndexBuffer, BONEINDEXBUFFER)
READ_BUFFER(uint, ChunkIndexElement, ChunkIndexBuffer, CHUNKINDEXBUFFER)
WRITE_BUFFER(float4, VertexElement, RWVertexBuffer, RWVERTEXBUFFER)
WRITE_BUFFER(float4, RWPositionLifeElement, RWPositionLifeBuffer, RWPOSITIONLIFEBUFFER)
WRITE_BUFFER(float4, RWRotationElement, RWRotationBuffer, RWROTATIONBUFFER)
#include "ShaderSharedStructures.h"
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;

uint PointCount : POINTCOUNT;
float CurrentTime : CURRENTTIME;
float TimeDelta : TIMEDELTA;
uint UseChunks : USECHUNKS;
float DeformerAmount : DEFORMERAMOUNT;
float DeformerVelocityAmount : DEFORMERVELOCITY;
float RotationVelocityAmount : ROTATIONVELOCITYAMOUNT;
float RotationRandomness : ROTATIONRANDOMNESS;
float SubBoneSeparationStart : SUBBONESEPARATIONSTART;
float SubBoneSeparationRandomness : SUBBONESEPARATIONRANDOMNESS;
// Set only by effects of their own: the class effect leaves parent bones off.
bool AllowParentBones = false;
int WeightmapIndex : WEIGHTMAPINDEX;

// ---- lengths
#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(PositionLifeBuffer)
LENGTH_OF(MotionBuffer)
LENGTH_OF(NormalBuffer)
LENGTH_OF(RotationBuffer)
LENGTH_OF(BoneRestPositionBuffer)
LENGTH_OF(BoneIndexBuffer)
LENGTH_OF(ChunkIndexBuffer)
LENGTH_OF(RWVertexBuffer)
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWRotationBuffer)
LENGTH_OF(RWPropertyBuffer)

float4 ParticlePosition(uint i) { return i < Length_PositionLifeBuffer() ? PositionLifeBuffer[i].v : float4(0, 0, 0, 0); }
float3 ParticleMotion(uint i) { return i < Length_MotionBuffer() ? MotionBuffer[i].v.xyz : float3(0, 0, 0); }
float3 VertexNormal(uint i) { return i < Length_NormalBuffer() ? NormalBuffer[i].v.xyz : float3(0, 0, 0); }
float3 BoneRotation(uint b) { return b < Length_RotationBuffer() ? RotationBuffer[b].v.xyz : float3(0, 0, 0); }

// The integer lattice hash of the bone rotations, modulo 2^32.
uint BoneHash(uint h)
{
    h = h ^ (h << 13);
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}

float BoneHashUnit(uint h) { return float(BoneHash(h) & 0x7FFFFFFFu) * (1.0 / 2147483648.0); }

// How much of the deformation a vertex takes: the mapping's sample (1
// without a mapping), thresholded and ramped.
float MappingWeight(float3 v, float3 nrm, uint i)
{
    float r = 1.0;
    if (MappingEnabled != 0) {
        float3 m = EvaluateMapping(v, nrm, float2(0, 0), i);
        if (MappingImageType == MAPPING_IMAGE_TEXTURE) r = SampleMappingTexture(m.xy);
        else if (MappingImageType == MAPPING_IMAGE_NOISE) r = SampleMappingNoise(m, MappingNoiseScale, MappingNoiseAmount);
        else if (MappingImageType == MAPPING_IMAGE_FRACTAL)
            r = SampleMappingFractal(m, MappingNoiseScale, MappingNoiseAnimationTime, MappingNoiseTransform,
                                     MappingNoiseOctaves);
    }
    return MappingImageLevel(r, MappingImageThreshold, MappingImageRamp);
}

// A stretch along the particle's motion when it moves out of the surface.
float3 MotionStretch(float3 m, float3 nrm)
{
    float d = dot(m, nrm);
    return d > 0.00001 ? normalize(m) * DeformerVelocityAmount * d : float3(0, 0, 0);
}

// ---- particle mesh deformer

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer() || i >= Length_PositionLifeBuffer())
        return;
    float4 vertex = RWVertexBuffer[i].v;
    float3 v = vertex.xyz;
    float3 nrm = VertexNormal(i);
    float w = MappingWeight(v, nrm, i);
    float3 p = mul(float4(ParticlePosition(i).xyz, 1.0), WorldInverse).xyz;
    float a = saturate(w * DeformerAmount);
    v = v + a * (p - v);
    v = v + MotionStretch(ParticleMotion(i), nrm);
    RWVertexBuffer[i].v = float4(v, vertex.w);
}

// ---- particle bone deformer

uint BoneCount() { return Length_BoneRestPositionBuffer(); }

// The parent of bone b (w of its rest record), or -1.
int ParentBone(uint b)
{
    float w = BoneRestPositionBuffer[b].v.w;
    if (w < -0.5) return -1;
    int p = int(w + 0.1);
    return (p >= 0 && uint(p) < BoneCount() && uint(p) != b) ? p : -1;
}

// Rz(a.z) Ry(a.y) Rx(a.x) for column vectors, as rows.
float3x3 BoneRotationMatrix(float3 a)
{
    float3 c = cos(a), s = sin(a);
    float3x3 rx = float3x3(1, 0, 0, 0, c.x, -s.x, 0, s.x, c.x);
    float3x3 ry = float3x3(c.y, 0, s.y, 0, 1, 0, -s.y, 0, c.y);
    float3x3 rz = float3x3(c.z, -s.z, 0, s.z, c.z, 0, 0, 0, 1);
    return mul(rz, mul(ry, rx));
}

[numthreads(64, 1, 1)]
void UpdateBonesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    // One thread per bone: the rotation buffer holds one element per bone,
    // whatever the vertex count. (The particles' positions are bound for
    // writing here, so they are read through that view.)
    if (i >= BoneCount() || i >= Length_RWRotationBuffer())
        return;
    float3 m = ParticleMotion(i);
    float speed = TimeDelta * RotationVelocityAmount * (1.0 + RotationRandomness * (BoneHashUnit(i) - 1.0));
    float4 r = RWRotationBuffer[i].v;
    r.xyz += float3(m.y, m.z, m.x) * speed;
    RWRotationBuffer[i].v = r;

    if (AllowParentBones) {
        int p = ParentBone(i);
        if (p < 0 || uint(p) >= Length_RWPositionLifeBuffer() || i >= Length_RWPositionLifeBuffer())
            return;
        float s = SubBoneSeparationStart + SubBoneSeparationRandomness * BoneHashUnit(uint(p));
        if (s >= CurrentTime) {
            float3 offset = BoneRestPositionBuffer[i].v.xyz - BoneRestPositionBuffer[uint(p)].v.xyz;
            float4 own = RWPositionLifeBuffer[i].v;
            own.xyz = RWPositionLifeBuffer[uint(p)].v.xyz + mul(float4(offset, 0.0), World).xyz;
            RWPositionLifeBuffer[i].v = own;
            RWRotationBuffer[i].v = float4(0, 0, 0, r.w);
            if (i < Length_RWPropertyBuffer())
                RWPropertyBuffer[i].m_materialIndex = RWPropertyBuffer[i].m_materialIndex & ~(1u << 11);
        }
    }
}

// The bone of vertex i, or the bone count when it has none in range.
uint VertexBone(uint i)
{
    uint b = BoneCount();
    if (UseChunks != 0) {
        if (i < Length_ChunkIndexBuffer()) b = ChunkIndexBuffer[i].v;
    } else if (i < Length_BoneIndexBuffer()) {
        b = BoneIndexBuffer[i].v.x & 0xFFFFu;
    }
    return b;
}

[numthreads(64, 1, 1)]
void ApplyBoneDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer())
        return;
    uint b = VertexBone(i);
    if (b >= BoneCount() || b >= Length_PositionLifeBuffer())
        return;
    float4 vertex = RWVertexBuffer[i].v;
    float3 r = BoneRestPositionBuffer[b].v.xyz;
    float3 q = mul(float4(ParticlePosition(b).xyz, 1.0), WorldInverse).xyz;
    float3 angles = BoneRotation(b);
    float amount = DeformerAmount;
    float3 stretch = float3(0, 0, 0);
    if (AllowParentBones) {
        int p = ParentBone(b);
        if (p >= 0) angles += BoneRotation(uint(p));
        float3 nrm = VertexNormal(i);
        amount *= MappingWeight(vertex.xyz, nrm, i);
        stretch = MotionStretch(ParticleMotion(b), nrm);
    }
    // Row vector times M: transpose(M) applied to the column.
    float3 v = r + mul(vertex.xyz - r, BoneRotationMatrix(angles));
    v = v + amount * (q - r) + stretch;
    RWVertexBuffer[i].v = float4(v, vertex.w);
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(ApplyDisplacement)
COMPUTE_TECHNIQUE(UpdateBones)
COMPUTE_TECHNIQUE(ApplyBoneDisplacement)
