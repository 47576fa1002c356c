// Reads one sample of a multisampled source (or a plain one) per pixel, and
// fills multisampled targets with a different value in every sample.
float4 FullscreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 p = float2((id << 1) & 2, id & 2);
    return float4(p * float2(2, -2) + float2(-1, 1), 0, 1);
}

// Sample `Sample` of every pixel of the source, as colour, depth or stencil.
int Sample;
Texture2DMS<float4> Colour;
Texture2DMS<float> Depth;
Texture2DMS<uint2> Stencil;
Texture2D<float4> Plain;
Texture2D<uint2> PlainStencil;
float4 ColourPS(float4 p : SV_Position) : SV_Target { return Colour.Load(int2(p.xy), Sample); }
float4 DepthPS(float4 p : SV_Position) : SV_Target { return float4(Depth.Load(int2(p.xy), Sample), 0, 0, 1); }
float4 StencilPS(float4 p : SV_Position) : SV_Target { return float4(Stencil.Load(int2(p.xy), Sample).g, 0, 0, 1); }
float4 PlainPS(float4 p : SV_Position) : SV_Target { return Plain.Load(int3(p.xy, 0)); }
float4 PlainStencilPS(float4 p : SV_Position) : SV_Target { return float4(PlainStencil.Load(int3(p.xy, 0)), 0, 1); }
// Each sample of a multisampled target gets its own colour: 0.2 + 0.2 s in red.
float4 PerSamplePS(float4 p : SV_Position, uint s : SV_SampleIndex) : SV_Target { return float4(0.2 + 0.2 * s, 0.5, 0, 1); }
// Depth 0.1 + 0.2 s in sample s.
float DepthPerSamplePS(float4 p : SV_Position, uint s : SV_SampleIndex) : SV_Depth { return 0.1 + 0.2 * s; }
DepthStencilState DepthAlways { DepthEnable = TRUE; DepthFunc = ALWAYS; DepthWriteMask = ALL; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoColour { RenderTargetWriteMask[0] = 0; };
BlendState Opaque { BlendEnable[0] = FALSE; };
RasterizerState Both { CullMode = NONE; };
#define DRAW(ps) SetVertexShader(CompileShader(vs_5_0, FullscreenVS())); SetPixelShader(CompileShader(ps_5_0, ps())); SetRasterizerState(Both)
technique11 ReadColour { pass P { DRAW(ColourPS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 ReadDepth { pass P { DRAW(DepthPS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 ReadStencil { pass P { DRAW(StencilPS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 ReadPlain { pass P { DRAW(PlainPS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 ReadPlainStencil { pass P { DRAW(PlainStencilPS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 FillColour { pass P { DRAW(PerSamplePS); SetDepthStencilState(NoDepth, 0); SetBlendState(Opaque, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
technique11 FillDepth { pass P { DRAW(DepthPerSamplePS); SetDepthStencilState(DepthAlways, 0); SetBlendState(NoColour, float4(0, 0, 0, 0), 0xFFFFFFFF); } }
