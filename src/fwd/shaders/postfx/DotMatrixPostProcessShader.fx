// "Dot Matrix": square cells, Resolution of them down the screen, each
// redrawn as one dot: a procedural disc, a tile image, or one tile of a
// sheet of tiles. The dot shrinks with the cell's brightness (EffectFactors.x)
// and is tinted with its colour (EffectFactors.y); mixed with the input by
// the common blend.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float Resolution : RESOLUTION;
float CurrentTime : CURRENTTIME;
float2 EffectFactors : EFFECTFACTORS;
float2 SheetSize : SHEETSIZE;
int SheetMode : SHEETMODE;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D ImageTexture : IMAGETEXTURE;

SamplerState DotMatrixLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

struct DotCell {
    float2 grid;
    float2 cell;
    float2 local;   // -0.5 ... 0.5 inside the cell
    float4 colour;
    float brightness;
    float scale;
    float4 tint;
};

DotCell DotCellAt(float2 position)
{
    DotCell d;
    const float aspect = InvViewportSize.y / InvViewportSize.x;
    d.grid = float2(Resolution * aspect, Resolution);
    const float2 q = position * InvViewportSize * d.grid;
    d.cell = floor(q);
    d.local = frac(q) - 0.5;
    d.colour = InputBuffer.SampleLevel(DotMatrixLinearClamp, (d.cell + 0.5) / d.grid, 0);
    d.brightness = (d.colour.r + d.colour.g + d.colour.b) * 0.333333;
    d.scale = clamp(d.brightness * EffectFactors.x + (1.0 - EffectFactors.x), 0.00001, 1.0);
    d.tint = 1.0 + EffectFactors.y * (d.colour - 1.0);
    return d;
}

// x - y * trunc(x / y): the remainder keeps the sign of x.
float DotMod(float x, float y) { return x - y * trunc(x / y); }

float4 DotTile(DotCell d, float2 offset, float2 size)
{
    const float2 p = d.local / d.scale + 0.5;
    const float2 dx = float2(d.grid.x * InvViewportSize.x / d.scale, 0.0) / size;
    const float2 dy = float2(0.0, d.grid.y * InvViewportSize.y / d.scale) / size;
    float4 tile = ImageTexture.SampleGrad(DotMatrixLinearClamp, (offset + p) / size, dx, dy);
    tile.rgb *= tile.a;
    const bool inside = abs(d.local.x / d.scale) <= 0.5 && abs(d.local.y / d.scale) <= 0.5;
    return inside ? tile : float4(0.0, 0.0, 0.0, 0.0);
}

float4 ApplyDotMatrixImagePS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const DotCell d = DotCellAt(v.position.xy);
    return PostProcessBlend(input, DotTile(d, float2(0.0, 0.0), float2(1.0, 1.0)) * d.tint);
}

float4 ApplyDotMatrixImageSheetPS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const DotCell d = DotCellAt(v.position.xy);
    const float across = SheetSize.x, down = SheetSize.y;
    float2 index;
    if (SheetMode == 2) {
        index = float2(DotMod(d.cell.x, across), DotMod(d.cell.y, down));
    } else {
        const float n = SheetMode == 1 ? saturate(d.brightness) * across * down
                                       : frac(sin(d.cell.y * d.grid.x + d.cell.x) * 43758.546875) * across * down;
        index = float2(floor(DotMod(n, across)), DotMod(floor(n / across), down));
    }
    return PostProcessBlend(input, DotTile(d, index, SheetSize) * d.tint);
}

float4 ApplyDotMatrixProceduralPS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const DotCell d = DotCellAt(v.position.xy);
    const float r = length(d.local / d.scale);
    const float e = max(d.grid.x * InvViewportSize.x / d.scale, d.grid.y * InvViewportSize.y / d.scale);
    const float k = 1.0 - saturate((r + 1.414214 * e - 0.45) / (1.414214 * e));
    return PostProcessBlend(input, float4(d.tint.rgb * k, d.tint.a));
}

technique11 ApplyDotMatrixImage { POST_PROCESS_PASS(ApplyDotMatrixImagePS) }
technique11 ApplyDotMatrixImageSheet { POST_PROCESS_PASS(ApplyDotMatrixImageSheetPS) }
technique11 ApplyDotMatrixProcedural { POST_PROCESS_PASS(ApplyDotMatrixProceduralPS) }
