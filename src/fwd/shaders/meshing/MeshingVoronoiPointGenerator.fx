// The Voronoi node's point volume: per cell of the output volume, one point
// inside the cell and whether the cell is solid, from the shared random
// volume (four random bytes per texel, read as 0..1; a random volume
// smaller than the output repeats). The point lies at 0.1 + 0.8 of the
// cell on each axis from the first three bytes, so that neighbouring points
// never meet; the cell is solid (w = 1, else 0) when the fourth byte is at
// least one half.
Texture3D<float4> RandomVolume : RANDOMTEXTURE;
RWTexture3D<float4> OutputPoints : RWOUTPUTBUFFER;

[numthreads(4, 4, 4)]
void GeneratePointsCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, depth, rw, rh, rd, levels;
    OutputPoints.GetDimensions(width, height, depth);
    if (id.x >= width || id.y >= height || id.z >= depth) return;
    RandomVolume.GetDimensions(0, rw, rh, rd, levels);
    uint3 at = id % max(uint3(rw, rh, rd), uint3(1, 1, 1));
    float4 r = RandomVolume.Load(int4(at, 0));
    OutputPoints[id] = float4(0.1 + 0.8 * r.xyz, r.w >= 0.5 ? 1.0 : 0.0);
}

technique11 GeneratePoints
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePointsCS())); }
}
