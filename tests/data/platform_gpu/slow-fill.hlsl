// A full-screen triangle whose every pixel takes many steps of a loop the
// compiler cannot drop: a frame that keeps a rasterizer busy for a while.
struct FullScreenOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };

FullScreenOut FullScreenVS(uint id : SV_VertexID)
{
    FullScreenOut o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.position = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1);
    return o;
}

float4 SlowPS(FullScreenOut i) : SV_Target
{
    float v = i.uv.x + i.uv.y;
    for (int k = 0; k < 20000; ++k) v = sin(v * 1.0001 + i.uv.x);
    return float4(v * 0.5 + 0.5, 0, 0, 1);
}
