// Segmentation of a foreground mask into numbered segments, and what is
// derived from them: the segments' boxes standing on the ground plane as
// static bodies and a per-pixel ground depth. Segment indices are R32_UINT
// targets holding 0xFFFFFFFF where there is no segment.
//
// The label space holds SEGMENT_LABELS labels; pixels that find it full
// stay unlabelled and raise status word 1. At most SEGMENT_MAX segments are
// kept (the map and body buffers hold that many); later ones are dropped
// and raise status word 2. The status words are words 1 and 2 of the
// result's count buffer (word 0 is the segment count).

#ifndef VISION_PROCESSING_SEGMENTATION_FXH
#define VISION_PROCESSING_SEGMENTATION_FXH

#define SEGMENT_NONE 0xFFFFFFFFu
#define SEGMENT_LABELS 131072u
#define SEGMENT_MAX 1024u

// A static body record, 48 bytes: position, half size and previous
// position (three floats each), the segment, the matched previous segment
// and one unused word. Stored as three float4 so that the layout is the
// same in every shading language.
struct SegmentBodyRecord {
    float4 words0; // position xyz, half size x
    float4 words1; // half size yz, previous position xy
    float4 words2; // previous position z, segment, previous segment, unused
};

struct SegmentBody {
    float3 position;
    float3 halfSize;
    float3 previousPosition;
    uint segment;
    uint previousSegment;
};

SegmentBody SegmentUnpackBody(SegmentBodyRecord r)
{
    SegmentBody b;
    b.position = r.words0.xyz;
    b.halfSize = float3(r.words0.w, r.words1.xy);
    b.previousPosition = float3(r.words1.zw, r.words2.x);
    b.segment = asuint(r.words2.y);
    b.previousSegment = asuint(r.words2.z);
    return b;
}

SegmentBodyRecord SegmentPackBody(SegmentBody b)
{
    SegmentBodyRecord r;
    r.words0 = float4(b.position, b.halfSize.x);
    r.words1 = float4(b.halfSize.yz, b.previousPosition.xy);
    r.words2 = float4(b.previousPosition.z, asfloat(b.segment), asfloat(b.previousSegment), 0);
    return r;
}

RWStructuredBuffer<uint> RWSegmentationIndexBuffer : RWSEGMENTATIONINDEXBUFFER;
StructuredBuffer<uint> SegmentationIndexBuffer : SEGMENTATIONINDEXBUFFER;
RWStructuredBuffer<uint> RWSegmentationMaskBuffer : RWSEGMENTATIONMASKBUFFER;
RWStructuredBuffer<uint4> RWSegmentationBoundsBuffer : RWSEGMENTATIONBOUNDSBUFFER;
StructuredBuffer<uint4> SegmentationBoundsBuffer : SEGMENTATIONBOUNDSBUFFER;
StructuredBuffer<uint4> PreviousSegmentationBoundsBuffer : PREVIOUSSEGMENTATIONBOUNDSBUFFER;
RWStructuredBuffer<uint> RWSegmentCountBuffer : RWSEGMENTCOUNTBUFFER;
RWStructuredBuffer<uint> RWSegmentationStatusBuffer : RWSEGMENTATIONSTATUSBUFFER;
StructuredBuffer<uint> SourceCountBuffer : SOURCECOUNTBUFFER;
RWStructuredBuffer<uint> RWSegmentRemapIndexBuffer : RWSEGMENTREMAPINDEXBUFFER;
StructuredBuffer<uint> SegmentRemapIndexBuffer : SEGMENTREMAPINDEXBUFFER;
RWStructuredBuffer<uint> RWSegmentToPreviousMapBuffer : RWSEGMENTTOPREVIOUSMAPBUFFER;
StructuredBuffer<uint> SegmentToPreviousMapBuffer : SEGMENTTOPREVIOUSMAPBUFFER;
RWStructuredBuffer<uint> RWDispatchIndirectBuffer : RWDISPATCHINDIRECTBUFFER;
StructuredBuffer<SegmentBodyRecord> StaticRigidBodyBuffer : STATICRIGIDBODYBUFFER;
RWStructuredBuffer<SegmentBodyRecord> RWStaticRigidBodyBuffer : RWSTATICRIGIDBODYBUFFER;

int2 SegmentIndexSize(Texture2D<uint> t)
{
    uint width, height;
    t.GetDimensions(width, height);
    return int2(width, height);
}

bool SegmentForeground(int2 p) { return InputTexture.Load(int3(p, 0)).r >= 0.5; }

// A fresh label holding itself, or none (status raised) when the label
// space is full.
uint SegmentNewLabel()
{
    const uint label = RWSegmentationIndexBuffer.IncrementCounter();
    if (label >= SEGMENT_LABELS) {
        uint previous;
        InterlockedMax(RWSegmentationStatusBuffer[1], 1u, previous);
        return SEGMENT_NONE;
    }
    RWSegmentationIndexBuffer[label] = label;
    return label;
}

uint GenerateSegments0PS(PassVertex v) : SV_Target
{
    // Not a conditional expression: both of its sides would run.
    if (!SegmentForeground(int2(v.position.xy))) return SEGMENT_NONE;
    return SegmentNewLabel();
}

