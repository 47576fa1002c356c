// The blob tracker's effect: bright regions found through a five-level box
// pyramid, gathered into a list and merged, matched both ways against the
// previous frame's tracked blobs, updated (tracks coast through short
// dropouts and end when their confidence runs out), drawn as rectangles and
// published as point locations. Boxes are (x0, y0, x1, y1) in texture
// coordinates of the input, y down; an empty box has x0 > x1.
//
// Lists are structured buffers with a hidden counter; the number of valid
// records of a list is word 0 of its count buffer.

#define BLOB_NONE 0xFFFFFFFFu
#define BLOB_NO_SCORE 1000000.0
#define BLOB_MAX_CONFIDENCE 5u
#define BLOB_MAX_LOCATIONS 1024u

struct BlobRecord {
    float4 box;
    float4 motion; // vx, vy, pvx, pvy
    float2 state;
    uint confidence;
    uint identity;
};

struct BlobMatch {
    uint4 candidates;
    float4 scores;
};

float4 BlobColour : BLOBCOLOUR;
float Threshold : THRESHOLD;
float WeightThreshold : WEIGHTTHRESHOLD;
float MaxRadius : MAXRADIUS;

Texture2D InputTexture : INPUTTEXTURE;
Texture2D BlobPositionTexture : BLOBPOSITIONTEXTURE;
Texture2D<uint> BlobIndexTexture : BLOBINDEXTEXTURE;
RWTexture2D<float4> RWBlobPositionTexture : RWBLOBPOSITIONTEXTURE;
RWTexture2D<uint> RWBlobIndexTexture : RWBLOBINDEXTEXTURE;

StructuredBuffer<BlobRecord> BlobBuffer : BLOBBUFFER;
StructuredBuffer<BlobRecord> PrevBlobBuffer : PREVBLOBBUFFER;
StructuredBuffer<BlobMatch> BlobMatchBuffer : BLOBMATCHBUFFER;
StructuredBuffer<BlobMatch> PrevBlobMatchBuffer : PREVBLOBMATCHBUFFER;
StructuredBuffer<uint> BlobsMatchedBuffer : BLOBSMATCHEDBUFFER;
RWStructuredBuffer<BlobRecord> RWBlobBuffer : RWBLOBBUFFER;
RWStructuredBuffer<BlobMatch> RWBlobMatchBuffer : RWBLOBMATCHBUFFER;
RWStructuredBuffer<uint> RWBlobsMatchedBuffer : RWBLOBSMATCHEDBUFFER;
RWStructuredBuffer<uint> RWPrevBlobsMatchedBuffer : RWPREVBLOBSMATCHEDBUFFER;
RWStructuredBuffer<uint> RWBlobIndexCounterBuffer : RWBLOBINDEXCOUNTERBUFFER;
RWStructuredBuffer<float4> RWFeatureLocationBuffer : RWFEATURELOCATIONBUFFER;
StructuredBuffer<uint> BlobCountBuffer : BLOBCOUNTBUFFER;
StructuredBuffer<uint> PrevBlobCountBuffer : PREVBLOBCOUNTBUFFER;
RWStructuredBuffer<uint> RWBlobDispatchBuffer : RWBLOBDISPATCHBUFFER;

BlendState BlobAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState BlobNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState BlobNoCull { CullMode = NONE; };

static const float4 kBlobEmptyBox = float4(100000.0, 1000000.0, -100000.0, -1000000.0);

uint2 BlobTextureSize(Texture2D t)
{
    uint width, height;
    t.GetDimensions(width, height);
    return uint2(width, height);
}

uint2 BlobIndexSize()
{
    uint width, height;
    BlobIndexTexture.GetDimensions(width, height);
    return uint2(width, height);
}

uint2 BlobOutputSize()
{
    uint width, height;
    RWBlobPositionTexture.GetDimensions(width, height);
    return uint2(width, height);
}

uint BlobListCapacity()
{
    uint count, stride;
    BlobBuffer.GetDimensions(count, stride);
    return count;
}

float2 BlobCentre(float4 box) { return (box.xy + box.zw) * 0.5; }
float2 BlobSize(float4 box) { return box.zw - box.xy; }
bool BlobValid(float4 box) { return box.x < box.z; }
bool BlobsOverlap(float4 a, float4 b) { return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w; }
float4 BlobUnion(float4 a, float4 b) { return float4(min(a.xy, b.xy), max(a.zw, b.zw)); }

