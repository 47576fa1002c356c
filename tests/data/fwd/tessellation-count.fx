// Tessellates 3-control-point patches: the domain shader counts each vertex
// the tessellator made into Count[0] and places it at the patch's first
// control point (a pixel corner on a 64 × 64 target) plus 24 pixels along
// u and v, so each patch covers a triangle of its own.
float TessFactor;
RWStructuredBuffer<uint> Count;

struct ControlPoint { float3 Pos : POSITION; };
struct PatchFactors { float Edges[3] : SV_TessFactor; float Inside : SV_InsideTessFactor; };
struct DomainOut { float4 Pos : SV_Position; };

ControlPoint VS(float3 p : POSITION) { ControlPoint o; o.Pos = p; return o; }

PatchFactors Factors(InputPatch<ControlPoint, 3> patch)
{
    PatchFactors f;
    f.Edges[0] = TessFactor; f.Edges[1] = TessFactor; f.Edges[2] = TessFactor;
    f.Inside = TessFactor;
    return f;
}

[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("Factors")]
ControlPoint HS(InputPatch<ControlPoint, 3> patch, uint i : SV_OutputControlPointID) { return patch[i]; }

[domain("tri")]
DomainOut DS(PatchFactors f, float3 uvw : SV_DomainLocation, const OutputPatch<ControlPoint, 3> patch)
{
    uint before;
    InterlockedAdd(Count[0], 1, before);
    float2 pixel = patch[0].Pos.xy + uvw.xy * 24.0;
    DomainOut o;
    o.Pos = float4(pixel.x / 32.0 - 1.0, 1.0 - pixel.y / 32.0, 0.5, 1.0);
    return o;
}

float4 PS(DomainOut i) : SV_Target { return float4(1, 1, 1, 1); }

technique11 Patches
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetHullShader(CompileShader(hs_5_0, HS()));
        SetDomainShader(CompileShader(ds_5_0, DS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
}