uint GenerateSegmentsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = SegmentIndexSize(SegmentationIndexTexture);
    if (!SegmentForeground(p)) return SEGMENT_NONE;
    if (p.x < 10 || p.y < 10 || p.x > size.x - 12 || p.y > size.y - 12) return SEGMENT_NONE;
    uint m = SEGMENT_NONE;
    [unroll] for (int dy = -1; dy <= 1; ++dy) {
        [unroll] for (int dx = -1; dx <= 1; ++dx) {
            const int2 q = p + int2(dx, dy);
            if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) continue;
            const uint k = SegmentationIndexTexture.Load(int3(q, 0));
            if (k < SEGMENT_LABELS) m = min(m, RWSegmentationIndexBuffer[k]);
        }
    }
    if (m == SEGMENT_NONE) return SegmentNewLabel();
    const uint own = SegmentationIndexTexture.Load(int3(p, 0));
    if (own < SEGMENT_LABELS) {
        uint previous;
        InterlockedMin(RWSegmentationIndexBuffer[own], m, previous);
    }
    return m;
}

uint GetActiveSegmentsPS(PassVertex v) : SV_Target
{
    const uint label = SegmentationIndexTexture.Load(int3(int2(v.position.xy), 0));
    if (label >= SEGMENT_LABELS) return SEGMENT_NONE;
    const uint root = SegmentationIndexBuffer[label];
    if (root >= SEGMENT_LABELS) return SEGMENT_NONE;
    uint previous;
    InterlockedAdd(RWSegmentationMaskBuffer[root], 1u, previous);
    return root;
}

[numthreads(64, 1, 1)]
void DetermineActiveSegmentsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= SEGMENT_LABELS || RWSegmentationMaskBuffer[i] == 0u) return;
    uint dense;
    InterlockedAdd(RWSegmentCountBuffer[0], 1u, dense);
    RWSegmentationIndexBuffer[i] = dense;
}

uint FinaliseSegmentationDataPS(PassVertex v) : SV_Target
{
    const uint2 p = uint2(v.position.xy);
    const uint root = SegmentationIndexTexture.Load(int3(p, 0));
    if (root >= SEGMENT_LABELS) return SEGMENT_NONE;
    const uint c = RWSegmentationIndexBuffer[root];
    if (c >= SEGMENT_LABELS) return SEGMENT_NONE;
    uint previous;
    InterlockedMax(RWSegmentationBoundsBuffer[c].x, SEGMENT_NONE - p.x, previous);
    InterlockedMax(RWSegmentationBoundsBuffer[c].y, SEGMENT_NONE - p.y, previous);
    InterlockedMax(RWSegmentationBoundsBuffer[c].z, p.x, previous);
    InterlockedMax(RWSegmentationBoundsBuffer[c].w, p.y, previous);
    return c;
}

// Keeps the segments whose box spans more than 8 pixels each way, at most
// SEGMENT_MAX of them.
[numthreads(64, 1, 1)]
void CleanUpSegmentsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= SEGMENT_LABELS) return;
    const uint4 box = SegmentationBoundsBuffer[i];
    RWSegmentRemapIndexBuffer[i] = SEGMENT_NONE;
    if (box.z + box.x + 1u <= 8u || box.w + box.y + 1u <= 8u) return;
    uint n;
    InterlockedAdd(RWSegmentCountBuffer[0], 1u, n);
    if (n >= SEGMENT_MAX) {
        uint previous;
        InterlockedMax(RWSegmentCountBuffer[2], 1u, previous);
        return;
    }
    RWSegmentationBoundsBuffer[n] = box;
    RWSegmentRemapIndexBuffer[i] = n;
}

// The count of kept segments, bounded after CleanUpSegments.
[numthreads(1, 1, 1)]
void ClampSegmentCountCS(uint3 id : SV_DispatchThreadID)
{
    RWSegmentCountBuffer[0] = min(RWSegmentCountBuffer[0], SEGMENT_MAX);
}

uint CleanUpSegmentIndicesPS(PassVertex v) : SV_Target
{
    const uint c = SegmentationIndexTexture.Load(int3(int2(v.position.xy), 0));
    return c < SEGMENT_LABELS ? SegmentRemapIndexBuffer[c] : SEGMENT_NONE;
}

// The first of the 2 x 2 block's samples with the most equal samples.
uint DownsampleSegmentIndexBufferPS(PassVertex v) : SV_Target
{
    const int2 base = int2(v.position.xy) * 2;
    const int2 size = SegmentIndexSize(SegmentationIndexTexture);
    uint s[4];
    s[0] = SegmentationIndexTexture.Load(int3(min(base, size - 1), 0));
    s[1] = SegmentationIndexTexture.Load(int3(min(base + int2(1, 0), size - 1), 0));
    s[2] = SegmentationIndexTexture.Load(int3(min(base + int2(0, 1), size - 1), 0));
    s[3] = SegmentationIndexTexture.Load(int3(min(base + int2(1, 1), size - 1), 0));
    uint best = s[0];
    int bestScore = -1;
    [unroll] for (int i = 0; i < 4; ++i) {
        int score = 0;
        if (s[i] != SEGMENT_NONE) {
            [unroll] for (int j = 0; j < 4; ++j)
                if (j != i && s[j] == s[i]) ++score;
        }
        if (score > bestScore) {
            bestScore = score;
            best = s[i];
        }
    }
    return best;
}

