// The cloners' generation kernels: one thread per clone index t (64 per
// group), appending one CloneInstance record for each generated clone with
// FirstClone <= t < CloneCount. Appends are bounded by the buffer.
// A group takes the slots of its clones with one add to the record count
// (RWCloneCountBuffer[0], zero before the dispatch), in thread order within
// the group; slots past the buffer are given back, so that the count ends
// at the records written.
//
// Row vectors throughout: a point p maps to mul(p, M).

#include "ShaderSharedStructures.h"
#include "CloneRecordWords.fxh"

uint CloneCount : CLONECOUNT;
uint FirstClone : FIRSTCLONE;
float CloneScale : CLONESCALE;
uint RotationAffectsClones : ROTATIONAFFECTSCLONES;
uint ScaleAffectsClones : SCALEAFFECTSCLONES;
uint RotationAffectsPositions : ROTATIONAFFECTSPOSITIONS;
float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;

// Radial.
float StartAngle : STARTANGLE;
float EndAngle : ENDANGLE;
float Radius : RADIUS;
uint RadialPlane : RADIALPLANE;

// Iterative.
float4x4 IterativeTransform : ITERATIVETRANSFORM;
float3 IterativeRotation : ITERATIVEROTATION;
float3 IterativeScale : ITERATIVESCALE;

// Grid.
uint NumClonesX : NUMCLONESX;
uint NumClonesY : NUMCLONESY;
uint NumClonesZ : NUMCLONESZ;
float3 GridSize : GRIDSIZE;
float3 GridStagger : GRIDSTAGGER;
float GridFill : GRIDFILL;
uint GridType : GRIDTYPE;

// Random cloner.
uint CloneSeed : CLONESEED;
float CloneScaleSpread : CLONESCALESPREAD;
float3 CloneSpread : CLONESPREAD;
float3 CloneRotSpread : CLONEROTSPREAD;

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
RWStructuredBuffer<uint> RWCloneCountBuffer : RWCLONECOUNTBUFFER;

#define GRID_CUBIC 0
#define GRID_SPHERICAL 1
#define GRID_CYLINDRICAL 2

// CLONE_PARENT_IDENTITY when the records' parent transform is the identity.
uint CloneParentFlags()
{
    float4x4 m = ChildClonerTransform;
    bool identity = all(m[0] == float4(1, 0, 0, 0)) && all(m[1] == float4(0, 1, 0, 0)) && all(m[2] == float4(0, 0, 1, 0))
                    && all(m[3] == float4(0, 0, 0, 1));
    return identity ? CLONE_PARENT_IDENTITY : 0u;
}

// The group's clones, then the first slot of them.
groupshared uint g_groupSlots;

// A generated record (made true) of thread gi of its group: the values
// given, the rest at their defaults. Every thread of the group calls it.
void AppendClone(uint gi, bool made, uint index, float3 position, float3 rotation, float3 scale)
{
    if (gi == 0)
        g_groupSlots = 0;
    GroupMemoryBarrierWithGroupSync();
    uint local = 0;
    if (made)
        InterlockedAdd(g_groupSlots, 1u, local);
    GroupMemoryBarrierWithGroupSync();
    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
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
    if (!made || slot >= capacity)
        return;
    CloneInstance r;
    r.m_parentTransform = ChildClonerTransform;
    r.m_position = position;
    r.m_rotation = rotation;
    r.m_scale = scale;
    r.m_clonedObjectIndexAndFlags = CloneParentFlags();
    r.m_parentIndex = 0;
    r.m_index = index;
    r.m_colour = float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = position;
    r.m_origRotation = rotation;
    r.m_origScale = scale;
    r.m_pad = 0;
    CLONE_RECORD_STORE(RWCloneInstanceBuffer, slot, r);
}

bool CloneGenerated(uint t)
{
    return t >= FirstClone && t < CloneCount;
}

// The clone of index t, false when t makes none.
bool IterativeClone(uint t, out float3 p, out float3 rotation, out float3 scale)
{
    p = rotation = scale = float3(0, 0, 0);
    if (!CloneGenerated(t))
        return false;
    // The origin carried t times by the transform: (0, 0, 0, 1) T^t, with
    // the power made by squaring (a loop of t steps per clone would cost
    // the square of the clone count).
    float4x4 power = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    float4x4 base = IterativeTransform;
    for (uint e = t; e != 0; e >>= 1) {
        if ((e & 1) != 0)
            power = mul(power, base);
        base = mul(base, base);
    }
    p = mul(float4(0, 0, 0, 1), power).xyz;
    rotation = RotationAffectsClones != 0 ? float(t) * IterativeRotation : float3(0, 0, 0);
    scale = CloneScale.xxx;
    if (ScaleAffectsClones != 0)
        scale = CloneScale * exp2(float(t) * log2(max(IterativeScale, 0.0)));
    // 0^0 is 1: the first clone keeps the clone scale whatever the node's.
    if (t == 0)
        scale = CloneScale.xxx;
    return true;
}

// The coordinate of index i of n along an axis, in -0.5 .. 0.5.
float GridCoordinate(uint i, uint n)
{
    return n > 1 ? float(i) / float(n - 1) - 0.5 : 0.0;
}

