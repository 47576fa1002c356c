// A 3 x 3 box sum: the sum is carried round two nested loops.
Texture2D<float4> Source : register(t0);
RWStructuredBuffer<float4> Output : register(u0);
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    float4 sum = 0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += Source.Load(int3(int2(id.xy) + int2(x, y), 0));
    Output[id.x] = sum;
}
