// The level-history generators: the sound spectrum ("FFT Texture") and the
// MIDI keyboard ("MIDI Keyboard Texture") share this effect.
//
// BANDTEXTURE holds the newest levels in one row (16 sound bands, or 128
// note levels of which the history reads the first 16). "UpdateHistory"
// writes a new 256 x 128 history into RWHISTORYTEXTURE from the previous one
// in HISTORYTEXTURE: each of the 128 threads owns one row, the level curve
// interpolated (Catmull-Rom) around texel row / 8 with a little animated
// value-noise shimmer; the row is scrolled right by NUMUPDATESTEPS columns
// (faded by the decay) and the new value written into columns 0 up to
// NUMUPDATESTEPS. Column 0 is the newest.
//
// The emits draw the history: newest time at the left edge, the first
// level at the top; FALLOFFRANGE (0..1) is the share of the 256 columns
// shown across the width. Output, with v the interpolated history value and
// a = BLENDAMOUNT (already clamped to 0..1):
//   a linked colour ramp      ramp at (v, 0.5), its alpha x a
//   modes that blend by alpha (1, 1, 1, v x a) x CLEARCOLOUR
//   the other modes           (v x a, v x a, v x a, 1) x CLEARCOLOUR
// The 3D techniques write the same into every slice of a volume.

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float BlendAmount : BLENDAMOUNT;
float3 GridDimension : GRIDDIMENSION;
float4 ClearColour : CLEARCOLOUR;
int UseColourRamp : USECOLOURRAMP;
float3 InvGridSize : INVGRIDSIZE;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
float FalloffRange : FALLOFFRANGE;
float Decay : DECAY;
float GenerationTime : GENERATIONTIME;
int NumUpdateSteps : NUMUPDATESTEPS;

Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
Texture2D<float> BandTexture : BANDTEXTURE;
Texture2D<float> HistoryTexture : HISTORYTEXTURE;
RWTexture2D<float> RWHistoryTexture : RWHISTORYTEXTURE;

#define HISTORY_WIDTH 256
#define HISTORY_HEIGHT 128
#define HISTORY_BANDS 16

SamplerState RampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

// Catmull-Rom through four points, at r (0..1) between p0 and p1.
float CatmullRom(float pm1, float p0, float p1, float p2, float r)
{
    float r2 = r * r;
    float r3 = r2 * r;
    return p0 + r * 0.5 * (p1 - pm1) + r2 * (pm1 - 2.5 * p0 + 2.0 * p1 - 0.5 * p2) +
           r3 * (1.5 * p0 - 0.5 * pm1 - 1.5 * p1 + 0.5 * p2);
}

// ---- the history pass

float BandAt(int i)
{
    if (i < 0 || i >= HISTORY_BANDS) return 0.0;
    return BandTexture.Load(int3(i, 0, 0));
}

float CornerHash(int n)
{
    uint m = uint(n) ^ (uint(n) << 13);
    uint h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h);
}

float ValueNoise(float x, float y)
{
    float fx0 = floor(x);
    float fy0 = floor(y);
    int n = int(fx0) + 57 * int(fy0);
    float sx = x - fx0;
    float sy = y - fy0;
    float wx = sx * sx * (3.0 - 2.0 * sx);
    float wy = sy * sy * (3.0 - 2.0 * sy);
    float a = CornerHash(n);
    float b = CornerHash(n + 1);
    float c = CornerHash(n + 57);
    float d = CornerHash(n + 58);
    float top = a + (b - a) * wx;
    float bottom = c + (d - c) * wx;
    float blend = top + (bottom - top) * wy;
    return 1.0 - blend / 1073741824.0;
}

float HistoryAt(int x, int y)
{
    if (x < 0 || x >= HISTORY_WIDTH || y < 0 || y >= HISTORY_HEIGHT) return 0.0;
    return HistoryTexture.Load(int3(x, y, 0));
}

