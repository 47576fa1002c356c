// A stand-in uber shader with the four whole-mesh techniques. Each draw
// paints the mesh (through its index buffer) in a colour that names the
// technique in red and carries the grow times (quartered) in green and
// blue. The capture writes, from the scene-triangle offset on, what it was
// given: the counts, the write-on mode, the extrusion and bevel, the grow
// times, a corner of INDEXBUFFER, the extruded colour and the world's
// translation, then one record per thread group that ran.
float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
float GrowTime : GROWTIME;
float GrowBackTime : GROWBACKTIME;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
StructuredBuffer<uint> Corners : INDEXBUFFER;
uint NumTriangles : NUMTRIANGLES;
uint NumVertices : NUMVERTICES;
float WriteOnOffMode : WRITEONOFFMODE;
float ExtrudeAmount : EXTRUDEAMOUNT;
float BevelAmount : BEVELAMOUNT;
float4 ExtrudedMaterialColour : EXTRUDEDMATERIALCOLOUR;
uint SceneTriangleIndexOffset : SCENETRIANGLEINDEXOFFSET;
RWStructuredBuffer<float4> Captured : RWSCENETRIANGLEBUFFER;

RasterizerState NoCull { CullMode = NONE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

float4 VS(uint id : SV_VertexID) : SV_Position
{
    uint count, stride;
    Indices.GetDimensions(count, stride);
    uint pointIndex = Indices[min(id, count - 1)];
    Positions.GetDimensions(count, stride);
    return mul(mul(float4(Positions[min(pointIndex, count - 1)].xyz, 1.0), World), ViewProjection);
}

float4 Tagged(float tag) { return float4(tag, GrowTime / 4.0, GrowBackTime / 4.0, 1.0); }
float4 VoxelsPS() : SV_Target { return Tagged(0.25); }
float4 ShadowPS() : SV_Target { return Tagged(0.5); }
float4 GBufferPS() : SV_Target { return Tagged(0.75); }

[numthreads(64, 1, 1)]
void CaptureCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint o = SceneTriangleIndexOffset;
    if (id.x == 0) {
        uint count, stride;
        Corners.GetDimensions(count, stride);
        Captured[o] = float4(NumTriangles, NumVertices, WriteOnOffMode, ExtrudeAmount);
        Captured[o + 1] = float4(BevelAmount, GrowTime, GrowBackTime, count > 5 ? float(Corners[5]) : -1.0);
        Captured[o + 2] = ExtrudedMaterialColour;
        Captured[o + 3] = World[3];
    }
    if (local == 0) Captured[o + 4 + group.x] = float4(1, group.x, 0, 0);
}

technique11 RenderVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, VoxelsPS()));
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 RenderVoxelsShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, ShadowPS()));
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 RenderVoxelsGBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, GBufferPS()));
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 CaptureTriangles { pass P0 { SetComputeShader(CompileShader(cs_5_0, CaptureCS())); } }