// Distance of a cubic grid's clone to the surface along one axis (0 when
// the axis holds one clone).
float GridAxisDistance(float u, uint n)
{
    return n > 1 ? abs(abs(u) - 0.5) : 0.0;
}

bool GridClone(uint t, out float3 p, out float3 rotation, out float3 scale)
{
    p = rotation = scale = float3(0, 0, 0);
    if (!CloneGenerated(t))
        return false;
    uint nx = max(NumClonesX, 1u), ny = max(NumClonesY, 1u), nz = max(NumClonesZ, 1u);
    uint ix = t % nx;
    uint iy = (t / nx) % ny;
    uint iz = (t / (nx * ny)) % nz;
    float3 u = float3(GridCoordinate(ix, nx), GridCoordinate(iy, ny), GridCoordinate(iz, nz));
    bool inside = true;
    float d;
    if (GridType == GRID_SPHERICAL) {
        inside = length(u) <= 0.5;
        d = 0.5 - length(u);
    } else if (GridType == GRID_CYLINDRICAL) {
        float radial = length(u.xz);
        inside = radial <= 0.5;
        d = min(abs(0.5 - radial), ny > 1 ? abs(abs(u.y) - 0.5) : 0.0);
    } else {
        d = min(GridAxisDistance(u.x, nx), min(GridAxisDistance(u.y, ny), GridAxisDistance(u.z, nz)));
    }
    if (!inside || 2.0 * d > GridFill)
        return false;
    p = u * GridSize;
    if ((iy & 1) != 0)
        p.x += GridStagger.x;
    if ((iz & 1) != 0)
        p.y += GridStagger.y;
    if ((ix & 1) != 0)
        p.z += GridStagger.z;
    scale = CloneScale.xxx;
    return true;
}

bool RadialClone(uint t, out float3 p, out float3 rotation, out float3 scale)
{
    p = rotation = scale = float3(0, 0, 0);
    if (!CloneGenerated(t))
        return false;
    float a = StartAngle + (float(t) / float(CloneCount)) * (EndAngle - StartAngle);
    float s = sin(a), c = cos(a);
    float r = RotationAffectsClones != 0 ? a : 0.0;
    float3 v;
    if (RadialPlane == 1) {
        v = float3(0, c, s);
        rotation = float3(r, 0, 0);
    } else if (RadialPlane == 2) {
        v = float3(s, 0, c);
        rotation = float3(0, r, 0);
    } else {
        v = float3(s, c, 0);
        rotation = float3(0, 0, -r);
    }
    p = v * Radius;
    scale = CloneScale.xxx;
    return true;
}

// Values in [0, 1] from a 32-bit seed.
float NormalisedCloneRand(uint n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) / 2147483647.0;
}

bool RandomClone(uint i, out float3 p, out float3 rotation, out float3 scale)
{
    p = rotation = scale = float3(0, 0, 0);
    if (i >= CloneCount)
        return false;
    uint s = 7u * i + CloneSeed;
    p = float3((2.0 * NormalisedCloneRand(s) - 1.0) * CloneSpread.x,
                      (2.0 * NormalisedCloneRand(s + 1) - 1.0) * CloneSpread.y,
                      (2.0 * NormalisedCloneRand(s + 2) - 1.0) * CloneSpread.z);
    float sc = max(0.0, 1.0 - CloneScaleSpread * NormalisedCloneRand(s + 3)) * CloneScale;
    scale = ScaleAffectsClones != 0 ? sc.xxx : float3(1, 1, 1);
    if (RotationAffectsClones != 0)
        rotation = float3((2.0 * NormalisedCloneRand(s + 4) - 1.0) * CloneRotSpread.x,
                          (2.0 * NormalisedCloneRand(s + 5) - 1.0) * CloneRotSpread.y,
                          (2.0 * NormalisedCloneRand(s + 6) - 1.0) * CloneRotSpread.z);
    return true;
}

// Each kernel appends the clone of its thread's index with its group.
[numthreads(64, 1, 1)]
void GenerateClonesIterativeCS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
{
    float3 p, rotation, scale;
    bool made = IterativeClone(id.x, p, rotation, scale);
    AppendClone(gi, made, id.x, p, rotation, scale);
}

[numthreads(64, 1, 1)]
void GenerateClonesGridCS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
{
    float3 p, rotation, scale;
    bool made = GridClone(id.x, p, rotation, scale);
    AppendClone(gi, made, id.x, p, rotation, scale);
}

[numthreads(64, 1, 1)]
void GenerateClonesRadialCS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
{
    float3 p, rotation, scale;
    bool made = RadialClone(id.x, p, rotation, scale);
    AppendClone(gi, made, id.x, p, rotation, scale);
}

[numthreads(64, 1, 1)]
void GenerateRandomClonesCS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
{
    float3 p, rotation, scale;
    bool made = RandomClone(id.x, p, rotation, scale);
    AppendClone(gi, made, id.x, p, rotation, scale);
}

technique11 GenerateClonesIterative { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateClonesIterativeCS())); } }
technique11 GenerateClonesGrid { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateClonesGridCS())); } }
technique11 GenerateClonesRadial { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateClonesRadialCS())); } }
technique11 GenerateRandomClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateRandomClonesCS())); } }
