// What the cloners that place clones on a source (a mesh, a spline, a
// transform array, particles) share: the record buffer they append to, a
// bounded append, the record every kernel writes, and the cloner values
// they all read.
//
// Row vectors throughout: a point p maps to mul(p, M).
#ifndef CLONE_SOURCE_COMMON_FXH
#define CLONE_SOURCE_COMMON_FXH

#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"

#define CLONE_PI 3.14159265358979

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;

uint CloneCount : CLONECOUNT;
uint FirstClone : FIRSTCLONE;
float4x4 ClonerTransform : CLONERTRANSFORM;
uint RotationAffectsClones : ROTATIONAFFECTSCLONES;
uint ScaleAffectsClones : SCALEAFFECTSCLONES;
float CloneScale : CLONESCALE;
uint ColourClones : COLOURCLONES;
float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;

// Appends a record through the buffer's counter. A thread that finds the
// buffer full gives its slot back, so the counter ends at the number of
// records written (at most the capacity) and nothing is written past the
// end.
bool AppendCloneRecord(CloneInstance r)
{
    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
    uint slot = RWCloneInstanceBuffer.IncrementCounter();
    if (slot >= capacity) {
        RWCloneInstanceBuffer.DecrementCounter();
        return false;
    }
    RWCloneInstanceBuffer[slot] = PackCloneInstance(r);
    return true;
}

// A record as generated: under the child cloner transform, object 0, no
// parent, white unless given, the generated values kept as the originals.
CloneInstance MakeCloneRecord(float3 position, float3 rotation, float3 scale, uint index, float4 colour)
{
    CloneInstance r;
    r.m_parentTransform = ChildClonerTransform;
    r.m_position = position;
    r.m_rotation = rotation;
    r.m_scale = scale;
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = index;
    r.m_colour = colour;
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = position;
    r.m_origRotation = rotation;
    r.m_origScale = scale;
    r.m_pad = 0;
    return r;
}

// A unit direction, or zero for a vector too short to have one.
float3 SafeNormalise(float3 v)
{
    float l = length(v);
    return l > 1e-12 ? v / l : float3(0, 0, 0);
}

#endif
