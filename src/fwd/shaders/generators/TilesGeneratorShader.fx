// The tiles generator: the target divided into tiles of whole pixels, each
// with a gap of GAPWIDTH pixels along its left and top edges, shaded with a
// random value per tile (mode 0, a new value 100 x ANIMATIONSPEED times a
// second), as a chessboard (mode 1) or plainly (other modes), between the
// second colour (value 0) and the tile colour (value 1).
//
// Pixels that the node's transform places left of or above the output's
// origin have negative coordinates; they are divided with floor division,
// so the tiles carry on beyond the origin at the same size.

#include "PatternGeneratorCommon.fxh"

float CurrentTime : CURRENTTIME;
float3 OutputSize : OUTPUTSIZE;
int TileSizeX : TILESIZEX;
int TileSizeY : TILESIZEY;
int NumTilesX : NUMTILESX;
int NumTilesY : NUMTILESY;
int NumTilesX2 : NUMTILESX2;
int NumTilesY2 : NUMTILESY2;
float GapWidth : GAPWIDTH;
float4 TilesColour : TILESCOLOUR;
float BlendAmount : BLENDAMOUNT;
int TileShadingMode : TILESHADINGMODE;
float AnimationSpeed : ANIMATIONSPEED;
float4 SecondColour : SECONDCOLOUR;

// a / b rounded towards minus infinity, for b >= 1.
int FloorDivide(int a, int b)
{
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

// The tile pattern at p, a point of the node's space.
float4 TilesOutput(float2 p)
{
    int2 pixel = int2(floor((0.5 * p.xy + 0.5) * OutputSize.xy));
    int2 size = int2(max(TileSizeX, 1), max(TileSizeY, 1));
    int2 tile = int2(FloorDivide(pixel.x, size.x), FloorDivide(pixel.y, size.y));
    int2 local = pixel - tile * size;

    float shade = 1.0;
    if (TileShadingMode == 0)
        shade = PatternHash((tile.y * NumTilesX2 + tile.x) * 100 + int(AnimationSpeed * CurrentTime * 100.0));
    else if (TileShadingMode == 1)
        shade = float((tile.x ^ tile.y) & 1);

    float edge = min(saturate(float(local.x) + 1.0 - GapWidth), saturate(float(local.y) + 1.0 - GapWidth));
    float value = edge * shade;

    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(PatternRampSampler, float2(value, 0.5), 0);
        return float4(ramp.rgb, ramp.a * BlendAmount);
    }
    float4 c = SecondColour + value * (TilesColour - SecondColour);
    c.a *= BlendAmount;
    if (BlendModeUsesAlpha != 0) return c;
    return float4(c.rgb * c.a, 1.0);
}

float4 EmitTiles2DPS(PatternVertex v) : SV_Target
{
    return TilesOutput(mul(float4(2.0 * v.uv - 1.0, 0.0, 1.0), WorldInverse).xy);
}

float4 EmitTiles3DPS(PatternVolumeTarget v) : SV_Target
{
    // The third coordinate enters only through the transform.
    return TilesOutput(mul(float4(2.0 * v.uvw - 1.0, 1.0), WorldInverse).xy);
}

technique11 EmitTiles2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitTiles2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitTiles3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitTiles3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
