// What every deformer effect shares (the variables BaseObjectDeformerNode
// binds, its buffers, and the passes' plumbing):
//   - the falloff: a point q in the owner's coordinates is taken into the
//     falloff centre's space by FALLOFFTRANSFORM; full effect inside the
//     inner range, fading with the curve power to 0 at the range, inverted
//     or switched off by the flags, scaled by BLENDAMOUNT;
//   - the weight-map factor of a vertex: 1 - its weight in the selected map
//     (WEIGHTMAPINDEX - 1; the last entry of that map wins), 1 without one;
//   - the point of a vertex: the vertex itself (seed: its index) or, with
//     USECHUNKS, its chunk's centre (seed: the bits of the centre's w), whose
//     displacement every vertex of the chunk then takes;
//   - a point's texture coordinate, from pairs or four-float records;
//   - the integer point hash the random terms use;
//   - the particles' displacement: two words per particle holding x | z << 16
//     and y | w << 16 as half floats;
//   - the 2D pass (the shared quad into a target of the source's size) and
//     the volume pass (the quad once per slice, each instance routed to its
//     slice). u and v come from the pixel's position, so a pass without
//     displacement reads every texel at its own centre.
// Every index a kernel reads or writes is checked against its buffer's
// length: OpenGL does not drop out-of-range accesses.
#ifndef DEFORMER_COMMON_FXH
#define DEFORMER_COMMON_FXH

// Each buffer has an element type of its own (buffers that share one
// would share one block declaration in the translated shader).
#define DEFORMER_READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define DEFORMER_WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;
#define DEFORMER_LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;

float4x4 FalloffTransform : FALLOFFTRANSFORM;
int FalloffEnabled : FALLOFFENABLED;
float FalloffInnerRange : FALLOFFINNERRANGE;
float FalloffOuterRange : FALLOFFOUTERRANGE;
float FalloffRange : FALLOFFRANGE;
float FalloffPower : FALLOFFPOWER;
int InvertFalloff : INVERTFALLOFF;
float4x4 DeformerSpaceTransform : DEFORMERSPACETRANSFORM;
float4x4 InvDeformerSpaceTransform : INVDEFORMERSPACETRANSFORM;
float BlendAmount : BLENDAMOUNT;
int WeightMapIndex : WEIGHTMAPINDEX;
float AnimationTime : ANIMATIONTIME;
float AnimationRate : ANIMATIONRATE;
uint PointCount : POINTCOUNT;
int UseChunks : USECHUNKS;

DEFORMER_WRITE_BUFFER(float4, DeformerVertexElement, RWVertexBuffer, RWVERTEXBUFFER)
DEFORMER_READ_BUFFER(float4, DeformerNormalElement, NormalBuffer, NORMALBUFFER)
DEFORMER_READ_BUFFER(float2, DeformerUVElement, UVBuffer, UVBUFFER)
DEFORMER_READ_BUFFER(float4, DeformerUVRecordElement, UVRecordBuffer, UVRECORDBUFFER)
DEFORMER_READ_BUFFER(uint, DeformerChunkIndexElement, VertexChunkIndexBuffer, VERTEXCHUNKINDEXBUFFER)
DEFORMER_READ_BUFFER(float4, DeformerChunkPositionElement, ChunkPositionBuffer, CHUNKPOSITIONBUFFER)
DEFORMER_READ_BUFFER(int2, DeformerWeightOffsetElement, WeightMapCountOffsetBuffer, WEIGHTMAPCOUNTOFFSETBUFFER)
DEFORMER_READ_BUFFER(int2, DeformerWeightEntryElement, WeightMapIndexValueBuffer, WEIGHTMAPINDEXVALUEBUFFER)
DEFORMER_READ_BUFFER(float4, DeformerParticlePositionElement, ParticlePositionLifeBuffer, PARTICLEPOSITIONLIFEBUFFER)
DEFORMER_WRITE_BUFFER(uint2, DeformerParticleDisplacementElement, RWParticleDisplacementBuffer,
                      RWPARTICLEDISPLACEMENTBUFFER)

DEFORMER_LENGTH_OF(RWVertexBuffer)
DEFORMER_LENGTH_OF(NormalBuffer)
DEFORMER_LENGTH_OF(UVBuffer)
DEFORMER_LENGTH_OF(UVRecordBuffer)
DEFORMER_LENGTH_OF(VertexChunkIndexBuffer)
DEFORMER_LENGTH_OF(ChunkPositionBuffer)
DEFORMER_LENGTH_OF(WeightMapCountOffsetBuffer)
DEFORMER_LENGTH_OF(WeightMapIndexValueBuffer)
DEFORMER_LENGTH_OF(ParticlePositionLifeBuffer)
DEFORMER_LENGTH_OF(RWParticleDisplacementBuffer)

// A move is written only above these lengths.
#define DEFORMER_MESH_EPSILON 0.000001
#define DEFORMER_PARTICLE_EPSILON 0.00001