BlobRecord BlobMake(float4 box, float4 motion, float2 state, uint confidence, uint identity)
{
    BlobRecord r;
    r.box = box;
    r.motion = motion;
    r.state = state;
    r.confidence = confidence;
    r.identity = identity;
    return r;
}

// ---- detection

[numthreads(8, 8, 1)]
void DownsamplePass0CS(uint3 id : SV_DispatchThreadID)
{
    const uint2 size = BlobOutputSize();
    if (id.x >= size.x || id.y >= size.y) return;
    const uint2 inputSize = BlobTextureSize(InputTexture);
    const float2 texel = 1.0 / float2(inputSize);
    float weight = 0.0;
    float2 mean = float2(0, 0);
    [unroll] for (uint i = 0; i < 4; ++i) {
        const uint2 p = id.xy * 2 + uint2(i & 1, i >> 1);
        if (p.x >= inputSize.x || p.y >= inputSize.y) continue;
        const float3 c = InputTexture.Load(int3(p, 0)).rgb;
        const float w = saturate((c.r + c.g + c.b) * 0.3333 - Threshold);
        weight += w;
        mean += w * (float2(p) + 0.5) * texel;
    }
    if (weight > 0.0) {
        mean /= weight;
        RWBlobPositionTexture[id.xy] = float4(mean - texel, mean + texel);
    } else {
        RWBlobPositionTexture[id.xy] = kBlobEmptyBox;
    }
}

[numthreads(8, 8, 1)]
void DownsamplePassCS(uint3 id : SV_DispatchThreadID)
{
    const uint2 size = BlobOutputSize();
    if (id.x >= size.x || id.y >= size.y) return;
    const uint2 inputSize = BlobTextureSize(BlobPositionTexture);
    float4 box = kBlobEmptyBox;
    [unroll] for (uint i = 0; i < 4; ++i) {
        const uint2 p = id.xy * 2 + uint2(i & 1, i >> 1);
        if (p.x < inputSize.x && p.y < inputSize.y) box = BlobUnion(box, BlobPositionTexture.Load(int3(p, 0)));
    }
    RWBlobPositionTexture[id.xy] = box;
}

[numthreads(8, 8, 1)]
void GatherBlobsCS(uint3 id : SV_DispatchThreadID)
{
    const uint2 size = BlobTextureSize(BlobPositionTexture);
    if (id.x >= size.x || id.y >= size.y) return;
    const float4 box = BlobPositionTexture.Load(int3(id.xy, 0));
    if (!BlobValid(box)) {
        RWBlobIndexTexture[id.xy] = BLOB_NONE;
        return;
    }
    const uint index = RWBlobBuffer.IncrementCounter();
    RWBlobBuffer[index] = BlobMake(box + float4(-0.005, -0.005, 0.005, 0.005), float4(0, 0, 0, 0), float2(0, 0), 0, 0);
    RWBlobIndexTexture[id.xy] = index;
}

// One blob per thread: merged with the overlapping blobs indexed near its
// centre; a blob overlapping a lower-numbered one is dropped.
[numthreads(64, 1, 1)]
void CombineBlobsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x, count = BlobCountBuffer[0];
    if (i >= count) return;
    BlobRecord blob = BlobBuffer[i];
    const uint2 size = BlobIndexSize();
    const int2 c = int2(BlobCentre(blob.box) * float2(size));
    [loop] for (int dy = -3; dy <= 3; ++dy) {
        [loop] for (int dx = -3; dx <= 3; ++dx) {
            const int2 t = clamp(c + int2(dx, dy), int2(0, 0), int2(size) - 1);
            const uint j = BlobIndexTexture.Load(int3(t, 0));
            if (j == BLOB_NONE || j == i || j >= count) continue;
            const float4 other = BlobBuffer[j].box;
            if (!BlobsOverlap(blob.box, other)) continue;
            if (j < i) return;
            blob.box = BlobUnion(blob.box, other);
        }
    }
    const uint index = RWBlobBuffer.IncrementCounter();
    RWBlobBuffer[index] = blob;
    RWBlobIndexTexture[clamp(c, int2(0, 0), int2(size) - 1)] = index;
}

