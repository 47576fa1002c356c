// A full-screen triangle whose pixel shader reads a constant buffer (its
// binding set on the program after it is handed over).
cbuffer Tint : register(b0) { float4 tint; };
struct V { float4 position : SV_Position; float2 uv : TEXCOORD0; };
V FullVS(uint id : SV_VertexID) { V o; o.uv = float2((id << 1) & 2, id & 2);
    o.position = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1); return o; }
float4 TintPS(V v) : SV_Target { return float4(v.uv, 0.25, 1) * tint; }
