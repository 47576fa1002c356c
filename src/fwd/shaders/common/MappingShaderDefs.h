// Texture mapping: the coordinate a mapping gives a point. A mapping takes
// a source (the position, the world position, the texture coordinate, a
// normal or the vertex index), moves it into mapping space and projects it
// by its type: direct, planar, cubic, spherical, normal face-map,
// perspective (direct: the transform is the camera's) or equirectangular.
// The result lies in 0..1 where the mapping covers the image, scaled and
// offset by the mapping's UV transform.
//
// A shader that declares its own WORLD matrix defines MAPPING_WORLD_MATRIX
// as its name before including this header.
#ifndef MAPPING_SHADER_DEFS_H
#define MAPPING_SHADER_DEFS_H

#define MAPPING_TYPE_DIRECT 0
#define MAPPING_TYPE_PLANAR 1
#define MAPPING_TYPE_CUBIC 2
#define MAPPING_TYPE_SPHERICAL 3
#define MAPPING_TYPE_NORMAL_FACE 4
#define MAPPING_TYPE_PERSPECTIVE 5
#define MAPPING_TYPE_EQUIRECTANGULAR 6

#define MAPPING_SOURCE_POSITION 0
#define MAPPING_SOURCE_WORLD_POSITION 1
#define MAPPING_SOURCE_TEXTURE_COORDINATE 2
#define MAPPING_SOURCE_LOCAL_NORMAL 4
#define MAPPING_SOURCE_WORLD_NORMAL 5
#define MAPPING_SOURCE_VERTEX_INDEX 6

#ifndef MAPPING_WORLD_MATRIX
float4x4 MappingWorldMatrix : WORLD;
#define MAPPING_WORLD_MATRIX MappingWorldMatrix
#endif

int MappingEnabled : MAPPINGENABLED;
float4x4 MappingTransform : MAPPINGTRANSFORM;
int MappingType : MAPPINGTYPE;
int MappingSourceChannel : MAPPINGSOURCECHANNEL;
int MappingDimension : MAPPINGDIMENSION;
float2 MappingUVScale : MAPPINGUVSCALE;
float2 MappingUVOffset : MAPPINGUVOFFSET;

// The point a mapping starts from.
float3 MappingSource(int channel, float3 position, float3 normal, float2 uv, uint id)
{
    if (channel == MAPPING_SOURCE_WORLD_POSITION) return mul(float4(position, 1.0), MAPPING_WORLD_MATRIX).xyz;
    if (channel == MAPPING_SOURCE_TEXTURE_COORDINATE) return float3(uv * 2.0 - 1.0, 0.0);
    if (channel == MAPPING_SOURCE_LOCAL_NORMAL) return normal;
    if (channel == MAPPING_SOURCE_WORLD_NORMAL) return mul(float4(normal, 0.0), MAPPING_WORLD_MATRIX).xyz;
    if (channel == MAPPING_SOURCE_VERTEX_INDEX)
        return float3(id & 127u, (id / 128u) & 127u, (id / 16384u) & 127u) / 128.0;
    return position;
}

// A mapping-space point projected by the mapping type, in -1..1 where the
// image lies. The face map's frame is the normal with a side and an up
// axis at right angles to it, so faces of every orientation keep two
// independent coordinates.
float3 ProjectMapping(int type, float3 m, float3 normal)
{
    if (type == MAPPING_TYPE_PLANAR) return float3(m.x, m.y, 0.0);
    if (type == MAPPING_TYPE_CUBIC) {
        float3 a = abs(m);
        if (a.x > a.y && a.x > a.z) return m.zyx;
        if (a.y > a.x && a.y > a.z) return m.xzy;
        return m;
    }
    if (type == MAPPING_TYPE_SPHERICAL)
        return float3(-atan2(m.x, m.z) / 6.28, atan2(m.y, length(m.xz)) / 3.14, length(m));
    if (type == MAPPING_TYPE_NORMAL_FACE) {
        float3 up = abs(normal.y) > 0.95 ? float3(0, 0, 1) : float3(0, 1, 0);
        float3 side = normalize(cross(up, normal));
        up = normalize(cross(normal, side));
        return float3(dot(side, m), dot(up, m), dot(normal, m));
    }
    if (type == MAPPING_TYPE_EQUIRECTANGULAR) {
        m.z = -m.z;
        m = m.zyx;
        float3 a = normalize(m);
        return float3(atan2(a.z, a.x) / 3.14159265 * 0.5 + 0.5, 1.0 - acos(a.y) / 3.14159265, length(m));
    }
    return m;
}

// The whole mapping with explicit parameters.
float3 EvaluateMappingWith(int type, int channel, int dimension, float4x4 transform, float2 uvScale, float2 uvOffset,
                           float3 position, float3 normal, float2 uv, uint id)
{
    float3 m = MappingSource(channel, position, normal, uv, id);
    m = mul(float4(m, 1.0), transform).xyz;
    m = ProjectMapping(type, m, normal);
    m = m * 0.5 + 0.5;
    m.xy = m.xy * uvScale + uvOffset;
    if (dimension == 1) m.yz = float2(0.0, 0.0);
    else if (dimension == 2) m.z = 0.0;
    return m;
}

// The mapping the bound MAPPING* variables describe.
float3 EvaluateMapping(float3 position, float3 normal, float2 uv, uint id)
{
    return EvaluateMappingWith(MappingType, MappingSourceChannel, MappingDimension, MappingTransform, MappingUVScale,
                               MappingUVOffset, position, normal, uv, id);
}

#endif
