// The noise generator: random cells of W x H (x D) cells per pixel at scale
// s. hash is the integer hash n = (n << 13) ^ n;
// n = (n (n n 15731 + 789221) + 1376312589) & 0x7FFFFFFF, as a fraction
// n / 2^31; cell numbers are integers before they are hashed.
//
// Points and lines: col = trunc(u s W), row = trunc(v s H) (v grows upwards;
// lines: col = 0). The cell is jittered by three hashes into p, and
//   a = fract(sin(p . (11.7, 27, 131) + index) x 43758.5469)
//   b = fract(sin(p . (1.2, 123, 171) + index + 17.4) x 43758.5469)
//   value = (b < amount) x (0.1 + 0.9 a) x intensity
// where index is the pattern number (rate x time truncated).
//
// Time-filtered points: each cell flashes with the period
// (h1 + 0.5) / (rate / 100) / amount after a phase of up to 5 s (h2), with a
// linear rise over the attack before each flash and a linear fall over the
// decay after it. An amount or rate of 0 (or less) gives no flashes.
//
// Output, with a = NOISEBLENDAMOUNT: a linked colour ramp at (value, 0.5)
// with its alpha x a; modes that blend by alpha (colour.rgb, colour.a x value
// x a); the others (colour.rgb x value x a, colour.a). There is no multiply
// variant.
#include "PatternGeneratorStages.fxh"

float NoiseAmount : NOISEAMOUNT;
float NoiseScale : NOISESCALE;
float NoiseIntensity : NOISEINTENSITY;
float AnimationRate : ANIMATIONRATE;
float NoiseTime : NOISETIME;
float NoiseBlendAmount : NOISEBLENDAMOUNT;
int UseLines : USELINES;
float Attack : ATTACK;
float Decay : DECAY;
float SequenceIndex : FSEQUENCEINDEX;
float3 GridSize : GRIDSIZE;
float4 BaseColour : BASECOLOUR;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

uint NoiseHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float NoiseHashFraction(uint n) { return float(NoiseHash(n)) / 2147483648.0; }

float NoiseSparkle(float3 p)
{
    float a = frac(sin(dot(p, float3(11.7, 27.0, 131.0)) + SequenceIndex) * 43758.5469);
    float b = frac(sin(dot(p, float3(1.2, 123.0, 171.0)) + SequenceIndex + 17.4) * 43758.5469);
    return (b < NoiseAmount ? 1.0 : 0.0) * (0.1 + 0.9 * a) * NoiseIntensity;
}

float NoiseFlash(uint h1, uint h2)
{
    if (!(NoiseAmount > 0.0) || !(AnimationRate > 0.0)) return 0.0;
    float rate = AnimationRate * 0.01;
    float period = (float(h1) / 2147483648.0 + 0.5) / rate / NoiseAmount;
    float t = NoiseTime - float(h2) * 10.0 / 4294967296.0;
    float k = floor(t / period);
    float since = t - k * period;
    float until = (k + 1.0) * period - t;
    float envelope = max(1.0 - saturate(until / (Attack / rate)), 1.0 - saturate(since / (Decay / rate)));
    return envelope * (t > 0.0 ? 1.0 : 0.0) * NoiseIntensity;
}

float4 NoiseOutput(float value)
{
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(PatternRampSampler, float2(value, 0.5), 0);
        return float4(ramp.rgb, ramp.a * NoiseBlendAmount);
    }
    if (BlendModeUsesAlpha != 0) return float4(BaseColour.rgb, BaseColour.a * value * NoiseBlendAmount);
    return float4(BaseColour.rgb * value * NoiseBlendAmount, BaseColour.a);
}

int2 NoiseCell(float2 uv)
{
    int col = int(trunc(uv.x * NoiseScale * GridSize.x));
    int row = int(trunc(uv.y * NoiseScale * GridSize.y));
    return int2(UseLines != 0 ? 0 : col, row);
}

float4 EmitNoise2DPS(PatternVertex v) : SV_Target
{
    int2 cell = NoiseCell(v.uv);
    uint col = uint(cell.x), row = uint(cell.y), W = uint(GridSize.x);
    float jx = NoiseHashFraction(col * W + row);
    float jy = NoiseHashFraction(3u * row * W + 9u * col + 13u);
    float jz = NoiseHashFraction(row + 47u * col + 17u);
    float3 p = float3(float(cell.x) / GridSize.x + jx, float(cell.y) / GridSize.y + jy, jz);
    return NoiseOutput(NoiseSparkle(p));
}

float4 EmitNoise3DPS(PatternVolumeTarget v) : SV_Target
{
    int2 cell = NoiseCell(v.uvw.xy);
    int slice = int(trunc(v.uvw.z * NoiseScale * GridSize.z));
    uint col = uint(cell.x), row = uint(cell.y), s = uint(slice), W = uint(GridSize.x);
    float jx = NoiseHashFraction(col * W + row);
    float jy = NoiseHashFraction(3u * row * W + 11u * s * W + 9u * col + 13u);
    float jz = NoiseHashFraction(row + 11u * s * W + 47u * col + 17u);
    float3 p = float3(float(cell.x) / GridSize.x + jx, float(cell.y) / GridSize.y + jy, float(slice) / GridSize.z + jz);
    return NoiseOutput(NoiseSparkle(p));
}

float4 EmitNoiseTimeFiltered2DPS(PatternVertex v) : SV_Target
{
    int2 cell = NoiseCell(v.uv);
    uint col = uint(cell.x), row = uint(cell.y), W = uint(GridSize.x), H = uint(GridSize.y);
    uint h1 = NoiseHash(row * W + col);
    uint h2 = NoiseHash(97u * row + 7u * col * W * H + 16u);
    return NoiseOutput(NoiseFlash(h1, h2));
}

float4 EmitNoiseTimeFiltered3DPS(PatternVolumeTarget v) : SV_Target
{
    int2 cell = NoiseCell(v.uvw.xy);
    int slice = int(trunc(v.uvw.z * NoiseScale * GridSize.z));
    uint col = uint(cell.x), row = uint(cell.y), s = uint(slice), W = uint(GridSize.x), H = uint(GridSize.y);
    uint h1 = NoiseHash(s * W * H + row * W + col);
    uint h2 = NoiseHash(97u * row + 7u * col * W * H + 17u * s * W + 16u);
    return NoiseOutput(NoiseFlash(h1, h2));
}

technique11 EmitNoise2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternUpVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitNoise2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitNoise3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeUpVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitNoise3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitNoiseTimeFiltered2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternUpVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitNoiseTimeFiltered2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitNoiseTimeFiltered3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeUpVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitNoiseTimeFiltered3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
