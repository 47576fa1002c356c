// Lights made from geometry: one area light per polygon of an object
// ("GenerateLights"), one point light per coloured vertex
// ("GeneratePointLights") or per glowing particle
// ("GenerateParticlePointLights"). Every generated light is a copy of the
// node's own light (CurrentDeferredLight) with its place, axes, size and
// colour taken from the geometry, written into RWLightBuffer. The list
// holds what its buffer holds: a thread whose slot lies past the end writes
// nothing (the counter may run past; readers clamp it to the buffer).
#include "DeferredLightingStructures.h"

cbuffer CurrentLightBuffer
{
    DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
};

float4x4 MeshWorld : MESHWORLD;
uint NumPolygons : NUMPOLYGONS;
uint NumMeshVertices : NUMMESHVERTICES;
// Objects without a polygon list: polygon i is triangle i of the index
// list.
uint PolygonsAreTriangles : POLYGONSARETRIANGLES;
float MeshColourTextureWeight : MESHCOLOURTEXTUREWEIGHT;
float4 MeshMaterialColour : MESHMATERIALCOLOUR;
bool MeshUseVertexColours : MESHUSEVERTEXCOLOURS;
// The colour texture's mapping; nothing sets them, so every polygon
// samples the texture's centre.
uint MappingType;
uint MappingSourceChannel;
float4x4 MappingTransform;

struct VertexElement { float4 v; };
struct ColourElement { uint v; };
struct CountElement { uint2 v; };
struct IndexElement { uint v; };
struct ParticlePosition { float4 v; };
struct ParticleColour { uint2 v; };
StructuredBuffer<VertexElement> DeformedVertexBuffer : OBJVERTEXBUFFER;
StructuredBuffer<ColourElement> DeformedColourBuffer : OBJCOLOURBUFFER;
StructuredBuffer<CountElement> PolygonCountBuffer : POLYGONCOUNTBUFFER;
StructuredBuffer<IndexElement> PolygonIndexBuffer : POLYGONINDEXBUFFER;
StructuredBuffer<ParticlePosition> ParticlePositionBuffer : PARTICLEPOSITIONBUFFER;
StructuredBuffer<ParticleColour> ParticleColourBuffer : PARTICLECOLOURBUFFER;
Texture2D MeshColourTexture : MESHCOLOURTEXTURE;
SamplerState MeshColourSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

RWStructuredBuffer<DeferredLight> RWLightBuffer : RWLIGHTBUFFER;

#include "VertexColourWords.fxh"

float3 VertexPosition(uint k)
{
    uint count, stride;
    DeformedVertexBuffer.GetDimensions(count, stride);
    return count > 0 ? DeformedVertexBuffer[min(k, count - 1)].v.xyz : float3(0, 0, 0);
}

float4 VertexColour(uint k)
{
    uint count, stride;
    DeformedColourBuffer.GetDimensions(count, stride);
    return k < count ? UnpackVertexColour(DeformedColourBuffer[k].v) : float4(0, 0, 0, 0);
}

float3 ToWorld(float3 p) { return mul(float4(p, 1.0), MeshWorld).xyz; }

// The light at (X, Y, Z, centre): world rows as the node's light keeps
// them, and the view rows that bring a point into the light's frame.
void AppendLight(DeferredLight light, float3 x, float3 y, float3 z, float3 centre)
{
    uint capacity, stride;
    RWLightBuffer.GetDimensions(capacity, stride);
    uint slot = RWLightBuffer.IncrementCounter();
    if (slot >= capacity)
        return;
    light.m_worldTransform = float4x4(float4(x, 0), float4(y, 0), float4(z, 0), float4(centre, 1));
    float4x4 toLocal = float4x4(float4(x, dot(x, centre)), float4(y, dot(y, centre)), float4(z, dot(z, centre)),
                                float4(0, 0, 0, 1));
    light.m_viewToLocalTransform = toLocal;
    light.m_viewTransform = toLocal;
    light.m_position = centre;
    light.m_direction = z;
    RWLightBuffer[slot] = light;
}

