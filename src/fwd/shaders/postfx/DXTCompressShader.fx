// Block compression on the GPU into the Direct3D block formats: BC1 (DXT1),
// BC3 (DXT5), BC3 holding HAP Q's scaled YCoCg, and BC4. A pixel pass first
// copies the source into a picture whose size is a multiple of 4 (texels
// beyond the source are 0); then one compute thread codes each 4 x 4 block
// and writes it, bit for bit, as one texel of an unsigned-integer texture
// that the caller copies into the block-compressed texture.

float DXT1AlphaThreshold : DXT1ALPHATHRESHOLD;

Texture2D InputTexture : INPUTTEXTURE;
Texture2D DXTTexture : DXTTEXTURE;
RWTexture2D<uint2> RWOutputTexture : OUTPUTTEXTURE;
RWTexture2D<uint4> RWOutputDXT5Texture : OUTPUTDXT5TEXTURE;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

struct PassVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

// The source texel at the pixel, 0 beyond the source.
float4 SourceTexel(float4 position)
{
    uint width, height;
    InputTexture.GetDimensions(width, height);
    const uint2 p = uint2(position.xy);
    if (p.x >= width || p.y >= height) return float4(0, 0, 0, 0);
    return InputTexture.Load(int3(p, 0));
}

float4 CopySourcesPS(PassVertex v) : SV_Target
{
    return SourceTexel(v.position);
}

// HAP Q's colour space: Y in alpha, Co and Cg centred on 128/255 in red and
// green, blue (the chroma scale) 0.
float4 CopySourcesHapQPS(PassVertex v) : SV_Target
{
    const float3 c = SourceTexel(v.position).rgb;
    const float y = (c.r + 2.0 * c.g + c.b) / 4.0;
    const float co = (2.0 * c.r - 2.0 * c.b) / 4.0 + 128.0 / 255.0;
    const float cg = (2.0 * c.g - c.r - c.b) / 4.0 + 128.0 / 255.0;
    return float4(co, cg, 0.0, y);
}

// The compressed picture as the sampler decodes it.
float4 CopyToOutputPS(PassVertex v) : SV_Target
{
    return DXTTexture.Load(int3(int2(v.position.xy), 0));
}

// ---- colour blocks

static const float3 k565 = float3(31.0, 63.0, 31.0);

// The 16 x 16 ordered-dither (Bayer) matrix, B2n = [[4Bn, 4Bn + 2],
// [4Bn + 3, 4Bn + 1]] from B2 = [[0, 2], [3, 1]], at row y and column x:
// each bit pair of (y, x), the highest first, adds one level of B2 at a
// quarter of the weight of the one before.
uint OrderedDither(uint x, uint y)
{
    uint value = 0;
    for (uint level = 0; level < 4; ++level) {
        const uint a = (y >> level) & 1, b = (x >> level) & 1;
        value = value * 4 + 2 * (a ^ b) + a;
    }
    return value;
}

uint Pack565(float3 c)
{
    return (uint(c.r) << 11) | (uint(c.g) << 5) | uint(c.b);
}

float3 Unpack565(uint v)
{
    return float3((v >> 11) & 31, (v >> 5) & 63, v & 31);
}

// The candidate's error: the sum of each pixel's distance to its nearest
// entry of the palette (e0, e1, 2/3 e0 + 1/3 e1, 1/3 e0 + 2/3 e1).
float PaletteError(float3 q[16], float3 e0, float3 e1)
{
    const float3 palette[4] = {e0, e1, 2.0 / 3.0 * e0 + 1.0 / 3.0 * e1, 1.0 / 3.0 * e0 + 2.0 / 3.0 * e1};
    float total = 0;
    [unroll] for (int i = 0; i < 16; ++i) {
        float best = 1e30;
        [unroll] for (int k = 0; k < 4; ++k) best = min(best, length(q[i] - palette[k]));
        total += best;
    }
    return total;
}

