// "Grid": the surface colour of a deferred layer darkened along the lines of
// a 3D grid, sample by sample, before the layer is lit. GRIDTRANSFORM takes
// world positions into the grid's space, where the lines lie on the planes
// x, y, z = whole numbers. Per axis f = 2 frac(g) - 1 runs from -1 to 1
// across a cell; a line covers |f| >= 1 - GRIDLINEWIDTH and fades inwards
// over a further GRIDLINEWIDTH / 10. CONTRAST is how dark the lines get
// (0 none, 1 black). A line width of 0 or less draws no lines.
#include "DeferredSurfaceSample.fxh"

float4x4 GridTransform : GRIDTRANSFORM;
float GridLineWidth : GRIDLINEWIDTH;
float Contrast : CONTRAST;

// 0 on a line, 1 inside a cell.
float GridCellAmount(float3 g)
{
    if (!(GridLineWidth > 0.0)) return 1.0;
    const float3 f = 2.0 * frac(g) - 1.0;
    const float3 t = saturate((10.0 / GridLineWidth) * ((1.0 - GridLineWidth) - abs(f)));
    return min(t.x, min(t.y, t.z));
}

float4 GridPS(float4 position : SV_Position, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const SurfaceSample s = LoadSurfaceSample(position.xy, sampleIndex);
    const float3 g = mul(float4(s.world, 1.0), GridTransform).xyz;
    const float factor = GridCellAmount(g) * saturate(Contrast) + saturate(1.0 - Contrast);
    const float3 rgb = SurfaceObjectChosen(s.colour.a) ? s.colour.rgb * factor : s.colour.rgb;
    return float4(rgb, s.colour.a);
}

technique11 Grid { SURFACE_SAMPLE_PASS(GridPS) }