[numthreads(64, 1, 1)]
void GenerateLightsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumPolygons)
        return;
    uint first = i * 3, corners = 3;
    if (PolygonsAreTriangles == 0) {
        uint polygons, stride;
        PolygonCountBuffer.GetDimensions(polygons, stride);
        if (i >= polygons)
            return;
        first = PolygonCountBuffer[i].v.x;
        corners = PolygonCountBuffer[i].v.y;
    }
    if (corners != 3 && corners != 4)
        return;
    uint indices, istride;
    PolygonIndexBuffer.GetDimensions(indices, istride);
    if (first + corners > indices)
        return;
    float3 p[4];
    float4 a = float4(0, 0, 0, 0);
    float3 centre = float3(0, 0, 0);
    for (uint c = 0; c < 4; ++c) {
        uint k = PolygonIndexBuffer[first + min(c, corners - 1)].v;
        p[c] = VertexPosition(k);
        if (c < corners) {
            a += MeshUseVertexColours ? VertexColour(k) : float4(1, 1, 1, 1);
            centre += p[c];
        }
    }
    a /= corners;
    centre /= corners;
    float4 factor = float4(1, 1, 1, 1);
    if (MeshColourTextureWeight != 0.0) {
        float2 uv = mul(float4(centre, 1.0), MappingTransform).xy + 0.5;
        factor = 1.0 + MeshColourTextureWeight * (MeshColourTexture.SampleLevel(MeshColourSampler, uv, 0) - 1.0);
    }
    float4 colour = a * factor * MeshMaterialColour;
    float3 w0 = ToWorld(p[0]), w1 = ToWorld(p[1]), w2 = ToWorld(p[2]);
    float3 e1 = w1 - w0, e2 = w2 - w1;
    float l1 = length(e1), l2 = length(e2);
    if ((colour.r + colour.g + colour.b) / 3.0 <= 0.0 || l1 <= 0.0 || l2 <= 0.0)
        return;
    float3 x = e1 / l1, y = e2 / l2;
    float3 z = normalize(cross(x, y));
    DeferredLight light = CurrentDeferredLight;
    light.m_colour = colour * CurrentDeferredLight.m_colour;
    light.m_areaLightScale = float3(l1 * 0.5, l2 * 0.5, 1.0);
    AppendLight(light, x, y, z, ToWorld(centre));
}

void AppendPointLight(float3 p, float4 colour)
{
    DeferredLight light = CurrentDeferredLight;
    light.m_colour = colour;
    light.m_areaLightScale = float3(0, 0, 0);
    AppendLight(light, float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1), p);
}

[numthreads(64, 1, 1)]
void GeneratePointLightsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumMeshVertices)
        return;
    float4 c = VertexColour(i);
    if ((c.r + c.g + c.b) / 3.0 <= 0.0)
        return;
    float4 t = CurrentDeferredLight.m_colour;
    AppendPointLight(ToWorld(VertexPosition(i)), float4(c.rgb * t.rgb, c.a * t.a));
}

[numthreads(64, 1, 1)]
void GenerateParticlePointLightsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint positions, colours, stride;
    ParticlePositionBuffer.GetDimensions(positions, stride);
    ParticleColourBuffer.GetDimensions(colours, stride);
    float4 p = i < positions ? ParticlePositionBuffer[i].v : float4(0, 0, 0, 0);
    uint2 w = i < colours ? ParticleColourBuffer[i].v : uint2(0, 0);
    float4 q = float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
    if ((q.x + q.y + q.z) / 3.0 <= 0.0 || p.w <= 0.0)
        return;
    AppendPointLight(ToWorld(p.xyz), q * q.w * CurrentDeferredLight.m_colour);
}

technique11 GenerateLights { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLightsCS())); } }
technique11 GeneratePointLights { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePointLightsCS())); } }
technique11 GenerateParticlePointLights
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateParticlePointLightsCS())); }
}
