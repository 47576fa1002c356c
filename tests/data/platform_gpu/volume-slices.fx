// One triangle per instance over the whole target, the geometry stage
// sending instance i to slice i of the bound volume level; slice i reads
// ((i + 1) / 8, 1, 0, 1).
struct V { float4 Pos : SV_Position; uint Slice : SLICE; };
struct G { float4 Pos : SV_Position; uint Slice : SV_RenderTargetArrayIndex; };
V VS(uint id : SV_VertexID, uint slice : SV_InstanceID)
{
    V o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.Pos = float4(p * float2(2, -2) + float2(-1, 1), 0, 1);
    o.Slice = slice;
    return o;
}
[maxvertexcount(3)]
void GS(triangle V input[3], inout TriangleStream<G> stream)
{
    for (int i = 0; i < 3; ++i) { G g; g.Pos = input[i].Pos; g.Slice = input[i].Slice; stream.Append(g); }
}
float4 PS(G g) : SV_Target { return float4((g.Slice + 1) / 8.0, 1, 0, 1); }
technique11 Slices { pass P { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(CompileShader(gs_5_0, GS()));
                              SetPixelShader(CompileShader(ps_5_0, PS())); } }
