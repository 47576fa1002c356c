// The clone helpers' kernels: clone records to per-clone matrices (routed to
// one child of the cloner by index or hash), records multiplied by a parent
// cloner's clones, and each clone's previous-frame matrix found through the
// previous frame's index table. One thread per record, 64 per group,
// dispatched indirectly from GPU counts. Every append is bounded by the
// buffer it writes; every read by the buffer it reads.
//
// Row vectors throughout: a point p maps to mul(p, M).

#include "ShaderSharedStructures.h"
#include "CloneInstancing.h"
#include "CloneRecordWords.fxh"
#include "MatrixInverse.h"

float4x4 InvChildTransform : INVCHILDTRANSFORM;
float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;
uint CloneIndexOffset : CLONEINDEXOFFSET;
uint CloneIndexStride : CLONEINDEXSTRIDE;
uint ClonePrime : CLONEPRIME;
uint HasCloneColours : HASCLONECOLOURS;
uint HasPrevIndex : HASPREVINDEX;

StructuredBuffer<CloneInstanceRecord> CloneInstanceBuffer : CLONEINSTANCEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;
StructuredBuffer<CloneMatrix> ParentCloneBuffer : PARENTCLONEBUFFER;
StructuredBuffer<uint> ParentCloneCountBuffer : PARENTCLONECOUNTBUFFER;
StructuredBuffer<float4> ParentCloneColourBuffer : PARENTCLONECOLOURBUFFER;
StructuredBuffer<CloneMatrix> ChildCloneBuffer : CHILDCLONEBUFFER;
StructuredBuffer<uint> PrevIndexBuffer : PREVINDEXBUFFER;

RWStructuredBuffer<CloneMatrix> RWCloneBuffer : RWCLONEBUFFER;
RWStructuredBuffer<CloneMatrix> RWCloneInverseTransposeBuffer : RWCLONEINVERSETRANSPOSEBUFFER;
RWStructuredBuffer<float4> RWCloneColourBuffer : RWCLONECOLOURBUFFER;
RWStructuredBuffer<uint> RWPrevIndexBuffer : RWPREVINDEXBUFFER;
RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
RWStructuredBuffer<CloneMatrix> RWPreviousCloneTransformBuffer : RWPREVIOUSCLONETRANSFORMBUFFER;
RWStructuredBuffer<uint> RWCloneCountBuffer : RWCLONECOUNTBUFFER;

// The routing hash of the "Random" spawn mode.
uint CloneRouteHash(uint index)
{
    uint n = index * 2u;
    n = n ^ (n << 13);
    uint v = n * (n * n * 15731u + 789221u) + 1376312589u;
    return (v >> 1) & 0x3FFFFFFFu;
}

uint RecordCapacity()
{
    uint n, stride;
    CloneInstanceBuffer.GetDimensions(n, stride);
    return n;
}

// Rz(bank) * Rx(pitch) * Ry(heading) of angles (pitch, heading, bank); the
// identity, bit for bit the same, without its sines for a clone not turned.
float3x3 CloneEulerMatrix(float3 angles)
{
    if (all(angles == 0.0))
        return float3x3(1, 0, 0, 0, 1, 0, 0, 0, 1);
    float3 c = cos(angles);
    float3 s = sin(angles);
    float3x3 rx = float3x3(1, 0, 0, 0, c.x, s.x, 0, -s.x, c.x);
    float3x3 ry = float3x3(c.y, 0, -s.y, 0, 1, 0, s.y, 0, c.y);
    float3x3 rz = float3x3(c.z, s.z, 0, -s.z, c.z, 0, 0, 0, 1);
    return mul(mul(rz, rx), ry);
}

float3x3 CloneQuaternionMatrix(float4 q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return float3x3(1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y),
                    2 * (x * y - w * z), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + w * x),
                    2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * x * x - 2 * y * y);
}

