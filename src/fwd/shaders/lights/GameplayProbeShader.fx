// Light probes of the game-level baker: the pre-integration of a captured
// cube (six slices, +x, -x, +y, -y, +z, -z) over a cone of directions, its
// reduction to nine spherical-harmonic coefficients per channel, and the
// preview of a probe: a sphere about it in the irradiance its coefficients
// give, or in its pre-integrated cube when that is held.

Texture2DArray<float4> ProbeCubeMap : PROBECUBEMAP;
float3 ProbePosition : PROBEPOSITION;
// 64 elements of three floats (red, green, blue); the nine coefficients
// land in the first nine. Written as floats so that the three-float
// elements keep a 12-byte stride.
RWStructuredBuffer<float> SphericalHarmonicCoefficients : RWSPHERICALHARMONICCOEFFICIENTS;

SamplerState ProbeLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState ProbeNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState ProbeNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState ProbeNoCull { CullMode = NONE; };

#include "CubeFaceCoordinates.fxh"

float4 ProbeCube(float3 d) { return ProbeCubeMap.SampleLevel(ProbeLinearClamp, CubeFaceCoordinates(d), 0); }

// ---- pre-integration

// The faces of the cube: each slice's normal and the directions of its
// quad's x (right) and y (up) axes.
static const float3 CubeNormals[6] = {float3(1, 0, 0), float3(-1, 0, 0), float3(0, -1, 0),
                                      float3(0, 1, 0), float3(0, 0, 1), float3(0, 0, -1)};
static const float3 CubeUs[6] = {float3(0, 0, -1), float3(0, 0, 1), float3(1, 0, 0),
                                 float3(1, 0, 0), float3(1, 0, 0), float3(-1, 0, 0)};
static const float3 CubeVs[6] = {float3(0, -1, 0), float3(0, -1, 0), float3(0, 0, -1),
                                 float3(0, 0, 1), float3(0, -1, 0), float3(0, -1, 0)};

struct ProbeQuadVertex {
    float4 Position : SV_Position;
    float2 Quad : TEXCOORD0;
};

struct ProbeSliceVertex {
    float4 Position : SV_Position;
    float3 Direction : TEXCOORD0;
    uint Slice : SV_RenderTargetArrayIndex;
};

ProbeQuadVertex ProbeQuadVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    ProbeQuadVertex o;
    o.Quad = corner * float2(2, -2) + float2(-1, 1);
    o.Position = float4(o.Quad, 0, 1);
    return o;
}

[maxvertexcount(18)]
void ProbeSlicesGS(triangle ProbeQuadVertex input[3], inout TriangleStream<ProbeSliceVertex> stream)
{
    for (uint f = 0; f < 6; ++f) {
        for (uint v = 0; v < 3; ++v) {
            ProbeSliceVertex o;
            o.Position = input[v].Position;
            float3 d = CubeNormals[f] + input[v].Quad.x * CubeUs[f] + input[v].Quad.y * CubeVs[f];
            o.Direction = float3(d.x, -d.y, d.z);
            o.Slice = f;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

// The mean of the captured cube over 33 x 65 directions turned about the
// texel's, each sample and the result held to 0..3.
float4 PreIntegrateProbePS(ProbeSliceVertex input) : SV_Target
{
    float3 n = normalize(input.Direction);
    float3 sum = float3(0, 0, 0);
    float count = 0.0;
    for (int i = -16; i <= 16; ++i) {
        float a = 0.0441875 * i;
        float sa = sin(a), ca = cos(a);
        for (int j = -32; j <= 32; ++j) {
            float b = 0.04375 * j;
            float sb = sin(b), cb = cos(b);
            float3x3 r = float3x3(cb, 0, -sb, sa * sb, ca, sa * cb, ca * sb, -sa, ca * cb);
            sum += clamp(ProbeCube(mul(r, n)).rgb, 0.0, 3.0);
            count += 1.0;
        }
    }
    return float4(clamp(sum / (count + 0.0001), 0.0, 3.0), 1.0);
}

technique11 PreIntegrateProbe
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProbeQuadVS()));
        SetGeometryShader(CompileShader(gs_5_0, ProbeSlicesGS()));
        SetPixelShader(CompileShader(ps_5_0, PreIntegrateProbePS()));
        SetDepthStencilState(ProbeNoDepth, 0);
        SetBlendState(ProbeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(ProbeNoCull);
    }
}

// ---- spherical harmonics

