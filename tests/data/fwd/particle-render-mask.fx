// For every emitter index 0..255: whether the two-word mask and the line
// effects' one-word mask draw it (1) or not (0), as the renderer effects
// test it.
#include "ParticleRenderCommon.fxh"

uint Mask0 : RENDEREDEMITTERMASK0;
uint Mask1 : RENDEREDEMITTERMASK1;
uint Mask : RENDEREDEMITTERMASK;

struct MaskTestElement { uint2 v; };
RWStructuredBuffer<MaskTestElement> Output : RWOUTPUTBUFFER;

[numthreads(64, 1, 1)]
void MaskTestCS(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    Output.GetDimensions(n, stride);
    if (id.x >= n) return;
    Output[id.x].v = uint2(EmitterRendered(id.x, Mask0, Mask1) ? 1u : 0u, EmitterRenderedLow(id.x, Mask) ? 1u : 0u);
}

technique11 MaskTest { pass P0 { SetComputeShader(CompileShader(cs_5_0, MaskTestCS())); } }
