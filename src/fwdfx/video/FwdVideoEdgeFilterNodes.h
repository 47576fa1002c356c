#pragma once
// The edge, fill and lighting filter node types of the video family,
// declared by their catalogue rows and rows (VideoTypeOf). Float properties
// drive the run-time node's envelopes; mode, width, blur level count and
// area are copied when the properties apply.

#include "fwd/video/VideoEdgeFilterNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdVideoEdgeDetectNode : public VideoTypeOf<FwdVideoEdgeDetectNode, Fwd::VideoEdgeDetectNode> {
public:
    using N = Fwd::VideoEdgeDetectNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "C2140676-4C11-4878-956B-E40E64CB82F4";
    static constexpr FXBase::PropertyChoice kModes[] = {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row::Of("Attributes", Fwd::kVideoEdgeDetectNodeParameters, &N::m_threshold),
            Row::Of("Attributes", Fwd::kVideoEdgeDetectNodeParameters, &N::m_scale).Default("10.0"),
            Row{"Attributes", "Width", "1"}.Copies(&N::m_width),
    };
};

class FwdVideoCalculateEdgeDensityNode
    : public VideoTypeOf<FwdVideoCalculateEdgeDensityNode, Fwd::VideoCalculateEdgeDensityNode> {
public:
    using N = Fwd::VideoCalculateEdgeDensityNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "29A07F14-08F9-454B-8CF3-B5E64AB5DAA9";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_threshold),
            Row::Of("Attributes", Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_scale).Default("10.0"),
            Row::Of("Attributes", Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_areaScale).Default("1.0"),
    };
};

class FwdVideoExtractDetailNode : public VideoTypeOf<FwdVideoExtractDetailNode, Fwd::VideoExtractDetailNode> {
public:
    using N = Fwd::VideoExtractDetailNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "BA9AF62D-E197-4EBB-A937-B1FD9D75DD41";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Detail Blur Level", "1"}.Copies(&N::m_blurLevels),
            Row::Of("Attributes", Fwd::kVideoExtractDetailNodeParameters, &N::m_differenceScale),
    };
};

struct VideoFloodFillArea {
    int32_t m_area = 30;
};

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

class FwdVideoRaycastFillNode : public VideoTypeOf<FwdVideoRaycastFillNode, Fwd::VideoRaycastFillNode> {
public:
    using N = Fwd::VideoRaycastFillNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "4241A519-E210-45E6-AF71-32D5F10C39B7";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoRaycastFillNodeParameters, &N::m_maxRayDistance),
            Row::Of("Attributes", Fwd::kVideoRaycastFillNodeParameters, &N::m_interiorThreshold),
            Row::Of("Attributes", Fwd::kVideoRaycastFillNodeParameters, &N::m_rayDensity),
    };
};

class FwdVideoRaycastLightingNode : public VideoTypeOf<FwdVideoRaycastLightingNode, Fwd::VideoRaymarchLightingNode> {
public:
    using N = Fwd::VideoRaymarchLightingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "2278D83B-40FD-43BE-8298-32D24A6A1B9C";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_maxRayDistance),
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbtion).Named("Absorb"),
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_depthScale),
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbRed).Named("Absorb Red"),
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbGreen).Named("Absorb Green"),
            Row::Of("Attributes", Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbBlue).Named("Absorb Blue"),
    };
};

class FwdVideoGenerateNormalMapNode
    : public VideoTypeOf<FwdVideoGenerateNormalMapNode, Fwd::VideoGenerateNormalMapNode> {
public:
    using N = Fwd::VideoGenerateNormalMapNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "43876D76-01EB-4AC0-BCB8-23F8F3068541";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoGenerateNormalMapNodeParameters, &N::m_depthScale),
    };
};

} // namespace Tessarine::FwdFX