// The basis of the nine coefficients in the unit direction (x, y, z).
void ProbeBasis(float3 d, out float sh[9])
{
    sh[0] = 0.282095;
    sh[1] = -0.488603 * d.y;
    sh[2] = 0.488603 * d.z;
    sh[3] = -0.488603 * d.x;
    sh[4] = 1.092548 * d.x * d.y;
    sh[5] = -1.092548 * d.y * d.z;
    sh[6] = 0.946175 * d.z * d.z - 0.315392;
    sh[7] = -1.092548 * d.x * d.z;
    sh[8] = 0.546274 * (d.x * d.x - d.y * d.y);
}

// An integer hash mapped to -1..1.
float ProbeHash(uint n)
{
    uint m = n ^ (n << 13);
    uint h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h) * (1.0 / 1073741824.0) - 1.0;
}

groupshared float3 ProbePartial[64][9];

[numthreads(64, 1, 1)]
void GenerateProbeSphericalHarmonicsCS(uint t : SV_GroupIndex)
{
    float3 sum[9];
    [unroll] for (int k = 0; k < 9; ++k) sum[k] = float3(0, 0, 0);
    for (uint i = t; i < 512; i += 64) {
        float3 s = normalize(float3(ProbeHash(13 * i + 17), ProbeHash(13 * i + 191), ProbeHash(13 * i + 1337)));
        float3 colour = ProbeCube(s).rgb;
        float sh[9];
        ProbeBasis(s, sh);
        [unroll] for (int k = 0; k < 9; ++k) sum[k] += 4.0 * sh[k] * colour;
    }
    [unroll] for (int k = 0; k < 9; ++k) ProbePartial[t][k] = sum[k];
    GroupMemoryBarrierWithGroupSync();
    if (t < 9) {
        float3 total = float3(0, 0, 0);
        for (uint j = 0; j < 64; ++j) total += ProbePartial[j][t];
        // 64 threads of weight 32 each.
        total *= 5.91359 / 2048.0;
        SphericalHarmonicCoefficients[t * 3 + 0] = total.r;
        SphericalHarmonicCoefficients[t * 3 + 1] = total.g;
        SphericalHarmonicCoefficients[t * 3 + 2] = total.b;
    }
}

technique11 GenerateProbeSphericalHarmonics
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateProbeSphericalHarmonicsCS())); }
}

// ---- the probe preview

float4x4 ProbeViewProjection : VIEWPROJECTION;
// The probe's nine coefficients (red, green, blue, fourth value).
float4 ProbeCoefficients[9] : SPHERICALHARMONICCOEFFS;
// The pre-integrated cube of the probe when it is the captured one; its
// alpha weighs it against the coefficients (a placeholder of alpha 0
// otherwise).
Texture2DArray<float4> DiffuseProbeCubeMap : DIFFUSEPROBECUBEMAP;

struct ProbePreviewVertex {
    float4 Position : SV_Position;
    float3 Direction : TEXCOORD0;
};

// The probe sphere (unit radius) about the probe's position.
ProbePreviewVertex RenderProbePreviewVS(float3 position : POSITION)
{
    ProbePreviewVertex o;
    o.Direction = position;
    o.Position = mul(float4(ProbePosition + position, 1.0), ProbeViewProjection);
    return o;
}

// The irradiance of the nine coefficients in the direction n: each basis
// function weighed by the cosine lobe's factor for its band.
float3 ProbeIrradiance(float3 n)
{
    float3 e = 0.282095 * ProbeCoefficients[0].rgb;
    e += 0.325735 * (-n.y * ProbeCoefficients[1].rgb + n.z * ProbeCoefficients[2].rgb - n.x * ProbeCoefficients[3].rgb);
    e += 0.273137 * n.x * n.y * ProbeCoefficients[4].rgb;
    e -= 0.273137 * n.y * n.z * ProbeCoefficients[5].rgb;
    e += 0.25 * (0.946175 * n.z * n.z - 0.315392) * ProbeCoefficients[6].rgb;
    e -= 0.273137 * n.x * n.z * ProbeCoefficients[7].rgb;
    e += 0.136569 * (n.x * n.x - n.y * n.y) * ProbeCoefficients[8].rgb;
    return max(e, 0.0);
}

float4 RenderProbePreviewPS(ProbePreviewVertex input) : SV_Target
{
    float3 n = normalize(input.Direction);
    float4 cube = DiffuseProbeCubeMap.SampleLevel(ProbeLinearClamp, CubeFaceCoordinates(n), 0);
    return float4(lerp(ProbeIrradiance(n), cube.rgb, saturate(cube.a)), 1.0);
}

DepthStencilState ProbePreviewDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState ProbePreviewCull { CullMode = NONE; };

technique11 RenderProbePreview
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderProbePreviewVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderProbePreviewPS()));
        SetDepthStencilState(ProbePreviewDepth, 0);
        SetBlendState(ProbeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(ProbePreviewCull);
    }
}