// The dispatch arguments of one thread per kept segment, 64 to a group.
[numthreads(1, 1, 1)]
void GenerateDispatchIndirectBufferCS(uint3 id : SV_DispatchThreadID)
{
    const uint n = min(SourceCountBuffer[0], SEGMENT_MAX);
    RWDispatchIndirectBuffer[0] = (n + 63u) / 64u;
    RWDispatchIndirectBuffer[1] = 1u;
    RWDispatchIndirectBuffer[2] = 1u;
    RWDispatchIndirectBuffer[3] = 0u;
}

// The ground point (y = 0) seen through a pixel of a 1920 x 1080 frame.
float3 SegmentGroundPoint(float2 pixel)
{
    const float2 uv = pixel / float2(960.0, 540.0) - 1.0;
    const float3 viewDirection = normalize(float3(uv.x * InverseProjectionScale.x, -uv.y * InverseProjectionScale.y, 1));
    const float3 direction = mul(float4(viewDirection, 0), ViewInverse).xyz;
    const float along = abs(direction.y) > 1e-6 ? -EyePosition.y / direction.y : 0.0;
    return EyePosition + direction * along;
}

[numthreads(64, 1, 1)]
void GenerateGPUStaticBodiesFromSegmentsCS(uint3 id : SV_DispatchThreadID)
{
    const uint s = id.x;
    if (s >= min(SourceCountBuffer[0], SEGMENT_MAX)) return;
    const uint4 box = SegmentationBoundsBuffer[s];
    const float minX = float(SEGMENT_NONE - box.x), maxX = float(box.z), maxY = float(box.w);
    const float3 a = SegmentGroundPoint(float2(minX, maxY));
    const float3 b = SegmentGroundPoint(float2(maxX, maxY));
    SegmentBody record;
    record.position = float3((a.x + b.x) * 0.5, 0.3, (a.z + b.z) * 0.5);
    const float3 halfSize = float3(abs(b.x - a.x) * 0.5, 0.3, abs(b.z - a.z) * 0.5);
    const uint previous = SegmentToPreviousMapBuffer[s];
    if (previous < SEGMENT_MAX) {
        const SegmentBody before = SegmentUnpackBody(StaticRigidBodyBuffer[previous]);
        const float3 velocity =
                0.95 * (before.position - before.previousPosition) + 0.05 * (record.position - before.position);
        record.previousPosition = record.position - velocity;
        record.halfSize = before.halfSize + (halfSize - before.halfSize) * 0.1;
    } else {
        record.previousPosition = record.position;
        record.halfSize = halfSize * 0.1;
    }
    record.segment = s;
    record.previousSegment = previous;
    RWStaticRigidBodyBuffer[s] = SegmentPackBody(record);
}

float GenerateSegmentDepthBufferPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const uint c = SegmentationIndexTexture.Load(int3(p, 0));
    float2 pixel = float2(p);
    if (c < SEGMENT_MAX) {
        const uint4 box = SegmentationBoundsBuffer[c];
        pixel = float2(float(((SEGMENT_NONE - box.x) + box.z) >> 1), float(box.w));
    }
    const float3 ground = SegmentGroundPoint(pixel);
    return mul(float4(ground, 1), View).z;
}

// The matching effect takes the declarations alone.
#ifndef VISION_SEGMENTATION_DECLARATIONS_ONLY
technique11 GenerateSegments0 { VISION_PASS(GenerateSegments0PS, NoBlend) }
technique11 GenerateSegments { VISION_PASS(GenerateSegmentsPS, NoBlend) }
technique11 GetActiveSegments { VISION_PASS(GetActiveSegmentsPS, NoBlend) }
technique11 DetermineActiveSegments { VISION_COMPUTE_PASS(DetermineActiveSegmentsCS) }
technique11 FinaliseSegmentationData { VISION_PASS(FinaliseSegmentationDataPS, NoBlend) }
technique11 CleanUpSegments { VISION_COMPUTE_PASS(CleanUpSegmentsCS) }
technique11 ClampSegmentCount { VISION_COMPUTE_PASS(ClampSegmentCountCS) }
technique11 CleanUpSegmentIndices { VISION_PASS(CleanUpSegmentIndicesPS, NoBlend) }
technique11 DownsampleSegmentIndexBuffer { VISION_PASS(DownsampleSegmentIndexBufferPS, NoBlend) }
technique11 GenerateDispatchIndirectBuffer { VISION_COMPUTE_PASS(GenerateDispatchIndirectBufferCS) }
technique11 GenerateGPUStaticBodiesFromSegments { VISION_COMPUTE_PASS(GenerateGPUStaticBodiesFromSegmentsCS) }
technique11 GenerateSegmentDepthBuffer { VISION_PASS(GenerateSegmentDepthBufferPS, NoBlend) }
#endif

#endif
