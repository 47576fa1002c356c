// Doubling a field's output. The offset passes read the offset and the
// velocity by the same integer cell (a cell outside the velocity reads zero
// velocity); the upsample passes draw the enlarged output, in 3D eroding the
// density by cellular noise looked up through the carried offsets. The 3D
// passes are drawn once per slice (instanced full-screen quad).
float TurbulenceAmount : TURBULENCEAMOUNT;
float TimeDelta : TIMEDELTA;
float3 InvGridSize : INVGRIDSIZE;

Texture2D<float4> ColourTexture2D : COLOURTEXTURE2D;
Texture2D<float4> VelocityTexture2D : VELOCITYTEXTURE2D;
Texture2D<float4> UVTexture2D : UVTEXTURE2D;
Texture3D<float4> ColourTexture3D : COLOURTEXTURE3D;
Texture3D<float4> VelocityTexture3D : VELOCITYTEXTURE3D;
Texture3D<float4> UVTexture3D : UVTEXTURE3D;

SamplerState FilteredClampSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

// ---- geometry

struct UpsampleVertex2D {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

UpsampleVertex2D Upsample2DVS(float3 position : POSITION)
{
    UpsampleVertex2D o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

struct UpsampleSliceVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct UpsampleSliceFragment {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation uint cellZ : TEXCOORD1;
    uint slice : SV_RenderTargetArrayIndex;
};

UpsampleSliceVertex UpsampleSliceVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    UpsampleSliceVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    o.slice = instance;
    return o;
}

[maxvertexcount(3)]
void UpsampleSliceGS(triangle UpsampleSliceVertex input[3], inout TriangleStream<UpsampleSliceFragment> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        UpsampleSliceFragment o;
        o.position = input[k].position;
        o.uv = input[k].uv;
        o.cellZ = input[k].slice;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

// ---- helpers

float4 UpsampleLoad2D(Texture2D<float4> t, int2 cell)
{
    uint w, h;
    t.GetDimensions(w, h);
    if (any(cell < 0) || cell.x >= int(w) || cell.y >= int(h)) return float4(0.0, 0.0, 0.0, 0.0);
    return t.Load(int3(cell, 0));
}

float4 UpsampleLoad3D(Texture3D<float4> t, int3 cell)
{
    uint w, h, d;
    t.GetDimensions(w, h, d);
    if (any(cell < 0) || cell.x >= int(w) || cell.y >= int(h) || cell.z >= int(d)) return float4(0.0, 0.0, 0.0, 0.0);
    return t.Load(int4(cell, 0));
}

// Cellular noise, the distance to the nearest of one jittered feature
// point per lattice cell over the 27 cells around p.
float3 UpsampleMod289(float3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
float3 UpsampleMod7(float3 x) { return x - floor(x * (1.0 / 7.0)) * 7.0; }
float3 UpsamplePermute(float3 x) { return UpsampleMod289((34.0 * x + 1.0) * x); }

float UpsampleCellularF1(float3 P)
{
    const float K = 0.142857142857;  // 1/7
    const float Ko = 0.428571428571; // 1/2 - K/2
    const float K2 = 0.020408163265; // 1/(7*7)
    const float Kz = 0.166666666667; // 1/6
    const float Kzo = 0.416666666667; // 1/2 - 1/6 * 1/2
    const float jitter = 0.9;
    float3 Pi = UpsampleMod289(floor(P));
    float3 Pf = frac(P) - 0.5;
    float3 Pfx = Pf.x + float3(1.0, 0.0, -1.0);
    float3 Pfy = Pf.y + float3(1.0, 0.0, -1.0);
    float3 Pfz = Pf.z + float3(1.0, 0.0, -1.0);
    float3 p = UpsamplePermute(Pi.x + float3(-1.0, 0.0, 1.0));
    float3 p1 = UpsamplePermute(p + Pi.y - 1.0);
    float3 p2 = UpsamplePermute(p + Pi.y);
    float3 p3 = UpsamplePermute(p + Pi.y + 1.0);
    float best = 1e30;
    [unroll] for (int zi = 0; zi < 3; ++zi) {
        float zc = Pi.z + float(zi) - 1.0;
        float3 rows[3] = {UpsamplePermute(p1 + zc), UpsamplePermute(p2 + zc), UpsamplePermute(p3 + zc)};
        [unroll] for (int yi = 0; yi < 3; ++yi) {
            float3 q = rows[yi];
            float3 ox = frac(q * K) - Ko;
            float3 oy = UpsampleMod7(floor(q * K)) * K - Ko;
            float3 oz = floor(q * K2) * Kz - Kzo;
            float3 dx = Pfx + jitter * ox;
            float3 dy = Pfy[yi] + jitter * oy;
            float3 dz = Pfz[zi] + jitter * oz;
            float3 d = dx * dx + dy * dy + dz * dz;
            best = min(best, min(d.x, min(d.y, d.z)));
        }
    }
    return sqrt(best);
}

// ---- 2D passes

float4 InitPosition2DPS(UpsampleVertex2D i) : SV_Target { return float4(0.0, 0.0, 0.0, 0.0); }

float4 AdvectPosition2DPS(UpsampleVertex2D i) : SV_Target
{
    int2 cell = int2(i.position.xy);
    float2 o = UpsampleLoad2D(UVTexture2D, cell).xy + UpsampleLoad2D(VelocityTexture2D, cell).xy * TimeDelta;
    return float4(o, 0.0, 0.0);
}

float4 FixupPositions2DPS(UpsampleVertex2D i) : SV_Target
{
    return float4(UpsampleLoad2D(UVTexture2D, int2(i.position.xy)).xy * 0.99, 0.0, 1.0);
}

float4 Upsample2DPS(UpsampleVertex2D i) : SV_Target
{
    return max(ColourTexture2D.Sample(FilteredClampSampler, i.uv), 0.0);
}

// ---- 3D passes

float4 InitPosition3DPS(UpsampleSliceFragment i) : SV_Target { return float4(0.0, 0.0, 0.0, 0.0); }

float4 AdvectPosition3DPS(UpsampleSliceFragment i) : SV_Target
{
    int3 cell = int3(int2(i.position.xy), int(i.cellZ));
    float4 o = UpsampleLoad3D(UVTexture3D, cell);
    o.xyz += UpsampleLoad3D(VelocityTexture3D, cell).xyz * TimeDelta;
    return o;
}

float4 FixupPositions3DPS(UpsampleSliceFragment i) : SV_Target
{
    return float4(UpsampleLoad3D(UVTexture3D, int3(int2(i.position.xy), int(i.cellZ))).xyz * 0.9, 1.0);
}

float4 Upsample3DPS(UpsampleSliceFragment i) : SV_Target
{
    float3 uvw = float3(i.uv, (float(i.cellZ) + 0.5) * InvGridSize.z);
    float3 q = (uvw + UVTexture3D.SampleLevel(FilteredClampSampler, uvw, 0).xyz) * 20.0;
    float n = min(UpsampleCellularF1(q) - 0.1, 0.5) * TurbulenceAmount;
    float c = ColourTexture3D.SampleLevel(FilteredClampSampler, uvw, 0).x;
    return max(c - n * saturate(15.0 * c), 0.0).xxxx;
}

#define UPSAMPLE_PASS_2D(name, ps)                                                                                 \
    technique11 name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, Upsample2DVS()));                                                \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                           \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                \
            SetDepthStencilState(NoDepth, 0);                                                                      \
            SetRasterizerState(NoCull);                                                                            \
        }                                                                                                          \
    }

#define UPSAMPLE_PASS_3D(name, ps)                                                                                 \
    technique11 name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, UpsampleSliceVS()));                                             \
            SetGeometryShader(CompileShader(gs_5_0, UpsampleSliceGS()));                                           \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                           \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                \
            SetDepthStencilState(NoDepth, 0);                                                                      \
            SetRasterizerState(NoCull);                                                                            \
        }                                                                                                          \
    }

UPSAMPLE_PASS_2D(InitPosition2D, InitPosition2DPS)
UPSAMPLE_PASS_2D(AdvectPosition2D, AdvectPosition2DPS)
UPSAMPLE_PASS_2D(FixupPositions2D, FixupPositions2DPS)
UPSAMPLE_PASS_2D(Upsample2D, Upsample2DPS)
UPSAMPLE_PASS_3D(InitPosition3D, InitPosition3DPS)
UPSAMPLE_PASS_3D(AdvectPosition3D, AdvectPosition3DPS)
UPSAMPLE_PASS_3D(FixupPositions3D, FixupPositions3DPS)
UPSAMPLE_PASS_3D(Upsample3D, Upsample3DPS)
