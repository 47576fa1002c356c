// The records the triangle octree shares with the engine. A captured
// triangle is 96 bytes, its fields packed without gaps (three float3s
// first), and an octree light-list entry 32. Buffers hold them as words
// (TriangleDataRecord, OctreeLightListRecord), which every shading language
// lays out alike; shaders unpack them into the structures below.
#ifndef TRIANGLE_OCTREE_DEFS_H
#define TRIANGLE_OCTREE_DEFS_H

struct TriangleData {
    float3 m_v0; // vertices in grid space
    float3 m_v1;
    float3 m_v2;
    float2 m_uv0;
    float2 m_uv1;
    float2 m_uv2;
    uint m_materialIndex;       // into the material parameter buffer
    uint m_objectTriangleIndex; // mesh geometry id << 20 | triangle within the mesh
    uint m_colour0;             // RGBA8, red in the low byte; 0xFFFFFFFF without colours
    uint m_colour1;
    uint m_colour2;
    uint m_normal0; // x, y, z in bytes 0..2, each (c * 0.5 + 0.5) * 255
    uint m_normal1;
    uint m_normal2;
    uint m_objectIndex;
};

// One light of a light list hung off the octree's cells.
struct OctreeLightListEntry {
    float3 m_position;
    float3 m_colour;
    float m_attenuation;
    uint m_next;
};

// A triangle's 24 words, in the order of TriangleData's fields.
struct TriangleDataRecord {
    uint4 m_words[6];
};

struct OctreeLightListRecord {
    uint4 m_words[2];
};

uint TriangleWord(TriangleDataRecord r, uint i) { return r.m_words[i >> 2][i & 3]; }
float3 TriangleWords3(TriangleDataRecord r, uint i)
{
    return asfloat(uint3(TriangleWord(r, i), TriangleWord(r, i + 1), TriangleWord(r, i + 2)));
}
float2 TriangleWords2(TriangleDataRecord r, uint i) { return asfloat(uint2(TriangleWord(r, i), TriangleWord(r, i + 1))); }

TriangleData UnpackTriangleData(TriangleDataRecord r)
{
    TriangleData t;
    t.m_v0 = TriangleWords3(r, 0);
    t.m_v1 = TriangleWords3(r, 3);
    t.m_v2 = TriangleWords3(r, 6);
    t.m_uv0 = TriangleWords2(r, 9);
    t.m_uv1 = TriangleWords2(r, 11);
    t.m_uv2 = TriangleWords2(r, 13);
    t.m_materialIndex = TriangleWord(r, 15);
    t.m_objectTriangleIndex = TriangleWord(r, 16);
    t.m_colour0 = TriangleWord(r, 17);
    t.m_colour1 = TriangleWord(r, 18);
    t.m_colour2 = TriangleWord(r, 19);
    t.m_normal0 = TriangleWord(r, 20);
    t.m_normal1 = TriangleWord(r, 21);
    t.m_normal2 = TriangleWord(r, 22);
    t.m_objectIndex = TriangleWord(r, 23);
    return t;
}

TriangleDataRecord PackTriangleData(TriangleData t)
{
    TriangleDataRecord r;
    uint3 v0 = asuint(t.m_v0), v1 = asuint(t.m_v1), v2 = asuint(t.m_v2);
    uint2 uv0 = asuint(t.m_uv0), uv1 = asuint(t.m_uv1), uv2 = asuint(t.m_uv2);
    r.m_words[0] = uint4(v0, v1.x);
    r.m_words[1] = uint4(v1.yz, v2.xy);
    r.m_words[2] = uint4(v2.z, uv0, uv1.x);
    r.m_words[3] = uint4(uv1.y, uv2, t.m_materialIndex);
    r.m_words[4] = uint4(t.m_objectTriangleIndex, t.m_colour0, t.m_colour1, t.m_colour2);
    r.m_words[5] = uint4(t.m_normal0, t.m_normal1, t.m_normal2, t.m_objectIndex);
    return r;
}

OctreeLightListEntry UnpackOctreeLightListEntry(OctreeLightListRecord record)
{
    OctreeLightListEntry entry;
    entry.m_position = asfloat(record.m_words[0].xyz);
    entry.m_colour = asfloat(uint3(record.m_words[0].w, record.m_words[1].x, record.m_words[1].y));
    entry.m_attenuation = asfloat(record.m_words[1].z);
    entry.m_next = record.m_words[1].w;
    return entry;
}

OctreeLightListRecord PackOctreeLightListEntry(OctreeLightListEntry entry)
{
    OctreeLightListRecord record;
    uint3 position = asuint(entry.m_position), colour = asuint(entry.m_colour);
    record.m_words[0] = uint4(position, colour.x);
    record.m_words[1] = uint4(colour.y, colour.z, asuint(entry.m_attenuation), entry.m_next);
    return record;
}

uint PackTriangleNormal(float3 n)
{
    uint3 b = uint3(saturate(n * 0.5 + 0.5) * 255.0);
    return b.x | (b.y << 8) | (b.z << 16);
}

float3 UnpackTriangleNormal(uint packed)
{
    return float3(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF) / 255.0 * 2.0 - 1.0;
}

uint PackTriangleColour(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0 + 0.5);
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

float4 UnpackTriangleColour(uint packed)
{
    return float4(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24) / 255.0;
}

uint TriangleMeshGeometryId(TriangleData t) { return t.m_objectTriangleIndex >> 20; }
uint TriangleIndexInMesh(TriangleData t) { return t.m_objectTriangleIndex & 0xFFFFF; }

#endif
