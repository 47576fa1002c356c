// The segment-matching effect of the vision operations: MatchSegments pairs
// each of this frame's segments with the previous frame's segment seen
// most often (in a quarter-size index image) inside its box grown by 8
// pixels.

#include "VisionProcessingCommon.fxh"
#define VISION_SEGMENTATION_DECLARATIONS_ONLY
#include "VisionProcessingSegmentation.fxh"

#define MATCH_CANDIDATES 4

[numthreads(64, 1, 1)]
void MatchSegmentsCS(uint3 id : SV_DispatchThreadID)
{
    const uint s = id.x;
    if (s >= min(SourceCountBuffer[0], SEGMENT_MAX)) return;
    const int2 size = SegmentIndexSize(SegmentationIndexTexture);
    const int2 quarter = SegmentIndexSize(PreviousSegmentationIndexTexture);
    const uint4 box = SegmentationBoundsBuffer[s];
    const int2 low = max(int2(int(SEGMENT_NONE - box.x), int(SEGMENT_NONE - box.y)) - 8, int2(0, 0)) >> 2;
    const int2 high = min(size - 1, int2(int(box.z), int(box.w)) + 8) >> 2;
    uint labels[MATCH_CANDIDATES];
    uint counts[MATCH_CANDIDATES];
    uint seen = 0;
    [unroll] for (uint c = 0; c < MATCH_CANDIDATES; ++c) {
        labels[c] = SEGMENT_NONE;
        counts[c] = 0;
    }
    [loop] for (int y = low.y; y <= high.y && y < quarter.y; ++y) {
        [loop] for (int x = low.x; x <= high.x && x < quarter.x; ++x) {
            const uint label = PreviousSegmentationIndexTexture.Load(int3(x, y, 0));
            if (label == SEGMENT_NONE) continue;
            bool found = false;
            [unroll] for (uint c = 0; c < MATCH_CANDIDATES; ++c) {
                if (c < seen && labels[c] == label) {
                    ++counts[c];
                    found = true;
                }
            }
            if (!found && seen < MATCH_CANDIDATES) {
                [unroll] for (uint c = 0; c < MATCH_CANDIDATES; ++c) {
                    if (c == seen) {
                        labels[c] = label;
                        counts[c] = 1;
                    }
                }
                ++seen;
            }
        }
    }
    uint best = SEGMENT_NONE, bestCount = 0;
    [unroll] for (uint c = 0; c < MATCH_CANDIDATES; ++c) {
        if (counts[c] > bestCount) {
            bestCount = counts[c];
            best = labels[c];
        }
    }
    RWSegmentToPreviousMapBuffer[s] = best;
}

technique11 MatchSegments { VISION_COMPUTE_PASS(MatchSegmentsCS) }
