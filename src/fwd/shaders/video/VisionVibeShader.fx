// The background model of the "Background Subtract" video node: per pixel
// twenty colour samples in a texture array (slices 0 to 18 are tested and
// replaced, slice 19 is only written when the model starts). A pixel is
// foreground when at least 16 of the valid tested samples lie further from
// its colour than the tolerance; background pixels refresh one random
// sample of their own and diffuse one into a random neighbour each frame.
// A sample with alpha 0 is invalid.

#define VIBE_SLICES 20
#define VIBE_TESTED 19
#define VIBE_MATCHES 16

int BaseRandomValue : BASERANDOMVALUE;
float EdgeThreshold : EDGETHRESHOLD;
static const int2 VibeNeighbours[8] = {int2(-1, -1), int2(0, -1), int2(1, -1), int2(-1, 0),
                                       int2(1, 0),   int2(-1, 1), int2(0, 1),  int2(1, 1)};

Texture2DArray<float4> HistoryTexture : HISTORYTEXTURE;
RWTexture2DArray<float4> RWHistoryTexture : RWHISTORYTEXTURE;
Texture2D InputTexture : INPUTTEXTURE;
Texture2D CurrentDeltaTexture : CURRENTDELTATEXTURE;

SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
DepthStencilState VibeNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState VibeNoCull { CullMode = NONE; };
BlendState VibeNoBlend { BlendEnable[0] = FALSE; };

struct VibeVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

VibeVertex VibeFullScreenVS(uint id : SV_VertexID)
{
    VibeVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

int2 VibeInputSize()
{
    uint width, height;
    InputTexture.GetDimensions(width, height);
    return int2(width, height);
}

bool VibeInside(int2 p, int2 size) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }

// The integer hash of the model's random choices (wrapping arithmetic).
uint VibeHash(uint n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return n & 0x7FFFFFFFu;
}

// Input colour and mask value at a pixel; outside the image both read 0.
float4 VibeInput(int2 p, int2 size) { return VibeInside(p, size) ? InputTexture.Load(int3(p, 0)) : float4(0, 0, 0, 0); }
float VibeMask(int2 p, int2 size) { return VibeInside(p, size) ? CurrentDeltaTexture.Load(int3(p, 0)).r : 0.0; }

float4 BackgroundSubtractPS(VibeVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float3 c = InputTexture.Load(int3(p, 0)).rgb;
    int differing = 0;
    [loop] for (int s = 0; s < VIBE_TESTED; ++s) {
        const float4 sample = HistoryTexture.Load(int4(p, s, 0));
        if (sample.a > 0.0 && length(sample.rgb - c) > EdgeThreshold) ++differing;
    }
    return differing >= VIBE_MATCHES ? float4(1, 1, 1, 1) : float4(0, 0, 0, 1);
}

float4 VisualisePS(VibeVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int s = 0; s < VIBE_TESTED; ++s) {
        const float4 sample = HistoryTexture.Load(int4(p, s, 0));
        if (sample.a > 0.0) sum += sample;
    }
    return sum / max(sum.a, 0.0001);
}

[numthreads(8, 8, 1)]
void GenerateInitialBackgroundCS(uint3 id : SV_DispatchThreadID)
{
    const int2 size = VibeInputSize();
    const int2 p = int2(id.xy);
    if (!VibeInside(p, size)) return;
    const float4 c = InputTexture.Load(int3(p, 0));
    [loop] for (int s = 0; s < VIBE_SLICES; ++s) RWHistoryTexture[uint3(p, s)] = c;
}

// Background pixels replace one random tested sample by their colour.
[numthreads(8, 8, 1)]
void UpdateBackgroundPass0CS(uint3 id : SV_DispatchThreadID)
{
    const int2 size = VibeInputSize();
    const int2 p = int2(id.xy);
    if (!VibeInside(p, size) || VibeMask(p, size) >= 0.9) return;
    const uint slice = VibeHash(uint(p.y) * 3001u + uint(p.x) + uint(BaseRandomValue)) % uint(VIBE_TESTED);
    RWHistoryTexture[uint3(p, slice)] = InputTexture.Load(int3(p, 0));
}

// Diffusion: the background neighbours' colours go into one random sample
// of the pixel, the last one of the rotated neighbour order winning.
[numthreads(8, 8, 1)]
void UpdateBackgroundCS(uint3 id : SV_DispatchThreadID)
{
    const int2 size = VibeInputSize();
    const int2 p = int2(id.xy);
    if (!VibeInside(p, size)) return;
    const uint seed = uint(p.x) * 3001u + uint(p.y);
    const uint start = VibeHash(seed * 7u + uint(BaseRandomValue) + 1137u) & 7u;
    const uint slice = VibeHash(seed * 13u + uint(BaseRandomValue) + 1337u) % uint(VIBE_TESTED);
    [loop] for (uint i = 0; i < 8u; ++i) {
        const int2 n = p + VibeNeighbours[(i + start) & 7u];
        if (VibeMask(n, size) < 0.9) RWHistoryTexture[uint3(p, slice)] = VibeInput(n, size);
    }
}

#define VIBE_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, VibeFullScreenVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(VibeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(VibeNoDepth, 0); \
        SetRasterizerState(VibeNoCull); }
#define VIBE_COMPUTE_PASS(cs) pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); }

technique11 BackgroundSubtractVIBE { VIBE_PASS(BackgroundSubtractPS) }
technique11 VisualiseVIBE { VIBE_PASS(VisualisePS) }
technique11 GenerateInitialBackgroundVIBE { VIBE_COMPUTE_PASS(GenerateInitialBackgroundCS) }
technique11 UpdateBackgroundPass0VIBE { VIBE_COMPUTE_PASS(UpdateBackgroundPass0CS) }
technique11 UpdateBackgroundVIBE { VIBE_COMPUTE_PASS(UpdateBackgroundCS) }