// The dispatch arguments of one thread per listed blob, 64 to a group.
[numthreads(1, 1, 1)]
void GenerateBlobDispatchCS(uint3 id : SV_DispatchThreadID)
{
    RWBlobDispatchBuffer[0] = (BlobCountBuffer[0] + 63u) / 64u;
    RWBlobDispatchBuffer[1] = 1u;
    RWBlobDispatchBuffer[2] = 1u;
    RWBlobDispatchBuffer[3] = 0u;
}

// ---- matching

// The four previous blobs closest to blob i (10 x centre distance plus size
// difference), best first.
[numthreads(64, 1, 1)]
void EvaluateBlobMatchesCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlobCountBuffer[0]) return;
    const float4 box = BlobBuffer[i].box;
    BlobMatch match;
    match.candidates = uint4(BLOB_NONE, BLOB_NONE, BLOB_NONE, BLOB_NONE);
    match.scores = float4(BLOB_NO_SCORE, BLOB_NO_SCORE, BLOB_NO_SCORE, BLOB_NO_SCORE);
    const uint others = PrevBlobCountBuffer[0];
    [loop] for (uint j = 0; j < others; ++j) {
        const float4 other = PrevBlobBuffer[j].box;
        float score = 10.0 * length(BlobCentre(other) - BlobCentre(box)) + length(BlobSize(other) - BlobSize(box));
        uint candidate = j;
        [unroll] for (uint k = 0; k < 4; ++k) {
            if (score < match.scores[k]) {
                const float s = match.scores[k];
                const uint c = match.candidates[k];
                match.scores[k] = score;
                match.candidates[k] = candidate;
                score = s;
                candidate = c;
            }
        }
    }
    RWBlobMatchBuffer[i] = match;
}

void BlobTake(uint i, uint j)
{
    BlobRecord taken = RWBlobBuffer[i];
    taken.box = BlobBuffer[j].box;
    RWBlobBuffer[i] = taken;
}

// Mutual best matches.
[numthreads(64, 1, 1)]
void MatchBlobsPass0CS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PrevBlobCountBuffer[0]) return;
    const uint j = PrevBlobMatchBuffer[i].candidates.x;
    if (j >= BlobCountBuffer[0] || BlobMatchBuffer[j].candidates.x != i) return;
    BlobTake(i, j);
    uint before;
    InterlockedAdd(RWBlobsMatchedBuffer[j], 1u, before);
    RWPrevBlobsMatchedBuffer[i] = 1u;
}

// Unmatched previous blobs take their first free candidate scoring below
// the weight threshold.
[numthreads(64, 1, 1)]
void MatchBlobsPass1CS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PrevBlobCountBuffer[0] || RWPrevBlobsMatchedBuffer[i] != 0u) return;
    const BlobMatch match = PrevBlobMatchBuffer[i];
    [unroll] for (uint k = 0; k < 4; ++k) {
        const uint j = match.candidates[k];
        if (j >= BlobCountBuffer[0] || !(match.scores[k] < WeightThreshold)) continue;
        uint before;
        InterlockedAdd(RWBlobsMatchedBuffer[j], 1u, before);
        if (before == 0u) {
            BlobTake(i, j);
            RWPrevBlobsMatchedBuffer[i] = 1u;
            return;
        }
    }
}

// The previous tracks carried on: matched ones take their match's box,
// unmatched ones coast and lose confidence; a track ends at confidence 0.
[numthreads(64, 1, 1)]
void UpdateOldPointsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlobCountBuffer[0]) return;
    const BlobRecord old = PrevBlobBuffer[i];
    const bool matched = BlobsMatchedBuffer[i] != 0u;
    const float4 motion = old.motion;
    BlobRecord next = old;
    if (matched) {
        next.state = motion.zw;
        next.confidence = min(old.confidence + 1u, BLOB_MAX_CONFIDENCE);
        next.box = BlobBuffer[i].box;
        next.motion = float4(BlobCentre(next.box) - BlobCentre(old.box), motion.xy);
    } else if (old.confidence > 0u) {
        next.state = motion.zw;
        next.confidence = old.confidence - 1u;
        const float2 shift = 0.835 * motion.xy + 0.1 * motion.zw;
        next.box = old.box + float4(shift, shift);
        next.motion = float4(0.9 * motion.xy, motion.xy);
    } else {
        next.confidence = 0u;
    }
    if (next.confidence == 0u) return;
    const uint index = RWBlobBuffer.IncrementCounter();
    RWBlobBuffer[index] = next;
}

