// A pixel shader for the shared full-screen draw (entry point main): green
// on the columns 0 to 4, nothing drawn right of them.
float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    if (p.x > 4) discard;
    return float4(0, 1, 0, 1);
}
