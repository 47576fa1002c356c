// Two-channel block compression (the QDV codec's frames). A picture of
// W x H pixels, rounded up to multiples of 16, is kept as a grid of corner
// values, one per 8 x 8 block (the block's top-left pixel, R16G16_FLOAT), and
// one byte per pixel: two 4-bit codes (first channel low, second high) of the
// pixel's distance from the bilinear blend of its block's four corners, in
// steps of an eighth of the corners' range. Corners beyond the grid and
// pixels beyond the picture read as 0. QDVDecompress.fx decodes the same
// layout.

Texture2D InputTexture : INPUTTEXTURE;
Texture2D DownsampledTexture : DOWNSAMPLEDTEXTURE;

struct QDT2Block {
    uint m_entries[16];
};
RWStructuredBuffer<QDT2Block> RWBlockBuffer : RWBLOCKBUFFER;
StructuredBuffer<QDT2Block> BlockBuffer : BLOCKBUFFER;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

struct PassVertex {
    float4 position : SV_Position;
};

PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    return o;
}

float2 SourcePixel(int2 p)
{
    uint width, height;
    InputTexture.GetDimensions(width, height);
    if (p.x < 0 || p.y < 0 || p.x >= int(width) || p.y >= int(height)) return float2(0, 0);
    return InputTexture.Load(int3(p, 0)).rg;
}

float2 Corner(int2 c)
{
    uint width, height;
    DownsampledTexture.GetDimensions(width, height);
    if (c.x >= int(width) || c.y >= int(height)) return float2(0, 0);
    return DownsampledTexture.Load(int3(c, 0)).rg;
}

bool IsEmpty(float2 v) { return v.x < 0.001 && v.y < 0.001; }

// A corner whose pixel is empty takes the nearest pixel within 7 that is
// not, so empty areas do not pull the blend of the data beside them to 0.
float4 DownsampleSourcePS(PassVertex v) : SV_Target
{
    const int2 origin = int2(v.position.xy) * 8;
    float2 value = SourcePixel(origin);
    if (IsEmpty(value)) {
        float nearest = 1e30;
        float2 found = float2(0, 0);
        for (int y = -7; y <= 7; ++y) {
            for (int x = -7; x <= 7; ++x) {
                const float2 candidate = SourcePixel(origin + int2(x, y));
                const float distance = length(float2(x, y));
                if ((candidate.x > 0.001 || candidate.y > 0.001) && distance < nearest) {
                    nearest = distance;
                    found = candidate;
                }
            }
        }
        value = found;
    }
    return float4(value, 0, 1);
}

// The blend of the block's corners at the pixel and their range.
void Predict(int2 block, int2 local, out float2 prediction, out float2 range)
{
    const float2 c00 = Corner(block), c10 = Corner(block + int2(1, 0));
    const float2 c01 = Corner(block + int2(0, 1)), c11 = Corner(block + int2(1, 1));
    const float2 f = float2(local) / 8.0;
    prediction = lerp(lerp(c00, c10, f.x), lerp(c01, c11, f.x), f.y);
    range = max(max(c00, c10), max(c01, c11)) - min(min(c00, c10), min(c01, c11));
}

// One group per block, one thread per pixel: each ORs its byte into the
// block's record (cleared to 0 beforehand) at word k / 4, bits 8 (k mod 4) up.
[numthreads(8, 8, 1)]
void CompressBlocksCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    float2 prediction, range;
    Predict(int2(group.xy), int2(thread.xy), prediction, range);
    const float2 value = SourcePixel(int2(group.xy * 8 + thread.xy));
    const float2 scale = float2(range.x > 0 ? 1.0 / range.x : 0.0, range.y > 0 ? 1.0 / range.y : 0.0);
    const uint2 code = uint2(16.0 * min(max((value - prediction) * scale * 0.5 + 0.5, 0.0), 0.999));
    const uint k = thread.y * 8 + thread.x;

    uint blocksAcross, blocksDown;
    DownsampledTexture.GetDimensions(blocksAcross, blocksDown);
    uint records, stride;
    RWBlockBuffer.GetDimensions(records, stride);
    const uint record = group.y * blocksAcross + group.x;
    if (record < records) InterlockedOr(RWBlockBuffer[record].m_entries[k / 4], ((code.y << 4) | code.x) << (8 * (k % 4)));
}

// The decoded picture: (first, second, 0, 1).
float4 CopyToOutputPS(PassVertex v) : SV_Target
{
    uint blocksAcross, blocksDown;
    DownsampledTexture.GetDimensions(blocksAcross, blocksDown);
    const int2 p = int2(v.position.xy);
    const int2 block = p / 8, local = p % 8;
    uint records, stride;
    BlockBuffer.GetDimensions(records, stride);
    const uint record = uint(block.y) * blocksAcross + uint(block.x);
    if (record >= records) return float4(0, 0, 0, 1);
    float2 prediction, range;
    Predict(block, local, prediction, range);
    const uint k = uint(local.y * 8 + local.x);
    const uint byte = (BlockBuffer[record].m_entries[k / 4] >> (8 * (k % 4))) & 255;
    const float2 code = float2(byte & 15, byte >> 4);
    return float4(prediction + (code / 8.0 - 1.0) * range, 0, 1);
}

float4 CopySourcesPS(PassVertex v) : SV_Target
{
    return InputTexture.Load(int3(int2(v.position.xy), 0));
}

#define PIXEL_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

technique11 DownsampleSource { PIXEL_PASS(DownsampleSourcePS) }
technique11 CopyToOutput { PIXEL_PASS(CopyToOutputPS) }
technique11 CopySources { PIXEL_PASS(CopySourcesPS) }
technique11 CompressBlocks { pass p0 { SetComputeShader(CompileShader(cs_5_0, CompressBlocksCS())); } }