// Indices by error diffusion inside the block, rows from the top, pixels
// from the left: each pixel takes the entry nearest to its colour plus its
// coded neighbours' errors (7/16 left, 3/16 above right, 5/16 above, 1/16
// above left). Returns the sum of the squared errors.
float DiffuseIndices(float3 q[16], float3 palette[4], uint entries, out uint indices)
{
    float3 e[16];
    float total = 0;
    indices = 0;
    [unroll] for (int y = 0; y < 4; ++y) {
        [unroll] for (int x = 0; x < 4; ++x) {
            const int i = y * 4 + x;
            float3 diffused = float3(0, 0, 0);
            if (x > 0) diffused += 7.0 * e[i - 1];
            if (y > 0 && x < 3) diffused += 3.0 * e[i - 3];
            if (y > 0) diffused += 5.0 * e[i - 4];
            if (y > 0 && x > 0) diffused += e[i - 5];
            const float3 target = q[i] + diffused / 16.0;
            uint chosen = 0;
            float best = 1e30;
            [unroll] for (uint k = 0; k < 4; ++k) {
                const float3 d = target - palette[k];
                const float distance = dot(d, d);
                if (k < entries && distance <= best) {
                    best = distance;
                    chosen = k;
                }
            }
            e[i] = q[i] - palette[chosen];
            total += dot(e[i], e[i]);
            indices |= chosen << (2 * i);
        }
    }
    return total;
}

// Codes the 16 pixels of the block at (4 bx, 4 by) of the copy: the words
// (colour 0 | colour 1 << 16, indices). BC1 may take three-colour mode, which
// BC3's colour half cannot.
uint2 CompressColourBlock(uint2 block, bool allowThreeColour)
{
    float3 q[16];
    float3 dq[16];
    bool transparent = false;
    [unroll] for (int i = 0; i < 16; ++i) {
        const uint2 p = block * 4 + uint2(i & 3, i >> 2);
        const float4 c = InputTexture.Load(int3(p, 0));
        const float dither = OrderedDither(p.x & 15, p.y & 15) / 256.0;
        q[i] = round(saturate(c.rgb) * k565 + dither - 0.5);
        dq[i] = q[i] / k565;
        transparent = transparent || c.a < DXT1AlphaThreshold;
    }

    // Candidate A: the bounding box.
    float3 lo = dq[0], hi = dq[0];
    [unroll] for (int i = 1; i < 16; ++i) {
        lo = min(lo, dq[i]);
        hi = max(hi, dq[i]);
    }
    const float3 boxHi = floor(hi * k565 + 0.5), boxLo = floor(lo * k565 + 0.5);

    // Candidate B: the two pixels furthest apart along the principal axis.
    float3 mean = float3(0, 0, 0);
    [unroll] for (int i = 0; i < 16; ++i) mean += dq[i];
    mean /= 16.0;
    float3x3 covariance = float3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    [unroll] for (int i = 0; i < 16; ++i) {
        const float3 d = dq[i] - mean;
        covariance += float3x3(d.x * d, d.y * d, d.z * d);
    }
    float3 axis = hi - lo;
    [unroll] for (int n = 0; n < 3; ++n) axis = mul(covariance, axis);
    if (length(axis) < 0.01) axis = float3(0.299, 0.587, 0.114);
    int largest = 0, smallest = 0;
    float most = dot(dq[0], axis), least = most;
    [unroll] for (int i = 1; i < 16; ++i) {
        const float projection = dot(dq[i], axis);
        if (projection > most) {
            most = projection;
            largest = i;
        }
        if (projection < least) {
            least = projection;
            smallest = i;
        }
    }
    float3 axisHi = q[largest], axisLo = q[smallest];
    if (Pack565(axisHi) < Pack565(axisLo)) {
        const float3 t = axisHi;
        axisHi = axisLo;
        axisLo = t;
    }

    const bool useBox = PaletteError(q, boxHi, boxLo) < PaletteError(q, axisHi, axisLo);
    const uint a = Pack565(useBox ? boxHi : axisHi), b = Pack565(useBox ? boxLo : axisLo);
    const uint larger = max(a, b), smaller = min(a, b);
    const float3 e0 = Unpack565(larger), e1 = Unpack565(smaller);

    float3 four[4] = {e0, e1, 0.666666 * e0 + 0.33333 * e1, 0.333333 * e0 + 0.666666 * e1};
    uint fourIndices;
    const float fourError = DiffuseIndices(q, four, 4, fourIndices);
    if (!allowThreeColour) return uint2(larger | (smaller << 16), fourIndices);

    float3 three[4] = {e1, e0, 0.5 * (e0 + e1), float3(0, 0, 0)};
    uint threeIndices;
    const float threeError = DiffuseIndices(q, three, 3, threeIndices);
    if (!transparent && larger != smaller && fourError < threeError) return uint2(larger | (smaller << 16), fourIndices);
    return uint2(smaller | (larger << 16), threeIndices);
}

