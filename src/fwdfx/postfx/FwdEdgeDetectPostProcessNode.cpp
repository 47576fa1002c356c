#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::EdgeDetectPostProcessingNode;

constexpr const char* kAttributes = "Attributes";
constexpr const char* kMode = "Mode";
constexpr const char* kWidth = "Width";
constexpr const char* kPixelWidth = "Pixel Width";
constexpr FXBase::PropertyChoice kModes[] = {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}};
constexpr FXBase::PropertyChoice kPixelWidths[] = {{0, "2"}, {1, "4"}, {2, "6"}};
constexpr FXBase::PropertyChannels<N> kColourChannels{{&N::m_colourR, &N::m_colourG, &N::m_colourB, &N::m_colourA}};

} // namespace

FwdEdgeDetectPostProcessNode::FwdEdgeDetectPostProcessNode() : FwdBasePostProcessNode("Edge Detect", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(4, "FwdEdgeDetectPostProcessNode");
    using Row = FXBase::PropertyRow<N, FwdEdgeDetectPostProcessNode>;
    static const Row kRows[] = {
            Row{kAttributes, kMode, "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{kAttributes, "Colour", "1, 1, 1, 1"}.Drives(kColourChannels).Widget(R::WIDGET_COLOUR),
            Row{kAttributes, "Threshold", "0.05"}.Drives(&N::m_threshold),
            Row{kAttributes, "Scale", "10.0"}.Drives(&N::m_scale),
            Row{kAttributes, kWidth, "1"}.Copies(&N::m_kernelWidth),
            Row{kAttributes, kPixelWidth, "0"}.Copies(&N::m_sobelSize).NumberedChoices(kPixelWidths),
            Row{kAttributes, "Shader", "0"}
                    .Keeps(&FwdEdgeDetectPostProcessNode::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdEdgeDetectPostProcessNode::~FwdEdgeDetectPostProcessNode() { BindSceneNode(nullptr); }

void FwdEdgeDetectPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    HandOverShader(OwnTarget(target, m_node));
}

bool FwdEdgeDetectPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == kWidth || name == kPixelWidth) {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, kMode));
            const int32_t value = mode ? int32_t(mode->GetChannelValue(0)) : 0;
            request.m_enabled = value == (name == kWidth ? N::kModeSimple : N::kModeSobel);
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
