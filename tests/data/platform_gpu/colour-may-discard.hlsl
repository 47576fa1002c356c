// The colour pixel shader of the draw tests (entry point main), with a
// discard that never happens: a program that may leave fragments out, which
// keeps every one.
float4 main(float4 pos : SV_Position, float4 color : COLOR) : SV_Target
{
    if (color.a < 0.0) discard;
    return color;
}
