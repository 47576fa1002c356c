// A generator effect that brings a colour pass: the built-in levels, and
// "EvaluateParticleColour" scaling the red, green and blue of each new
// particle by 1 - SHADOWOPACITY.
#include "MeshingParticleGeneratorShader.fx"

struct ShadowedColourElement { uint2 v; };

StructuredBuffer<MeshingCellElement> NewEmissionParticleIndices : NEWEMISSIONPARTICLEINDICES;
RWStructuredBuffer<ShadowedColourElement> RWShadowedColours : RWCOLOURBUFFER;
float ShadowOpacity : SHADOWOPACITY;

[numthreads(64, 1, 1)]
void ShadowNewParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    NewEmissionParticleIndices.GetDimensions(n, stride);
    if (id.x >= n) return;
    uint p = NewEmissionParticleIndices[id.x].v;
    uint colours;
    RWShadowedColours.GetDimensions(colours, stride);
    if (p >= colours) return;
    uint2 v = RWShadowedColours[p].v;
    float4 c = float4(f16tof32(v.x), f16tof32(v.y), f16tof32(v.x >> 16), f16tof32(v.y >> 16));
    c.rgb *= 1.0 - ShadowOpacity;
    RWShadowedColours[p].v = uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

technique11 EvaluateParticleColour { pass P0 { SetComputeShader(CompileShader(cs_5_0, ShadowNewParticlesCS())); } }