// ---- falloff

// The falloff curve at q, without the blend amount.
float DeformerFalloffCurve(float3 q)
{
    if (FalloffEnabled == 0) return 1.0;
    float d = length(mul(float4(q, 1.0), FalloffTransform).xyz);
    float t = max(d - FalloffInnerRange, 0.0) / (FalloffRange - FalloffInnerRange);
    float a = saturate(1.0 - t);
    a = a > 0.0 ? exp2(FalloffPower * log2(a)) : 0.0;
    return InvertFalloff != 0 ? 1.0 - a : a;
}

float DeformerFalloff(float3 q) { return DeformerFalloffCurve(q) * BlendAmount; }

// ---- weight maps

float DeformerWeightFactor(uint i)
{
    if (WeightMapIndex <= 0 || i >= Length_WeightMapCountOffsetBuffer()) return 1.0;
    int2 countFirst = WeightMapCountOffsetBuffer[i].v;
    uint entries = Length_WeightMapIndexValueBuffer();
    if (countFirst.x <= 0 || countFirst.y < 0 || uint(countFirst.y) >= entries) return 1.0;
    uint last = min(uint(countFirst.y) + uint(countFirst.x), entries);
    float w = 0.0;
    for (uint e = uint(countFirst.y); e < last; ++e) {
        int2 entry = WeightMapIndexValueBuffer[e].v;
        if (entry.x == WeightMapIndex - 1) w = asfloat(entry.y);
    }
    return saturate(1.0 - w);
}

// ---- the point hash

uint DeformerHash(uint h)
{
    h = (h << 13) ^ h;
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}

// [0, 1): the hash's low 31 bits over 2^31.
float DeformerHashUnit(uint seed) { return float(DeformerHash(seed) & 0x7FFFFFFFu) * (1.0 / 2147483648.0); }

// ---- mesh points

struct DeformerPoint {
    float3 position; // the vertex
    float3 q;        // the point evaluated: the vertex or its chunk's centre
    float3 normal;   // unit: the vertex normal, or the chunk centre's direction
    float3 vertexNormal;
    uint seed;
    float weight;    // the weight-map factor (1 with chunks)
};

float3 DeformerSafeNormalize(float3 v)
{
    float l = length(v);
    return l > 0.0 ? v / l : float3(0.0, 0.0, 0.0);
}

// False for a thread beyond the vertices.
bool DeformerMeshPoint(uint i, out DeformerPoint p)
{
    p.position = float3(0.0, 0.0, 0.0);
    p.q = p.position;
    p.normal = float3(0.0, 1.0, 0.0);
    p.vertexNormal = p.normal;
    p.seed = i;
    p.weight = 1.0;
    if (i >= PointCount || i >= Length_RWVertexBuffer()) return false;
    p.position = RWVertexBuffer[i].v.xyz;
    p.q = p.position;
    p.vertexNormal = i < Length_NormalBuffer() ? DeformerSafeNormalize(NormalBuffer[i].v.xyz) : float3(0.0, 0.0, 0.0);
    p.normal = p.vertexNormal;
    if (UseChunks != 0) {
        uint c = i < Length_VertexChunkIndexBuffer() ? VertexChunkIndexBuffer[i].v : 0xFFFFFFFFu;
        if (c < Length_ChunkPositionBuffer()) {
            float4 centre = ChunkPositionBuffer[c].v;
            p.q = centre.xyz;
            p.normal = DeformerSafeNormalize(centre.xyz);
            p.seed = asuint(centre.w);
        }
    } else {
        p.weight = DeformerWeightFactor(i);
    }
    return true;
}

// A point's texture coordinate: meshes keep them as pairs (UVBUFFER) or,
// as the primitives do, in four-float records (UVRECORDBUFFER); the node
// binds the one its mesh has.
float2 DeformerVertexUV(uint i)
{
    if (i < Length_UVBuffer()) return UVBuffer[i].v;
    return i < Length_UVRecordBuffer() ? UVRecordBuffer[i].v.xy : float2(0.0, 0.0);
}

// Adds the move of the evaluated point to the vertex when it is long enough.
void DeformerMoveVertex(uint i, DeformerPoint p, float3 delta)
{
    if (length(delta) > DEFORMER_MESH_EPSILON)
        RWVertexBuffer[i].v = float4(p.position + delta, RWVertexBuffer[i].v.w);
}

// The deform-space round trip: p' (in deformer space) back into the owner's
// coordinates, less the point evaluated.
float3 DeformerSpaceDelta(float3 displaced, float3 q)
{
    return mul(float4(displaced, 1.0), InvDeformerSpaceTransform).xyz - q;
}

float3 DeformerSpacePoint(float3 q) { return mul(float4(q, 1.0), DeformerSpaceTransform).xyz; }

