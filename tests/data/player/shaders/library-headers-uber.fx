// A document's own uber shader that includes the renderer's triangle
// octree, particle modulator and mapping headers by name and paints with
// their helpers: red is a planar modulator's coordinate of a fixed point
// (0.75), green the same coordinate's other axis (0.25) times what an
// unbound mapping image gives (1), blue the z of a normal packed as the
// octree stores it and unpacked again (1) times a planar mapping's u of
// the corner (1, 1) (1).
#include "ModulatorFunctions.h"
#include "TriangleOctreeIntersection.h"
#include "TriangleOctreeCapture.h"

float4x4 World : WORLD;
#define MAPPING_WORLD_MATRIX World
#include "MappingShaderDefs.h"
#include "MappingSamplerShaderDefs.h"

float4x4 ViewProjection : VIEWPROJECTION;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;

RasterizerState NoCulling { CullMode = NONE; };
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

uint Bounded(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

float4 FlatVS(uint id : SV_VertexID) : SV_Position
{
    uint count, stride;
    uint index = id;
    if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        index = Indices[Bounded(id, count)];
    }
    Positions.GetDimensions(count, stride);
    float4 world = mul(float4(Positions[Bounded(index, count)].xyz, 1.0), World);
    return mul(world, ViewProjection);
}

float4 FlatPS() : SV_Target
{
    ModulatorRecord planar;
    planar.m_transform = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    planar.m_sourceType = MODULATOR_SOURCE_POSITION;
    planar.m_mappingType = MODULATOR_MAPPING_PLANAR_XY;
    planar.m_blendAmount = 1.0;
    planar.m_pad0 = 0;
    float2 uv = ModulatorCoordinate(planar, ModulatorSource(planar, float3(0.5, -0.5, 0), float3(0, 0, 0), 1, 1));
    float4x4 identity = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    float3 mapped = EvaluateMappingWith(MAPPING_TYPE_PLANAR, MAPPING_SOURCE_POSITION, 3, identity, float2(1, 1),
                                        float2(0, 0), float3(1, 1, 0), float3(0, 0, 1), float2(0, 0), 0);
    return float4(uv.x, uv.y * SampleMappingImage(mapped), UnpackTriangleNormal(PackTriangleNormal(float3(0, 0, 1))).z * mapped.x, 1);
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FlatVS()));
        SetPixelShader(CompileShader(ps_5_0, FlatPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}
