// Density shading: every live particle counts one in the cell of a
// GridSize-cubed grid that spans the box [-1, 1]^3 of the grid's frame
// (WorldInverse maps particles into it), the counts are blurred with a
// five-tap filter along x, then y, then z (cells outside read 0), and each
// selected particle's shading rgb is multiplied by the blurred count of its
// cell times DensityScale (0 outside the grid). The splat and the lookup
// map particles the same way: g = (q x 0.5 + 0.5) x GridSize + 0.45,
// truncated. Compute passes of 64 threads (particles) and 4 x 4 x 4
// threads (cells).

#include "ParticleShadingCommon.fxh"

float4x4 WorldInverse : WORLDINVERSE;
float DensityScale : DENSITYSCALE;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
int3 GridDimensions : GRIDDIMENSIONS;
static const float KernelWeights[5] = {0.06, 0.165, 0.55, 0.165, 0.06};

RWTexture3D<uint> RWDensityCountTexture : RWDENSITYCOUNTTEXTURE;
Texture3D<uint> DensityCountTexture : DENSITYCOUNTTEXTURE;
RWTexture3D<float> RWDensityTexture : RWDENSITYTEXTURE;
Texture3D<float> DensityTexture : DENSITYTEXTURE;

// The particle's cell; false outside the grid.
bool DensityCell(uint index, out int3 cell)
{
    float3 q = mul(float4(PositionLifeBuffer[index].xyz, 1.0), WorldInverse).xyz;
    float3 g = (q * 0.5 + 0.5) * GridSize + 0.45;
    cell = int3(floor(g));
    return all(g >= 0.0) && all(cell < GridDimensions);
}

[numthreads(64, 1, 1)]
void RenderParticlesToGridCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    int3 cell;
    if (!ShadingSourceInRange(index) || !(PositionLifeBuffer[index].w > 0.0) || !DensityCell(index, cell))
        return;
    InterlockedAdd(RWDensityCountTexture[uint3(cell)], 1u);
}

float DensityCount(int3 c)
{
    return all(c >= 0) && all(c < GridDimensions) ? float(DensityCountTexture.Load(int4(c, 0))) : 0.0;
}

float DensityValue(int3 c)
{
    return all(c >= 0) && all(c < GridDimensions) ? DensityTexture.Load(int4(c, 0)) : 0.0;
}

[numthreads(4, 4, 4)]
void BlurVolumeXCS(uint3 id : SV_DispatchThreadID)
{
    if (any(int3(id) >= GridDimensions))
        return;
    float sum = 0.0;
    [unroll] for (int k = 0; k < 5; ++k) sum += KernelWeights[k] * DensityCount(int3(id) + int3(k - 2, 0, 0));
    RWDensityTexture[id] = sum;
}

[numthreads(4, 4, 4)]
void BlurVolumeYCS(uint3 id : SV_DispatchThreadID)
{
    if (any(int3(id) >= GridDimensions))
        return;
    float sum = 0.0;
    [unroll] for (int k = 0; k < 5; ++k) sum += KernelWeights[k] * DensityValue(int3(id) + int3(0, k - 2, 0));
    RWDensityTexture[id] = sum;
}

[numthreads(4, 4, 4)]
void BlurVolumeZCS(uint3 id : SV_DispatchThreadID)
{
    if (any(int3(id) >= GridDimensions))
        return;
    float sum = 0.0;
    [unroll] for (int k = 0; k < 5; ++k) sum += KernelWeights[k] * DensityValue(int3(id) + int3(0, 0, k - 2));
    RWDensityTexture[id] = sum;
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    int3 cell;
    float d = DensityCell(index, cell) ? DensityValue(cell) * DensityScale : 0.0;
    float4 s = LoadShadedColour(index);
    s.rgb *= d;
    StoreShadedColour(index, s);
}

technique11 RenderParticlesToGrid
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, RenderParticlesToGridCS())); }
}
technique11 BlurVolumeX
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, BlurVolumeXCS())); }
}
technique11 BlurVolumeY
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, BlurVolumeYCS())); }
}
technique11 BlurVolumeZ
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, BlurVolumeZCS())); }
}
technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
