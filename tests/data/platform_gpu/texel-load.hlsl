// A pixel shader for the shared full-screen draw (entry point main): each
// pixel the texel of t under it.
Texture2D<float4> t : register(t0);
float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return t.Load(int3(p.xy, 0)); }
