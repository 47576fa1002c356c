// A pixel shader of one colour for the shared full-screen draw (entry
// point main).
float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return float4(0, 1, 0, 1); }
