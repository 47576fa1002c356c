#pragma once
// The edge, fill and lighting filter node types of the video family, all
// but "Flood Fill" declared beside their run-time classes (VideoTypeOf).
// Float properties drive the run-time node's envelopes; mode, width, blur
// level count and area are copied when the properties apply.

#include "fwd/video/VideoEdgeFilterNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdVideoEdgeDetectNode = DeclaredNodeType<Fwd::VideoEdgeDetectNodeType, VideoTypeOf>;

using FwdVideoCalculateEdgeDensityNode = DeclaredNodeType<Fwd::VideoCalculateEdgeDensityNodeType, VideoTypeOf>;

using FwdVideoExtractDetailNode = DeclaredNodeType<Fwd::VideoExtractDetailNodeType, VideoTypeOf>;

struct VideoFloodFillArea {
    int32_t m_area = 30;
};

// A class: its apply step clamps "Area" into the run-time node's range.
class FwdVideoFloodFillNode : public VideoTypeOf<FwdVideoFloodFillNode, Fwd::VideoFloodFillNode, VideoFloodFillArea> {
public:
    using N = Fwd::VideoFloodFillNode;
    using Row = FXBase::PropertyRow<N, VideoFloodFillArea>;
    static constexpr const char* kClassId = "FB1FCB1A-0CA8-4a6c-8253-6B2435DE92AA";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoFloodFillNodeParameters, &N::m_edgeThreshold),
            // Clamped by the apply step.
            Row{"Attributes", "Area", "30"}.Keeps(&VideoFloodFillArea::m_area),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Area" as the run-time node takes it: 0 to 200.
    static int32_t ClampArea(int32_t area);
};

using FwdVideoRaycastFillNode = DeclaredNodeType<Fwd::VideoRaycastFillNodeType, VideoTypeOf>;

using FwdVideoRaycastLightingNode = DeclaredNodeType<Fwd::VideoRaymarchLightingNodeType, VideoTypeOf>;

using FwdVideoGenerateNormalMapNode = DeclaredNodeType<Fwd::VideoGenerateNormalMapNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
