// The pyroclastic displacement's cell volume: a volume that repeats on
// every axis, holding per texel minus the strongest falloff of the blobs
// around it (0 far from every blob, -1 at a blob's centre), so that adding
// it to a distance makes the surface billow outward.
//
// The unit cube is cut into N cells per axis, N = clamp(floor(0.5 /
// BlobSize), 1, 16), one blob per cell; cells wrap modulo N so that the
// volume tiles. A cell's blob (hash h of the wrapped cell) sits at the
// cell's centre moved by 0.35 of the cell along each axis by
// sin(2 pi r_k + time x rate), r_k = RandomFloat(h ^ k) for the three axes;
// its radius is (0.6 + 0.4 RandomFloat(h)) / N. The falloff of a blob at
// distance d is (1 - (d / radius)^2)^2 inside it. Texel (x, y, z) stands for
// the point ((x, y, z) + 0.5) / GridSize of the unit cube; the 27 cells
// around the texel's own are searched.
#include "ShaderRandom.h"

RWTexture3D<float> PyroclasticCells : RWPYROCLASTICCELLBUFFER;
uint GridDimension : GRIDDIMENSION;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
float BlobSize : BLOBSIZE;
float BlobAnimationRate : BLOBANIMATIONRATE;
float CurrentTime : CURRENTTIME;

int PyroclasticCellCount()
{
    return int(clamp(floor(0.5 / max(BlobSize, 1e-4)), 1.0, 16.0));
}

float PyroclasticFalloff(float3 p, int n)
{
    float invN = 1.0 / float(n);
    int3 cell = int3(floor(p * float(n)));
    float strongest = 0.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 c = cell + int3(x, y, z);
                int3 wrapped = c - n * int3(floor(float3(c) * invN));
                uint h = HashUInt3(uint3(wrapped));
                float phase = CurrentTime * BlobAnimationRate;
                float3 swing = float3(sin(6.28318530718 * RandomFloat(h ^ 1u) + phase),
                                      sin(6.28318530718 * RandomFloat(h ^ 2u) + phase),
                                      sin(6.28318530718 * RandomFloat(h ^ 3u) + phase));
                float3 centre = (float3(c) + 0.5 + 0.35 * swing) * invN;
                float radius = (0.6 + 0.4 * RandomFloat(h)) * invN;
                float3 d = (p - centre) / radius;
                float k = saturate(1.0 - dot(d, d));
                strongest = max(strongest, k * k);
            }
    return strongest;
}

[numthreads(4, 4, 4)]
void GeneratePyroclasticCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, depth;
    PyroclasticCells.GetDimensions(width, height, depth);
    if (id.x >= width || id.y >= height || id.z >= depth || any(id >= GridDimension)) return;
    float3 p = (float3(id) + 0.5) * InvGridSize;
    PyroclasticCells[id] = -PyroclasticFalloff(p, PyroclasticCellCount());
}

technique11 GeneratePyroclasticCells
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePyroclasticCellsCS())); }
}