// The transpose of the inverse (the normals' matrix). An affine matrix (last
// column 0, 0, 0, 1: every clone's own) takes its 3 x 3 part's adjugate:
// rows b x c, c x a, a x b of rows a, b, c over the determinant, the
// translation's column -t . those rows; a singular one gives zeros, as the
// general inverse that any other matrix takes.
float4x4 CloneInverseTranspose(float4x4 m)
{
    if (m[0][3] != 0.0 || m[1][3] != 0.0 || m[2][3] != 0.0 || m[3][3] != 1.0)
        return transpose(MatrixInverse(m));
    float3 a = m[0].xyz, b = m[1].xyz, c = m[2].xyz, t = m[3].xyz;
    float3 u0 = cross(b, c), u1 = cross(c, a), u2 = cross(a, b);
    float det = dot(a, u0);
    float inv = abs(det) > 1e-30 ? 1.0 / det : 0.0;
    u0 *= inv;
    u1 *= inv;
    u2 *= inv;
    return float4x4(float4(u0, -dot(t, u0)), float4(u1, -dot(t, u1)), float4(u2, -dot(t, u2)),
                    float4(0, 0, 0, inv != 0.0 ? 1.0 : 0.0));
}

// The group's appends, then the first slot of them.
groupshared uint g_groupSlots;

// Each kept record's matrices take the next slot. A group counts its kept
// records in shared memory, in thread order, and takes their slots with one
// add to the record's count (RWCloneCountBuffer[0], zero before the
// dispatch); slots past the transform buffer are given back, so that the
// count ends at the matrices written.
[numthreads(64, 1, 1)]
void GenerateCloneTransformsCS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
{
    uint t = id.x;
    if (gi == 0)
        g_groupSlots = 0;
    GroupMemoryBarrierWithGroupSync();
    CloneInstance r = (CloneInstance)0;
    bool kept = false;
    if (t < CloneCountBuffer[0] && t < RecordCapacity()) {
        r.m_index = CLONE_RECORD_WORD(CloneInstanceBuffer, t, 27);
        uint stride = max(CloneIndexStride, 1u);
        uint selector = (ClonePrime != 0 ? CloneRouteHash(r.m_index) : r.m_index) % stride;
        kept = r.m_index != CLONE_KILLED_INDEX && selector == CloneIndexOffset;
    }
    uint local = 0;
    if (kept)
        InterlockedAdd(g_groupSlots, 1u, local);
    GroupMemoryBarrierWithGroupSync();
    uint capacity, matrixStride;
    RWCloneBuffer.GetDimensions(capacity, matrixStride);
    if (gi == 0) {
        uint n = g_groupSlots;
        uint first = 0;
        if (n != 0) {
            InterlockedAdd(RWCloneCountBuffer[0], n, first);
            uint written = first < capacity ? min(n, capacity - first) : 0u;
            if (written != n) {
                uint ignored;
                InterlockedAdd(RWCloneCountBuffer[0], written - n, ignored);
            }
        }
        g_groupSlots = first;
    }
    GroupMemoryBarrierWithGroupSync();
    uint slot = g_groupSlots + local;
    if (!kept || slot >= capacity)
        return;

    // The words the matrices use, each read once: the parent transform only
    // when it is not the identity, the quaternion only when it is used.
    r.m_position = CLONE_RECORD_FLOAT3(CloneInstanceBuffer, t, 16);
    r.m_rotation = CLONE_RECORD_FLOAT3(CloneInstanceBuffer, t, 19);
    r.m_scale = CLONE_RECORD_FLOAT3(CloneInstanceBuffer, t, 22);
    r.m_clonedObjectIndexAndFlags = CLONE_RECORD_WORD(CloneInstanceBuffer, t, 25);
    r.m_parentIndex = CLONE_RECORD_WORD(CloneInstanceBuffer, t, 26);
    r.m_parentTransform = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    if ((r.m_clonedObjectIndexAndFlags & CLONE_PARENT_IDENTITY) == 0)
        r.m_parentTransform = float4x4(CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 0),
                                       CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 4),
                                       CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 8),
                                       CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 12));
    float3x3 rotation;
    if ((r.m_clonedObjectIndexAndFlags & CLONE_USE_QUATERNION_ROTATION) != 0)
        rotation = CloneQuaternionMatrix(CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 32));
    else
        rotation = CloneEulerMatrix(r.m_rotation);
    float3 s = max(r.m_scale, 0.0);
    float3x3 sr = float3x3(rotation[0] * s.x, rotation[1] * s.y, rotation[2] * s.z);
    float4x4 local4 = float4x4(float4(sr[0], 0), float4(sr[1], 0), float4(sr[2], 0), float4(r.m_position, 1));
    float4x4 m = mul(mul(InvChildTransform, local4), r.m_parentTransform);

    RWCloneInverseTransposeBuffer[slot] = Float4x4ToCloneMatrix(CloneInverseTranspose(m));
    uint cloneIndex = r.m_index + r.m_parentIndex;
    m[3][3] = float(cloneIndex);
    RWCloneBuffer[slot] = Float4x4ToCloneMatrix(m);
    if (HasPrevIndex != 0) {
        uint indices, indexStride;
        RWPrevIndexBuffer.GetDimensions(indices, indexStride);
        if (cloneIndex < indices)
            RWPrevIndexBuffer[cloneIndex] = slot;
    }
    if (HasCloneColours != 0)
        RWCloneColourBuffer[slot] = CLONE_RECORD_FLOAT4(CloneInstanceBuffer, t, 28);
}

