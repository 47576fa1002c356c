#pragma once
// "Depth From Stereo Pair" and "Stereo Image Rectification": the document
// types of the stereo video nodes (side-by-side input, left eye left),
// declared by their catalogue rows and rows (VideoTypeOf).

#include "fwd/video/VideoStereoNodes.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoStereoDepthValues {
    int32_t m_numDisparityLevels = 16;
    int32_t m_numBlurIterations = 15;
    FXBase::Resource* m_shaderResource = nullptr;
};

// A class: it keeps a resource and values of its own and has an apply step of its own.
class FwdVideoDepthFromStereoNode
    : public VideoTypeOf<FwdVideoDepthFromStereoNode, Fwd::VideoDepthFromStereoNode, VideoStereoDepthValues> {
public:
    using D = Fwd::VideoDepthFromStereoNode;
    using V = VideoStereoDepthValues;
    using Row = FXBase::PropertyRow<D, V>;
    static constexpr const char* kClassId = "160F2366-A5F0-45AE-989F-EF85DA671DB0";
    static constexpr const char* kTypeName = "Depth From Stereo Pair";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // The level and iteration counts are clamped by the apply step.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_maxSeparation),
            Row::Of("Attributes", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_edgeThreshold).Default("0.1"),
            Row::Of("Attributes", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_backPlaneBias),
            Row::Of("Attributes", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_nearClip),
            Row::Of("Attributes", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_farClip),
            Row{"Attributes", "Output Mask", "0"}.Copies(&D::m_outputMask).Widget(kCheckBox),
            Row{"Attributes", "Num Disparity Levels", "16"}.Keeps(&V::m_numDisparityLevels),
            Row{"Attributes", "Visualise Disparities", "0"}.Copies(&D::m_visualiseDisparities).Widget(kCheckBox),
            Row{"Attributes", "Show Right Eye", "0"}.Copies(&D::m_showRightEye).Widget(kCheckBox),
            Row::Of("Luma Mask", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_lumaMaskHardness),
            Row::Of("Luma Mask", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_lumaMaskThreshold).Default("0.1"),
            Row::Of("Luma Mask", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_lumaMaskApplyThreshold).Default("0.8"),
            Row::Of("Luma Mask", Fwd::kVideoDepthFromStereoNodeParameters, &D::m_lumaMaskApplyRange).Default("0.8"),
            Row{"Luma Mask", "Show Luma Mask", "0"}.Copies(&D::m_showLumaMask).Widget(kCheckBox),
            Row{"Luma Mask", "Apply Luma Mask", "0"}.Copies(&D::m_applyLumaMask).Widget(kCheckBox),
            Row{"Luma Mask", "Num Blur Iterations", "15"}.Keeps(&V::m_numBlurIterations),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shaderResource).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdVideoStereoRectificationNode = DeclaredNodeType<Fwd::VideoStereoRectificationNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
