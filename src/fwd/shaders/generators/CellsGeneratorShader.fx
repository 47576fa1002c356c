// The cells generator: one random feature point per grid cell (CELLSCALE
// cells per unit of the node's space) and, at every pixel, a smooth minimum
// of the distances to the feature points nearby:
//   value = -ln(sum of exp(-k d)) / k,   k = HARDNESS,
// dark at the feature points, bright towards the cell borders; larger k
// approaches the plain minimum. The value is not clamped.
//
// With WRAPMODE set, cell coordinates are taken modulo 2 x CELLSCALE (into
// -C - 1 .. C - 2), so the pattern repeats every 2 units of the node's
// space: an image spanning -1..1 with whole cell counts tiles seamlessly.

#include "PatternGeneratorCommon.fxh"

float3 CellScale : CELLSCALE;
float Hardness : HARDNESS;
float4 PlasmaColour : PLASMACOLOUR;
float BlendAmount : BLENDAMOUNT;
float PaletteAnimationOffset : PALETTEANIMATIONOFFSET;
int WrapMode : WRAPMODE;

// A cell coordinate wrapped with period 2 C. The remainder is taken with
// floor, so that cells left of the range wrap as well as those right of it,
// and half a cell is added before dividing, so that a whole multiple of the
// period cannot land a rounding error below a whole number (7 / 6 comes out
// as 1.16666663, whose fraction times 6 is 0.99999976).
float WrapCell(float cell, float c)
{
    if (!(c > 0.0)) return cell; // no cells along the axis: nothing repeats
    float t = (cell + c + 1.5) / (2.0 * c);
    return floor((t - floor(t)) * 2.0 * c) - c - 1.0;
}

// -ln(sum of exp(-k d)) / k over the distances, around the nearest one.
float SmoothMinimum(float distances[27], int count, float nearest)
{
    float k = Hardness;
    float sum = 0.0;
    for (int n = 0; n < count; ++n) sum += exp(-k * (distances[n] - nearest));
    return nearest - log(sum) / k;
}

float CellsValue2D(float2 uv)
{
    float2 q = 2.0 * (uv * NoiseAspect.xy) - 1.0;
    float4 p = mul(float4(q, 0.0, 1.0), WorldInverse);
    float2 s = p.xy * CellScale.xy;
    float2 c = floor(s);
    float2 f = s - c;
    float distances[27];
    float nearest = 1e30;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            float cx = c.x + float(j), cy = c.y + float(i);
            if (WrapMode != 0) {
                cx = WrapCell(cx, CellScale.x);
                cy = WrapCell(cy, CellScale.y);
            }
            int icx = int(cx), icy = int(cy);
            float h1 = PatternHash(133791 * icy + 8257 * icx);
            float h2 = PatternHash(2139121 * icy + 98133 * icx);
            float d = length(f - float2(float(j) + h1, float(i) + h2));
            distances[(i + 2) * 5 + j + 2] = d;
            nearest = min(nearest, d);
        }
    }
    return SmoothMinimum(distances, 25, nearest);
}

float CellsValue3D(float3 uvw)
{
    float3 q = 2.0 * (uvw * NoiseAspect) - 1.0;
    float4 p = mul(float4(q, 1.0), WorldInverse);
    float3 s = p.xyz * CellScale;
    float3 c = floor(s);
    float3 f = s - c;
    float distances[27];
    float nearest = 1e30;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int l = -1; l <= 1; ++l) {
                float3 cell = c + float3(float(l), float(j), float(i));
                if (WrapMode != 0)
                    cell = float3(WrapCell(cell.x, CellScale.x), WrapCell(cell.y, CellScale.y),
                                  WrapCell(cell.z, CellScale.z));
                int3 n = int3(cell);
                float h1 = PatternHash(1312381 * n.z + 133791 * n.y + 8257 * n.x);
                float h2 = PatternHash(776123 * n.z + 2139121 * n.y + 98133 * n.x);
                float h3 = PatternHash(12385 * n.z + 139117 * n.y + 14137 * n.x);
                float d = length(f - (float3(float(l), float(j), float(i)) + float3(h1, h2, h3)));
                distances[(i + 1) * 9 + (j + 1) * 3 + l + 1] = d;
                nearest = min(nearest, d);
            }
        }
    }
    return SmoothMinimum(distances, 27, nearest);
}

float4 EmitCells2DPS(PatternVertex v) : SV_Target
{
    return PatternOutput(CellsValue2D(v.uv), PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

float4 EmitCells3DPS(PatternVolumeTarget v) : SV_Target
{
    return PatternOutput(CellsValue3D(v.uvw), PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

technique11 EmitCells2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitCells2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitCells3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitCells3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
