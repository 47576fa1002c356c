// A small uber shader: its ColorNormal pass writes which of two feature
// defines it was compiled with.
RWStructuredBuffer<uint> Out;

[numthreads(1, 1, 1)]
void MaskCS()
{
    uint m = 0;
#ifdef USE_LIGHTING
    m |= 1u;
#endif
#ifdef DIFFUSE_MAP
    m |= 2u;
#endif
    Out[0] = m;
}

technique11 ColorNormal { pass P0 { SetComputeShader(CompileShader(cs_5_0, MaskCS())); } }
