// The cylindrical camera's conversion: its four views in a row (along +Z,
// +X, -Z and -X) read as one image, horizontally through the angle around
// the vertical axis and vertically in straight lines.

Texture2D<float4> InputTarget : INPUTTARGET;
uint InvertX : INVERTX;
uint InvertY : INVERTY;

SamplerState CylinderLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState CylinderNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState CylinderNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState CylinderNoCull { CullMode = NONE; };

#define PI 3.14159265358979

struct CylinderVertex {
    float4 Position : SV_Position;
    float2 Ndc : TEXCOORD0;
};

CylinderVertex CylinderFullScreenVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    CylinderVertex o;
    o.Ndc = corner * float2(2, -2) + float2(-1, 1);
    o.Position = float4(o.Ndc, 0, 1);
    return o;
}

float4 ConvertToCylindricalPS(CylinderVertex input) : SV_Target
{
    float2 uv = input.Ndc * 0.5 + 0.5;
    if (InvertX != 0) uv.x = 1 - uv.x;
    if (InvertY != 0) uv.y = 1 - uv.y;
    float lambda = (2 * uv.x - 1) * PI;
    float x = sin(lambda), z = cos(lambda);
    float tile, c;
    if (abs(z) >= abs(x)) {
        tile = z > 0 ? 2 : 0;
        c = -x / z;
    } else {
        tile = x > 0 ? 1 : 3;
        c = z / x;
    }
    return InputTarget.SampleLevel(CylinderLinearClamp, float2((tile + 0.5 + 0.5 * c) / 4, 1 - uv.y), 0);
}

technique11 ConvertToCylindrical
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CylinderFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ConvertToCylindricalPS()));
        SetDepthStencilState(CylinderNoDepth, 0);
        SetBlendState(CylinderNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(CylinderNoCull);
    }
}
