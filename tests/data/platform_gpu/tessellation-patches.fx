// A triangle along the bottom edge whose interior points the domain stage
// lifts; corner colours travel from the vertex stage through the control
// points to the pixels. "Plain" draws without tessellation stages.
float Factor = 1;
struct ControlPoint { float4 Pos : SV_Position; float4 Col : COLOR0; };
struct PatchFactors { float Edges[3] : SV_TessFactor; float Inside : SV_InsideTessFactor; };
ControlPoint VS(uint id : SV_VertexID)
{
    const float2 corners[3] = {float2(-1, -1), float2(0, -0.5), float2(1, -1)};
    const float4 colours[3] = {float4(1, 0, 0, 1), float4(0, 1, 0, 1), float4(0, 0, 1, 1)};
    ControlPoint o;
    o.Pos = float4(corners[id], 0.5, 1);
    o.Col = colours[id];
    return o;
}
PatchFactors Factors(InputPatch<ControlPoint, 3> patch)
{
    PatchFactors f;
    f.Edges[0] = f.Edges[1] = f.Edges[2] = Factor;
    f.Inside = Factor;
    return f;
}
[domain("tri")] [partitioning("integer")] [outputtopology("triangle_cw")] [outputcontrolpoints(3)]
[patchconstantfunc("Factors")]
ControlPoint HS(InputPatch<ControlPoint, 3> patch, uint i : SV_OutputControlPointID) { return patch[i]; }
[domain("tri")]
ControlPoint DS(PatchFactors f, float3 uvw : SV_DomainLocation, const OutputPatch<ControlPoint, 3> patch)
{
    ControlPoint o;
    o.Pos = patch[0].Pos * uvw.x + patch[1].Pos * uvw.y + patch[2].Pos * uvw.z;
    o.Pos.y += 1.5 * 27.0 * uvw.x * uvw.y * uvw.z;
    o.Col = patch[0].Col * uvw.x + patch[1].Col * uvw.y + patch[2].Col * uvw.z;
    return o;
}
float4 PS(ControlPoint v) : SV_Target { return v.Col; }
RasterizerState CullNone { CullMode = NONE; };
technique11 Patches
{
    pass P
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetHullShader(CompileShader(hs_5_0, HS()));
        SetDomainShader(CompileShader(ds_5_0, DS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
        SetRasterizerState(CullNone);
    }
}
technique11 Plain
{
    pass P { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); SetRasterizerState(CullNone); }
}
