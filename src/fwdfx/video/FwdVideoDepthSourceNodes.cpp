#include "fwdfx/video/FwdVideoDepthSourceNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

// The depth clip of the colour-and-depth and RealSense sources.
template <class N>
constexpr FXBase::PropertyRow<N> kDepthClipRows[3] = {
        {kAttributes, "Near Clip Plane", "0", &N::m_nearPlane},
        {kAttributes, "Far Clip Plane", "1", &N::m_farPlane},
        {kAttributes, "Depth Clip Hardness", "1", &N::m_depthClipHardness},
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
    FXBase::AddPropertyRows(*this, kDepthClipRows<N>, m_node, kVideoProcessingTypeId);
    AddColourOffsetRows(*this, m_node, kVideoProcessingTypeId);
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
            {kAttributes, "Clip Position Min", "-5000", &N::m_clipMin},
            {kAttributes, "Clip Position Max", "5000", &N::m_clipMax},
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
    FXBase::AddPropertyRows(*this, kDepthClipRows<N>, m_node, kVideoProcessingTypeId);
    static const Row kRows[] = {
            // Kept as written; nothing reads it.
            Row{kAttributes, "Edge Fade Width", "0.2"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, "Depth Scale", "1.0"}.Drives(&N::m_depthScale),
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