// ---- single-channel blocks (BC4, BC3's alpha half)

// The 8-byte block of the 16 values (0 to 1): endpoints and 3-bit indices.
uint2 CompressChannelBlock(float values[16])
{
    float hi = saturate(values[0]), lo = hi;
    [unroll] for (int i = 1; i < 16; ++i) {
        hi = max(hi, saturate(values[i]));
        lo = min(lo, saturate(values[i]));
    }
    const float a0 = floor(hi * 255.0 + 0.5), a1 = floor(lo * 255.0 + 0.5);
    const float palette[8] = {a0, a1, (6 * a0 + a1) / 7, (5 * a0 + 2 * a1) / 7, (4 * a0 + 3 * a1) / 7,
                              (3 * a0 + 4 * a1) / 7, (2 * a0 + 5 * a1) / 7, (a0 + 6 * a1) / 7};
    // The ends written are the truncated extremes. A flat block is written
    // as (255, 254) or (value + 1, value), its pixels pointing at the end
    // that is the value, so that it decodes exactly.
    uint top = uint(hi * 255.0), bottom = uint(lo * 255.0);
    const bool flat = top == bottom;
    const uint flatIndex = top == 255 ? 0 : 1;
    if (flat) {
        if (top == 255) bottom = 254;
        else top = bottom + 1;
    }
    uint2 bits = uint2(top | (bottom << 8), 0);
    [unroll] for (int i = 0; i < 16; ++i) {
        const float v = saturate(values[i]) * 255.0;
        uint first = 0, second = 4;
        float firstDistance = abs(v - palette[0]), secondDistance = abs(v - palette[4]);
        [unroll] for (uint k = 1; k < 4; ++k) {
            if (abs(v - palette[k]) < firstDistance) {
                firstDistance = abs(v - palette[k]);
                first = k;
            }
            if (abs(v - palette[k + 4]) < secondDistance) {
                secondDistance = abs(v - palette[k + 4]);
                second = k + 4;
            }
        }
        const uint index = flat ? flatIndex : secondDistance <= firstDistance ? second : first;
        // 3-bit indices from bit 16 of the block on.
        const uint at = 16 + 3 * i;
        if (at < 32) bits.x |= index << at;
        if (at >= 32) bits.y |= index << (at - 32);
        else if (at + 3 > 32) bits.y |= index >> (32 - at);
    }
    return bits;
}

bool BlockOutside(uint2 block, uint width, uint height)
{
    return block.x >= width || block.y >= height;
}

[numthreads(8, 8, 1)]
void DXT1CompressCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    RWOutputTexture.GetDimensions(width, height);
    if (BlockOutside(id.xy, width, height)) return;
    RWOutputTexture[id.xy] = CompressColourBlock(id.xy, true);
}

[numthreads(8, 8, 1)]
void DXT5CompressCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    RWOutputDXT5Texture.GetDimensions(width, height);
    if (BlockOutside(id.xy, width, height)) return;
    float alpha[16];
    [unroll] for (int i = 0; i < 16; ++i) alpha[i] = InputTexture.Load(int3(id.xy * 4 + uint2(i & 3, i >> 2), 0)).a;
    RWOutputDXT5Texture[id.xy] = uint4(CompressChannelBlock(alpha), CompressColourBlock(id.xy, false));
}

[numthreads(8, 8, 1)]
void BC4CompressCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    RWOutputTexture.GetDimensions(width, height);
    if (BlockOutside(id.xy, width, height)) return;
    float red[16];
    [unroll] for (int i = 0; i < 16; ++i) red[i] = InputTexture.Load(int3(id.xy * 4 + uint2(i & 3, i >> 2), 0)).r;
    RWOutputTexture[id.xy] = CompressChannelBlock(red);
}

#define COPY_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

technique11 CopyToOutput { COPY_PASS(CopyToOutputPS) }
technique11 CopySources { COPY_PASS(CopySourcesPS) }
technique11 CopySourcesHapQ { COPY_PASS(CopySourcesHapQPS) }
technique11 DXT1Compress { pass p0 { SetComputeShader(CompileShader(cs_5_0, DXT1CompressCS())); } }
technique11 DXT5Compress { pass p0 { SetComputeShader(CompileShader(cs_5_0, DXT5CompressCS())); } }
technique11 BC4Compress { pass p0 { SetComputeShader(CompileShader(cs_5_0, BC4CompressCS())); } }
