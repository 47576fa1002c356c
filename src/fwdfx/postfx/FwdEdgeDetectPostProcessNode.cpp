/*
 * Offers the edge detector's settings as document properties and greys out the width that the
 * chosen mode does not use. The constructor binds m_node and adds one shared row table, which
 * mixes copied integers, colour channels, envelopes and a kept shader resource. ApplyProperties
 * then hands over the shader, while DescribeProperty reads the current mode back from the property
 * itself whenever the enabled state is asked for.
 */
#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using EdgeDetectN = Fwd::EdgeDetectPostProcessingNode;

constexpr const char* kEdgeDetectAttributes = "Attributes";
constexpr const char* kEdgeDetectMode = "Mode";
constexpr const char* kWidth = "Width";
constexpr const char* kPixelWidth = "Pixel Width";
constexpr FXBase::PropertyChoice kModes[] = {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}};
// The stored number is the index and not the label: picking "4" puts 1 into m_sobelSize.
constexpr FXBase::PropertyChoice kPixelWidths[] = {{0, "2"}, {1, "4"}, {2, "6"}};
// The channel order must follow the colour text, red first and alpha last.
constexpr FXBase::PropertyChannels<EdgeDetectN> kColourChannels{{&EdgeDetectN::m_colourR, &EdgeDetectN::m_colourG, &EdgeDetectN::m_colourB, &EdgeDetectN::m_colourA}};

} // namespace

FwdEdgeDetectPostProcessNode::FwdEdgeDetectPostProcessNode() : FwdBasePostProcessNode("Edge Detect", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(4, "FwdEdgeDetectPostProcessNode");
    using Row = FXBase::PropertyRow<EdgeDetectN, FwdEdgeDetectPostProcessNode>;
    // Built once, on the first construction, and shared by all instances; this works because the
    // rows hold member pointers and no object addresses.
    static const Row kRows[] = {
            Row{kEdgeDetectAttributes, kEdgeDetectMode, "0"}.Copies(&EdgeDetectN::m_mode).NumberedChoices(kModes),
            Row{kEdgeDetectAttributes, "Colour", "1, 1, 1, 1"}.Drives(kColourChannels).Widget(R::WIDGET_COLOUR),
            Row::Of(kEdgeDetectAttributes, Fwd::kEdgeDetectPostProcessingNodeParameters, &EdgeDetectN::m_threshold),
            Row::Of(kEdgeDetectAttributes, Fwd::kEdgeDetectPostProcessingNodeParameters, &EdgeDetectN::m_scale),
            Row{kEdgeDetectAttributes, kWidth, "1"}.Copies(&EdgeDetectN::m_kernelWidth),
            Row{kEdgeDetectAttributes, kPixelWidth, "0"}
                    .Copies(&EdgeDetectN::m_sobelSize)
                    .NumberedChoices(kPixelWidths),
            Row{kEdgeDetectAttributes, "Shader", "0"}
                    .Keeps(&FwdEdgeDetectPostProcessNode::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// m_node is destroyed before the base class destructor runs, so the binding is cleared while the
// member still exists.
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
            const auto* mode =
                    dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kEdgeDetectAttributes, kEdgeDetectMode));
            // Falls back to 0, "Simple", when the mode property is not found or is not a number.
            const int32_t value = mode ? int32_t(mode->GetChannelValue(0)) : 0;
            // "Width" is enabled in Simple mode and "Pixel Width" in Sobel mode, so Canny leaves
            // both disabled.
            request.m_enabled = value == (name == kWidth ? EdgeDetectN::kModeSimple : EdgeDetectN::kModeSobel);
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
