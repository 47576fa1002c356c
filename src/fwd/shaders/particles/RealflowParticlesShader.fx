// RealFlow particles as camera-facing squares. Each point carries its
// position and its life fraction (its key's time over its track's end;
// negative for an unused point, which draws nothing). The colour runs from
// the first colour through the second to the third over the life, times
// the texture and the alpha; the square's side is PARTICLESIZE hundredths
// of a scene unit. Blended over what is drawn, tested against depth
// without writing it.

float4x4 WorldView : WORLDVIEW;
float4x4 Projection : PROJECTION;
float ParticleSize : PARTICLESIZE = 1;
float ParticleAlpha : PARTICLEALPHA = 1;
float4 Colour0 : PARTICLECOLOUR0 = float4(1, 1, 1, 1);
float4 Colour1 : PARTICLECOLOUR1 = float4(1, 1, 1, 1);
float4 Colour2 : PARTICLECOLOUR2 = float4(1, 1, 1, 1);
Texture2D ParticleTexture : PARTICLETEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState AlphaBlend {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
DepthStencilState DepthTestOnly { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState NoCulling { CullMode = NONE; };

struct PointInput {
    float3 position : POSITION;
    float life : TEXCOORD0;
};

struct PointVertex {
    float4 viewPosition : TEXCOORD0;
    float life : TEXCOORD1;
};

struct SquareVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : TEXCOORD1;
};

PointVertex PointsVS(PointInput input)
{
    PointVertex o;
    o.viewPosition = mul(float4(input.position, 1), WorldView);
    o.life = input.life;
    return o;
}

float4 LifeColour(float life)
{
    return life < 0.5 ? lerp(Colour0, Colour1, life * 2.0) : lerp(Colour1, Colour2, life * 2.0 - 1.0);
}

[maxvertexcount(4)]
void PointsGS(point PointVertex input[1], inout TriangleStream<SquareVertex> stream)
{
    if (input[0].life < 0.0) return;
    float half = 0.005 * ParticleSize;
    float4 colour = LifeColour(saturate(input[0].life));
    colour.a *= ParticleAlpha;
    const float2 corners[4] = {float2(-1, -1), float2(1, -1), float2(-1, 1), float2(1, 1)};
    [unroll] for (int i = 0; i < 4; ++i) {
        SquareVertex v;
        float4 p = input[0].viewPosition + float4(corners[i] * half, 0, 0);
        v.position = mul(p, Projection);
        v.uv = corners[i] * float2(0.5, -0.5) + 0.5;
        v.colour = colour;
        stream.Append(v);
    }
}

float4 PointsPS(SquareVertex input) : SV_Target
{
    return input.colour * ParticleTexture.Sample(LinearClamp, input.uv);
}

technique11 RenderPoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PointsVS()));
        SetGeometryShader(CompileShader(gs_5_0, PointsGS()));
        SetPixelShader(CompileShader(ps_5_0, PointsPS()));
        SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(NoCulling);
    }
}
