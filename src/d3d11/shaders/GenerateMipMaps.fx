// One mip level from the level above: the mean of a 2 x 2 block.
Texture2D<float4> SrcTexture : SRCTEXTURE;
RWTexture2D<float4> RWDstTexture : RWDSTTEXTURE;
uint2 DstSize : DSTSIZE;
float2 SrcSize : SRCSIZE;

float4 LoadClamped(int2 p, int2 last) { return SrcTexture.Load(int3(min(p, last), 0)); }

[numthreads(8, 8, 1)]
void BoxFilterCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= DstSize.x || id.y >= DstSize.y) return;
    int2 p = int2(floor(float2(id.xy) / float2(DstSize) * SrcSize));
    // A level one texel wide or high repeats its edge rather than reading
    // past its valid area.
    int2 last = int2(SrcSize) - 1;
    float4 sum = LoadClamped(p, last) + LoadClamped(p + int2(1, 0), last) + LoadClamped(p + int2(0, 1), last) +
                 LoadClamped(p + int2(1, 1), last);
    RWDstTexture[id.xy] = sum * 0.25;
}

technique11 GenerateMipBoxFilter { pass P0 { SetComputeShader(CompileShader(cs_5_0, BoxFilterCS())); } }