[numthreads(64, 1, 1)]
void UpdateHistoryCS(uint3 id : SV_DispatchThreadID)
{
    int t = int(id.x);
    if (t >= HISTORY_HEIGHT) return;

    float f = float(t) / 8.0;
    float fi = floor(f);
    float r = f - fi;
    int i = int(fi);
    float v = CatmullRom(BandAt(i - 1), BandAt(i), BandAt(i + 1), BandAt(i + 2), r);

    float sum = 0.0;
    float weight = 0.5;
    float scale = 1.0;
    for (int k = 0; k < 5; ++k) {
        sum += weight * ValueNoise(float(t) * scale / 16.0, GenerationTime * 20.0 * scale);
        weight *= 0.5;
        scale *= 2.0;
    }
    float value = v * (1.0 + 0.5 * sum);

    int steps = NumUpdateSteps;
    float g = 1.0 - exp(-float(steps) / 240.0 * Decay * 0.05);
    for (int x = HISTORY_WIDTH - 1; x >= 1; --x) {
        float h = HistoryAt(x - steps, t);
        if (steps > 0) h = h - g * h;
        RWHistoryTexture[int2(x, t)] = h;
    }
    int last = min(steps, HISTORY_WIDTH - 1);
    for (int x2 = 0; x2 <= last; ++x2) RWHistoryTexture[int2(x2, t)] = value;
}

// ---- the emits

struct QuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct VolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct VolumeTarget {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

QuadVertex EmitHistory2DVS(float3 position : POSITION)
{
    QuadVertex o;
    o.position = float4(position, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

VolumeVertex EmitHistory3DVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    VolumeVertex o;
    o.position = float4(position, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, float(instance) * InvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void EmitHistory3DGS(triangle VolumeVertex input[3], inout TriangleStream<VolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        VolumeTarget o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float HistoryColumn(int x, int iy, float fy)
{
    return CatmullRom(HistoryAt(x, iy - 1), HistoryAt(x, iy), HistoryAt(x, iy + 1), HistoryAt(x, iy + 2), fy);
}

float4 HistoryOutput(float2 uv)
{
    float x = max(uv.x * FalloffRange * 256.0 - 0.5, 0.0);
    float y = max(uv.y * 128.0 - 0.5, 0.0);
    int ix = int(x);
    int iy = int(y);
    float fx = x - float(ix);
    float fy = y - float(iy);
    float a = HistoryColumn(ix, iy, fy);
    float b = HistoryColumn(ix + 1, iy, fy);
    float value = saturate(a + fx * (b - a));
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(RampSampler, float2(value, 0.5), 0);
        return float4(ramp.rgb, ramp.a * BlendAmount);
    }
    if (BlendModeUsesAlpha != 0)
        return float4(1.0, 1.0, 1.0, value * BlendAmount) * ClearColour;
    float s = value * BlendAmount;
    return float4(s, s, s, 1.0) * ClearColour;
}

float4 EmitHistory2DPS(QuadVertex v) : SV_Target
{
    return HistoryOutput(v.uv);
}

float4 EmitHistory3DPS(VolumeTarget v) : SV_Target
{
    return HistoryOutput(v.uvw.xy);
}

#define HISTORY_EMIT_2D(name) \
    technique11 name { pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, EmitHistory2DVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, EmitHistory2DPS())); \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); } }

#define HISTORY_EMIT_3D(name) \
    technique11 name { pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, EmitHistory3DVS())); \
        SetGeometryShader(CompileShader(gs_5_0, EmitHistory3DGS())); \
        SetPixelShader(CompileShader(ps_5_0, EmitHistory3DPS())); \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); } }

HISTORY_EMIT_2D(EmitFFT2D)
HISTORY_EMIT_3D(EmitFFT3D)

technique11 UpdateHistory
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, UpdateHistoryCS()));
    }
}

// The keyboard draws its history as the spectrum does.
HISTORY_EMIT_2D(EmitMIDI2D)
HISTORY_EMIT_3D(EmitMIDI3D)