[numthreads(64, 1, 1)]
void AddNewPointsCS(uint3 id : SV_DispatchThreadID)
{
    const uint j = id.x;
    if (j >= BlobCountBuffer[0] || BlobsMatchedBuffer[j] != 0u) return;
    BlobRecord blob = BlobBuffer[j];
    uint identity;
    InterlockedAdd(RWBlobIndexCounterBuffer[0], 1u, identity);
    blob.confidence = 1u;
    blob.identity = identity;
    const uint index = RWBlobBuffer.IncrementCounter();
    RWBlobBuffer[index] = blob;
}

// ---- publishing

[numthreads(64, 1, 1)]
void UpdateLocationBufferCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlobCountBuffer[0] || i >= BlobListCapacity()) return;
    const float4 box = BlobBuffer[i].box;
    if (!(box.x < box.z && box.y < box.w)) return;
    const uint index = RWFeatureLocationBuffer.IncrementCounter();
    if (index >= BLOB_MAX_LOCATIONS) return;
    RWFeatureLocationBuffer[index] = float4(box.x + box.z - 1.0, 1.0 - (box.y + box.w), 0, 1);
}

// ---- drawing: each tracked blob's rectangle in its identity's colour,
// more opaque with confidence; overlapping rectangles add up.

float BlobHash(uint x)
{
    x = (x << 13) ^ x;
    return float((x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) / 2147483648.0;
}

struct BlobVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

BlobVertex BlobFullScreenVS(uint id : SV_VertexID)
{
    BlobVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

float4 VisualiseBlobsPS(BlobVertex v) : SV_Target
{
    float4 colour = float4(0, 0, 0, 0);
    const uint count = min(BlobCountBuffer[0], BlobListCapacity());
    [loop] for (uint i = 0; i < count; ++i) {
        const BlobRecord blob = BlobBuffer[i];
        const float4 box = blob.box;
        if (v.uv.x < box.x || v.uv.x > box.z || v.uv.y < box.y || v.uv.y > box.w) continue;
        const uint n = blob.identity;
        colour += float4(0.2 + 0.8 * BlobHash(n), 0.2 + 0.8 * BlobHash(13u * n + 117u),
                         saturate(0.2 + 0.8 * (1239.0 + BlobHash(23u * n))), 0.2 + 0.16 * float(blob.confidence));
    }
    return colour;
}

#define BLOB_COMPUTE_PASS(cs) pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); }

technique11 DownsamplePass0 { BLOB_COMPUTE_PASS(DownsamplePass0CS) }
technique11 DownsamplePass { BLOB_COMPUTE_PASS(DownsamplePassCS) }
technique11 GatherBlobs { BLOB_COMPUTE_PASS(GatherBlobsCS) }
technique11 CombineBlobs { BLOB_COMPUTE_PASS(CombineBlobsCS) }
technique11 GenerateBlobDispatch { BLOB_COMPUTE_PASS(GenerateBlobDispatchCS) }
technique11 EvaluateBlobMatches { BLOB_COMPUTE_PASS(EvaluateBlobMatchesCS) }
technique11 MatchBlobsPass0 { BLOB_COMPUTE_PASS(MatchBlobsPass0CS) }
technique11 MatchBlobsPass1 { BLOB_COMPUTE_PASS(MatchBlobsPass1CS) }
technique11 UpdateOldPoints { BLOB_COMPUTE_PASS(UpdateOldPointsCS) }
technique11 AddNewPoints { BLOB_COMPUTE_PASS(AddNewPointsCS) }
technique11 UpdateLocationBuffer { BLOB_COMPUTE_PASS(UpdateLocationBufferCS) }
technique11 VisualiseBlobs {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, BlobFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseBlobsPS()));
        SetBlendState(BlobAdditive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(BlobNoDepth, 0);
        SetRasterizerState(BlobNoCull);
    }
}
