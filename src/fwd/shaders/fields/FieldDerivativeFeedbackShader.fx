// Derivative feedback: the field's velocity becomes a tenth of itself plus
// a push along the gradient of the colour's magnitude (a Sobel-like 3 x 3
// difference), scaled by how bright the cell is, so that colour structures
// move along their own edges. Texels outside the colour target read 0.

float Amount : AMOUNT;
float CurrentTime : CURRENTTIME;
int Counter : COUNTER;

Texture2D<float4> ColourTarget : COLOURTARGET;
Texture2D<float4> VelocityTarget : VELOCITYTARGET;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState FilteredWrapSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AdditiveBlend { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD; };
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct AffectVertex {
    float4 position : SV_Position;
};

AffectVertex AffectVS(float3 position : POSITION)
{
    AffectVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    return o;
}

float4 ColourAt(int2 c)
{
    uint w, h;
    ColourTarget.GetDimensions(w, h);
    if (any(c < 0) || any(c >= int2(w, h))) return float4(0, 0, 0, 0);
    return ColourTarget.Load(int3(c, 0));
}

float Magnitude(int2 c) { return length(ColourAt(c).rgb); }

float4 AffectPS(AffectVertex v) : SV_Target
{
    int2 c = int2(v.position.xy);
    float gx = 2.0 * (Magnitude(c + int2(1, 0)) - Magnitude(c - int2(1, 0)))
               + 0.6 * (Magnitude(c + int2(1, 1)) + Magnitude(c + int2(1, -1)) - Magnitude(c + int2(-1, 1))
                        - Magnitude(c + int2(-1, -1)));
    float gy = 2.0 * (Magnitude(c + int2(0, 1)) - Magnitude(c - int2(0, 1)))
               + 0.6 * (Magnitude(c + int2(1, 1)) + Magnitude(c + int2(-1, 1)) - Magnitude(c + int2(1, -1))
                        - Magnitude(c + int2(-1, -1)));
    float3 colour = ColourAt(c).rgb;
    float s = 0.77 * (colour.r + colour.g + colour.b) - 0.1;
    uint w, h;
    VelocityTarget.GetDimensions(w, h);
    float4 velocity = (any(c >= int2(w, h))) ? float4(0, 0, 0, 0) : VelocityTarget.Load(int3(c, 0));
    return float4(0.1 * velocity.x + Amount * s * gx, 0.1 * velocity.y + Amount * s * gy, 0.0, 1.0);
}

technique11 Affect2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, AffectPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
