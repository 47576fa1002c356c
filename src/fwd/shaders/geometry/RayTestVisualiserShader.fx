// Sample rays of a rough surface drawn as lines: every ray is one segment
// from the origin to a point one unit away along a direction importance-
// sampled around +Y. Ray i of SAMPLECOUNT takes the Hammersley point
// ((i + 0.5) / N, reverse-bits(i)) and the GGX distribution of width
// ROUGHNESSVALUE (the squared roughness): cos(theta) = sqrt((1 - u) /
// (1 + (a^2 - 1) u)), phi = 2 pi v. A width of 0 sends every ray along +Y.
// Nothing but the vertex index is read; the lines are white, fading to half
// brightness at their far ends, drawn depth-tested without depth writes.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float ROUGHNESSVALUE : ROUGHNESSVALUE;
uint SAMPLECOUNT : SAMPLECOUNT;

BlendState RayTestNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState RayTestDepth { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState RayTestRaster { CullMode = NONE; FillMode = SOLID; };

struct RayTestVertex {
    float4 position : SV_Position;
    float shade : TEXCOORD0;
};

float RayTestRadicalInverse(uint bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}

// The unit direction of ray i: GGX-sampled about +Y.
float3 RayTestDirection(uint i)
{
    float count = float(max(SAMPLECOUNT, 1u));
    float u = (float(i) + 0.5) / count;
    float v = RayTestRadicalInverse(i);
    float a = ROUGHNESSVALUE;
    float cosTheta = sqrt(saturate((1.0 - u) / (1.0 + (a * a - 1.0) * u)));
    float sinTheta = sqrt(saturate(1.0 - cosTheta * cosTheta));
    float phi = 6.28318530718 * v;
    return float3(sinTheta * cos(phi), cosTheta, sinTheta * sin(phi));
}

RayTestVertex RayTestVS(uint id : SV_VertexID)
{
    RayTestVertex o;
    uint ray = id / 2u;
    float far = float(id & 1u);
    float3 p = RayTestDirection(ray) * far;
    o.position = mul(float4(p, 1.0), WorldViewProjection);
    o.shade = 1.0 - 0.5 * far;
    return o;
}

float4 RayTestPS(RayTestVertex i) : SV_Target
{
    return float4(i.shade, i.shade, i.shade, 1.0);
}

technique11 RenderLines
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RayTestVS()));
        SetPixelShader(CompileShader(ps_5_0, RayTestPS()));
        SetBlendState(RayTestNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RayTestDepth, 0);
        SetRasterizerState(RayTestRaster);
    }
}
