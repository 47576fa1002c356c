// An author's lighting-test effect: the lookup volume holds 0.5, and each
// applied light adds a fifth of its red intensity times that (0.1 for a
// white light) to every sample of the layer's lighting buffer.
#include "DeferredLighting.fx"

RWTexture3D<float> LookupOut : RWLIGHTLOOKUPTEXTURE;
Texture3D<float> LookupIn : LIGHTLOOKUPTEXTURE;

[numthreads(8, 8, 1)]
void FillLookupCS(uint3 id : SV_DispatchThreadID)
{
    LookupOut[id] = 0.5;
}

[numthreads(8, 8, 1)]
void AddRedCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x != 0 || id.y != 0)
        return;
    uint n, stride;
    Lighting.GetDimensions(n, stride);
    float red = CurrentDeferredLight.m_colour.r * LookupIn.Load(int4(3, 4, 5, 0)) * 0.2;
    for (uint i = 0; i < n; ++i)
        Lighting[i].Value = PackLighting(UnpackLighting(Lighting[i].Value) + float3(red, 0, 0));
}

technique11 GenerateLookup { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillLookupCS())); } }
technique11 ApplyLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, AddRedCS())); } }