[numthreads(64, 1, 1)]
void CloneClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint n = min(CloneCountBuffer[0], RecordCapacity());
    uint parents, parentStride;
    ParentCloneBuffer.GetDimensions(parents, parentStride);
    uint m = min(ParentCloneCountBuffer[0], parents);
    if (n == 0)
        return;
    uint p = t / n;
    uint j = t % n;
    if (p >= m)
        return;
    uint capacity, recordStride;
    RWCloneInstanceBuffer.GetDimensions(capacity, recordStride);
    uint parentIndex;
    float4x4 parent = CloneTransformOf(ParentCloneBuffer[p], parentIndex);
    CloneInstance r;
    CLONE_RECORD_LOAD(r, CloneInstanceBuffer, j);
    r.m_parentTransform = mul(ChildClonerTransform, parent);
    r.m_clonedObjectIndexAndFlags &= ~CLONE_PARENT_IDENTITY;
    r.m_parentIndex = parentIndex * n;
    uint slot = RWCloneInstanceBuffer.IncrementCounter();
    if (slot < capacity)
        CLONE_RECORD_STORE(RWCloneInstanceBuffer, slot, r);
}

[numthreads(64, 1, 1)]
void RemapToCurrentFrameIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint current, currentStride, previous, previousStride, indices, indexStride, output, outputStride;
    ChildCloneBuffer.GetDimensions(current, currentStride);
    ParentCloneBuffer.GetDimensions(previous, previousStride);
    PrevIndexBuffer.GetDimensions(indices, indexStride);
    RWPreviousCloneTransformBuffer.GetDimensions(output, outputStride);
    if (t >= min(CloneCountBuffer[0], min(current, output)))
        return;
    CloneMatrix now = ChildCloneBuffer[t];
    uint k = (uint)now.row3.w;
    uint s = k < indices ? PrevIndexBuffer[k] : 0xFFFFFFFFu;
    CloneMatrix result = now;
    if (s != 0xFFFFFFFFu && s < min(ParentCloneCountBuffer[0], previous))
        result = ParentCloneBuffer[s];
    result.row3.w = 1.0;
    RWPreviousCloneTransformBuffer[t] = result;
}

technique11 GenerateCloneTransforms { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsCS())); } }
technique11 CloneClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, CloneClonesCS())); } }
technique11 RemapToCurrentFrameIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, RemapToCurrentFrameIndicesCS())); } }