// The direction of the direction modes: 1 spherical (the point in the
// direction transform's space), 2 planar (that transform's row), else the
// fallback.
float3 DeformerDirection(int mode, float3 p, float4x4 directionTransform, int planarRow, float3 fallback)
{
    if (mode == 1) return DeformerSafeNormalize(mul(float4(p, 1.0), directionTransform).xyz);
    if (mode == 2) return DeformerSafeNormalize(directionTransform[planarRow].xyz);
    return fallback;
}

// ---- particles

bool DeformerParticleIndex(uint i)
{
    return i < PointCount && i < Length_RWParticleDisplacementBuffer() && i < Length_ParticlePositionLifeBuffer();
}

float4 DeformerReadDisplacement(uint i)
{
    uint2 w = RWParticleDisplacementBuffer[i].v;
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

void DeformerWriteDisplacement(uint i, float4 d)
{
    RWParticleDisplacementBuffer[i].v = uint2((f32tof16(d.x) & 0xFFFFu) | (f32tof16(d.z) << 16),
                                              (f32tof16(d.y) & 0xFFFFu) | (f32tof16(d.w) << 16));
}

// The particle's position plus its current displacement.
float3 DeformerParticlePoint(uint i)
{
    return ParticlePositionLifeBuffer[i].v.xyz + DeformerReadDisplacement(i).xyz;
}

// Adds delta to the displacement (w kept) when it is long enough.
void DeformerMoveParticle(uint i, float3 delta)
{
    if (length(delta) <= DEFORMER_PARTICLE_EPSILON) return;
    float4 d = DeformerReadDisplacement(i);
    DeformerWriteDisplacement(i, float4(d.xyz + delta, d.w));
}

// ---- 2D and volume passes

Texture2D SourceTexture : SOURCETEXTURE;
Texture3D Source3DTexture : SOURCE3DTEXTURE;
float3 Inv3DTextureSize : INV3DTEXTURESIZE;

SamplerState DeformerLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };
SamplerState DeformerPointWrap { Filter = MIN_MAG_MIP_POINT; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };

BlendState DeformerNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0x0F; };
DepthStencilState DeformerNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DeformerNoCull { CullMode = NONE; };

struct DeformerScreenVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

DeformerScreenVertex DeformerScreenVS(float3 position : POSITION)
{
    DeformerScreenVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float2 DeformerSourceSize()
{
    float2 size;
    SourceTexture.GetDimensions(size.x, size.y);
    return size;
}

// The pixel's texel centre in the source.
float2 DeformerPixelUV(DeformerScreenVertex v) { return v.position.xy / DeformerSourceSize(); }

// Row x width + column.
uint DeformerPixelSeed(DeformerScreenVertex v)
{
    uint2 pixel = uint2(v.position.xy);
    return pixel.y * uint(DeformerSourceSize().x) + pixel.x;
}

float4 DeformerSource(float2 uv) { return SourceTexture.SampleLevel(DeformerLinearWrap, uv, 0); }

struct DeformerVolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    float slice : TEXCOORD1;
};

struct DeformerSliceVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

DeformerVolumeVertex DeformerVolumeVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    DeformerVolumeVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, (float(instance) + 0.5) * Inv3DTextureSize.z);
    o.slice = float(instance);
    return o;
}

[maxvertexcount(3)]
void DeformerVolumeGS(triangle DeformerVolumeVertex input[3], inout TriangleStream<DeformerSliceVertex> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        DeformerSliceVertex o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = uint(floor(input[k].slice + 0.001));
        output.Append(o);
    }
}

// The voxel's centre in the source volume.
float3 DeformerVoxelUVW(DeformerSliceVertex v) { return float3(v.position.xy * Inv3DTextureSize.xy, v.uvw.z); }

// (z x height + y) x width + x.
uint DeformerVoxelSeed(DeformerSliceVertex v)
{
    uint3 size = uint3(round(1.0 / Inv3DTextureSize));
    uint3 voxel = uint3(uint(v.position.x), uint(v.position.y), v.slice);
    return (voxel.z * size.y + voxel.y) * size.x + voxel.x;
}

float4 DeformerSource3D(float3 uvw) { return Source3DTexture.SampleLevel(DeformerLinearWrap, uvw, 0); }

#define DEFORMER_COMPUTE_TECHNIQUE(NAME, CS) \
    technique11 NAME { pass p0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }

#define DEFORMER_2D_TECHNIQUE(NAME, PS)                                                                            \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, DeformerScreenVS()));                                            \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(DeformerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(DeformerNoDepth, 0);                                                              \
            SetRasterizerState(DeformerNoCull);                                                                    \
        }                                                                                                          \
    }

#define DEFORMER_3D_TECHNIQUE(NAME, PS)                                                                            \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, DeformerVolumeVS()));                                            \
            SetGeometryShader(CompileShader(gs_5_0, DeformerVolumeGS()));                                          \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(DeformerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(DeformerNoDepth, 0);                                                              \
            SetRasterizerState(DeformerNoCull);                                                                    \
        }                                                                                                          \
    }

#endif
