// The floor of a meshing pass over a distance volume: every sample read
// once and one word written per cell.

Texture3D<float> PotentialTexture : POTENTIALTEXTURE;
RWStructuredBuffer<uint> RWCellBuffer : RWCELLBUFFER;

[numthreads(4, 4, 4)]
void FloorCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    PotentialTexture.GetDimensions(w, h, d);
    if (id.x >= w || id.y >= h || id.z >= d)
        return;
    float s = PotentialTexture.Load(int4(id, 0));
    uint cell = id.x + id.y * w + id.z * w * h;
    uint n, stride;
    RWCellBuffer.GetDimensions(n, stride);
    if (cell < n)
        RWCellBuffer[cell] = s < 0.0 ? 1u : 0u;
}

technique11 Floor { pass p0 { SetComputeShader(CompileShader(cs_5_0, FloorCS())); } }
