// Stand-in MSAA transparency steps for the tests: the sort marks every
// pixel's depth range as (0.25, 0.75), the depth-bound passes carry the
// range down level by level (the first pass also writes the two position
// bounds), and the composite paints the layer red.

RWTexture2D<float2> MinMaxOut : RWOITMINMAXDEPTHTEXTURE;
Texture2D<float2> MinMaxIn : OITMINMAXDEPTHTEXTURE;
Texture2D<float2> PreviousMinMax : MINMAXDEPTHBUFFER;

[numthreads(8, 8, 1)]
void SortCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    MinMaxOut.GetDimensions(width, height);
    if (id.x < width && id.y < height)
        MinMaxOut[id.xy] = float2(0.25, 0.75);
}

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

struct Bounds {
    float4 minXYZMaxX : SV_Target0;
    float2 maxYZ : SV_Target1;
    float2 minMaxDepth : SV_Target2;
};

Bounds FirstLevelPS(float4 position : SV_Position)
{
    Bounds b;
    b.minXYZMaxX = float4(-1, -2, -3, 1);
    b.maxYZ = float2(2, 3);
    b.minMaxDepth = MinMaxIn.Load(int3(int2(position.xy) * 2, 0));
    return b;
}

Bounds NextLevelPS(float4 position : SV_Position)
{
    Bounds b;
    b.minXYZMaxX = float4(-1, -2, -3, 1);
    b.maxYZ = float2(2, 3);
    b.minMaxDepth = PreviousMinMax.Load(int3(int2(position.xy) * 2, 0));
    return b;
}

float4 RedPS(float4 position : SV_Position) : SV_Target { return float4(1, 0, 0, 1); }

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

technique11 SortOITSamples { pass P0 { SetComputeShader(CompileShader(cs_5_0, SortCS())); } }

#define DRAW(NAME, PS)                                                  \
    technique11 NAME                                                    \
    {                                                                   \
        pass P0                                                         \
        {                                                               \
            SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));     \
            SetPixelShader(CompileShader(ps_5_0, PS()));                \
            SetDepthStencilState(NoDepth, 0);                           \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);     \
            SetRasterizerState(NoCull);                                 \
        }                                                               \
    }

DRAW(DownsampleOITTileDepthsPass0, FirstLevelPS)
DRAW(DownsampleTileDepths, NextLevelPS)
DRAW(CompositeOIT, RedPS)
