// Reads every texel of the shared noise textures, bound by semantic, into
// Out: 256 permutation texels, 256 × 256 of the 2D permutation, 256
// permuted gradients, 32 4D gradients, 256 × 256 hash texels, 8 × 8 × 8
// volume texels, in that order.
Texture2D Perm : PERMTEXTURE;
Texture2D Perm2D : PERMTEXTURE2D;
Texture2D PermGrad : PERMGRADTEXTURE;
Texture2D Grad4D : GRADTEXTURE4D;
Texture2D HashNoise : HASHNOISETEXTURE;
Texture3D<float4> Noise3D : NOISE3DTEXTURE;
RWStructuredBuffer<float4> Out;

static const uint kTotal = 256 + 65536 + 256 + 32 + 65536 + 512;

[numthreads(64, 1, 1)]
void CS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= kTotal) return;
    float4 v;
    if (i < 256) v = Perm.Load(int3(i, 0, 0));
    else if (i < 256 + 65536) { uint t = i - 256; v = Perm2D.Load(int3(t % 256, t / 256, 0)); }
    else if (i < 256 + 65536 + 256) v = PermGrad.Load(int3(i - 256 - 65536, 0, 0));
    else if (i < 256 + 65536 + 256 + 32) v = Grad4D.Load(int3(i - 256 - 65536 - 256, 0, 0));
    else if (i < 256 + 65536 + 256 + 32 + 65536) { uint t = i - 256 - 65536 - 256 - 32; v = HashNoise.Load(int3(t % 256, t / 256, 0)); }
    else { uint k = i - 256 - 65536 - 256 - 32 - 65536; v = Noise3D.Load(int4(k % 8, (k / 8) % 8, k / 64, 0)); }
    Out[i] = v;
}

technique11 Dump { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
