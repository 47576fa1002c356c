// Clone records read from and written to a buffer of records word by word.
// Copying the whole element and unpacking it (UnpackCloneInstance(buffer[t]))
// reads every word of it through copies of the whole word array, however few
// the kernel uses; these read each member from the buffer where it is used,
// so the words a kernel leaves unused are never read, and write each member
// straight into the buffer.
#ifndef CLONE_RECORD_WORDS_FXH
#define CLONE_RECORD_WORDS_FXH

#include "ShaderSharedStructures.h"

#define CLONE_RECORD_WORD(b, t, i) (b[t].m_words[i])
#define CLONE_RECORD_FLOAT3(b, t, i) \
    asfloat(uint3(CLONE_RECORD_WORD(b, t, i), CLONE_RECORD_WORD(b, t, (i) + 1), CLONE_RECORD_WORD(b, t, (i) + 2)))
#define CLONE_RECORD_FLOAT4(b, t, i) \
    float4(CLONE_RECORD_FLOAT3(b, t, i), asfloat(CLONE_RECORD_WORD(b, t, (i) + 3)))

// r = record t of buffer b, every member.
#define CLONE_RECORD_LOAD(r, b, t)                                                                    \
    {                                                                                                  \
        r.m_parentTransform = float4x4(CLONE_RECORD_FLOAT4(b, t, 0), CLONE_RECORD_FLOAT4(b, t, 4),   \
                                       CLONE_RECORD_FLOAT4(b, t, 8), CLONE_RECORD_FLOAT4(b, t, 12)); \
        r.m_position = CLONE_RECORD_FLOAT3(b, t, 16);                                                \
        r.m_rotation = CLONE_RECORD_FLOAT3(b, t, 19);                                                \
        r.m_scale = CLONE_RECORD_FLOAT3(b, t, 22);                                                   \
        r.m_clonedObjectIndexAndFlags = CLONE_RECORD_WORD(b, t, 25);                                 \
        r.m_parentIndex = CLONE_RECORD_WORD(b, t, 26);                                               \
        r.m_index = CLONE_RECORD_WORD(b, t, 27);                                                     \
        r.m_colour = CLONE_RECORD_FLOAT4(b, t, 28);                                                  \
        r.m_rotQuat = CLONE_RECORD_FLOAT4(b, t, 32);                                                 \
        r.m_origPosition = CLONE_RECORD_FLOAT3(b, t, 36);                                            \
        r.m_origRotation = CLONE_RECORD_FLOAT3(b, t, 39);                                            \
        r.m_origScale = CLONE_RECORD_FLOAT3(b, t, 42);                                               \
        r.m_pad = CLONE_RECORD_WORD(b, t, 45);                                                       \
    }

// Record t of buffer b = r, every member.
#define CLONE_RECORD_SET_FLOAT3(b, t, i, v)                 \
    {                                                        \
        uint3 cloneWords_ = asuint(v);                       \
        b[t].m_words[i] = cloneWords_.x;                     \
        b[t].m_words[(i) + 1] = cloneWords_.y;               \
        b[t].m_words[(i) + 2] = cloneWords_.z;               \
    }
#define CLONE_RECORD_SET_FLOAT4(b, t, i, v)                 \
    {                                                        \
        float4 cloneValue_ = v;                              \
        CLONE_RECORD_SET_FLOAT3(b, t, i, cloneValue_.xyz);   \
        b[t].m_words[(i) + 3] = asuint(cloneValue_.w);       \
    }
#define CLONE_RECORD_STORE(b, t, r)                                    \
    {                                                                   \
        CLONE_RECORD_SET_FLOAT4(b, t, 0, r.m_parentTransform[0]);       \
        CLONE_RECORD_SET_FLOAT4(b, t, 4, r.m_parentTransform[1]);       \
        CLONE_RECORD_SET_FLOAT4(b, t, 8, r.m_parentTransform[2]);       \
        CLONE_RECORD_SET_FLOAT4(b, t, 12, r.m_parentTransform[3]);      \
        CLONE_RECORD_SET_FLOAT3(b, t, 16, r.m_position);                \
        CLONE_RECORD_SET_FLOAT3(b, t, 19, r.m_rotation);                \
        CLONE_RECORD_SET_FLOAT3(b, t, 22, r.m_scale);                   \
        b[t].m_words[25] = r.m_clonedObjectIndexAndFlags;               \
        b[t].m_words[26] = r.m_parentIndex;                             \
        b[t].m_words[27] = r.m_index;                                   \
        CLONE_RECORD_SET_FLOAT4(b, t, 28, r.m_colour);                  \
        CLONE_RECORD_SET_FLOAT4(b, t, 32, r.m_rotQuat);                 \
        CLONE_RECORD_SET_FLOAT3(b, t, 36, r.m_origPosition);            \
        CLONE_RECORD_SET_FLOAT3(b, t, 39, r.m_origRotation);            \
        CLONE_RECORD_SET_FLOAT3(b, t, 42, r.m_origScale);               \
        b[t].m_words[45] = r.m_pad;                                     \
    }

#endif
