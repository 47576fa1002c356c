#include "fwdfx/video/FwdVideoDepthSourceNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

// The depth clip of the colour-and-depth and RealSense sources, driving
// the parameters of the source's table.
template <class N, const auto& kTable>
constexpr FXBase::PropertyRow<N> kDepthClipRows[3] = {
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_nearPlane).Named("Near Clip Plane"),
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_farPlane).Named("Far Clip Plane"),
        FXBase::PropertyRow<N>::Of(kAttributes, kTable, &N::m_depthClipHardness),
};

} // namespace

void LimitColourOffset(FXBase::Property* property)
{
    if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) {
        number->SetMinValue(-10.0f);
        number->SetMaxValue(10.0f);
    }
}

FwdVideoColourAndDepthSourceNode::FwdVideoColourAndDepthSourceNode() : FwdVideoFilterNode("Colour And Depth Source")
{
    using N = Fwd::VideoColourAndDepthSourceNode;
    FXBase::AddPropertyRows(*this, kDepthClipRows<N, Fwd::kVideoColourAndDepthSourceNodeParameters>, m_node,
                            kVideoProcessingTypeId);
    AddColourOffsetRows<Fwd::kVideoColourAndDepthSourceNodeParameters>(*this, m_node, kVideoProcessingTypeId);
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>{kAttributes, "Output Depth", "0"}.Copies(&N::m_outputDepth).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoColourAndDepthSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoGeometryImageSourceNode::FwdVideoGeometryImageSourceNode() : FwdVideoFilterNode("Geometry Image Source")
{
    using N = Fwd::VideoGeometryImageSourceNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoGeometryImageSourceNodeParameters, &N::m_clipMin)
                    .Named("Clip Position Min"),
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoGeometryImageSourceNodeParameters, &N::m_clipMax)
                    .Named("Clip Position Max")
                    .Default("5000"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoGeometryImageSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoRealsenseStreamSourceNode::FwdVideoRealsenseStreamSourceNode()
    : FwdVideoFilterNode("Video Realsense Stream Source")
{
    using N = Fwd::VideoRealsenseStreamSourceNode;
    using Row = FXBase::PropertyRow<N>;
    FXBase::AddPropertyRows(*this, kDepthClipRows<N, Fwd::kVideoRealsenseStreamSourceNodeParameters>, m_node,
                            kVideoProcessingTypeId);
    static const Row kRows[] = {
            // Kept as written; nothing reads it.
            Row{kAttributes, "Edge Fade Width", "0.2"}.Kind(FXBase::kRowFloat),
            Row::Of(kAttributes, Fwd::kVideoRealsenseStreamSourceNodeParameters, &N::m_depthScale).Default("1.0"),
            Row{kAttributes, "Output Depth", "0"}.Copies(&N::m_outputDepth).Widget(kCheckBox),
            Row{kAttributes, "Realsense Stream Port", "0"}.Copies(&N::m_streamPort),
            Row{kAttributes, "Hole Fill Iterations", "0"}.Copies(&N::m_holeFillIterations),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRealsenseStreamSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

bool FwdVideoRealsenseStreamSourceNode::IsSourceAvailable() const
{
    return Fwd::VideoRealsenseStreamSourceNode::IsStreamerConnected();
}

} // namespace Tessarine::FwdFX
