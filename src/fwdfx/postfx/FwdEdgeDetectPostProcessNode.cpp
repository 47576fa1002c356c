#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& EdgeDetectAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}}, {}},
            {"Pixel Width", R::WIDGET_DROPDOWN, {{0, "2"}, {1, "4"}, {2, "6"}}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
    };
    return table;
}

} // namespace

FwdEdgeDetectPostProcessNode::FwdEdgeDetectPostProcessNode() : FwdBasePostProcessNode("Edge Detect", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(4, "FwdEdgeDetectPostProcessNode");
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddFloatProperty(kAttributes, "Colour", "1, 1, 1, 1", nullptr);
    AddFloatProperty(kAttributes, "Threshold", "0.05", nullptr);
    AddFloatProperty(kAttributes, "Scale", "10.0", nullptr);
    AddIntProperty(kAttributes, "Width", "1", &m_width);
    AddIntProperty(kAttributes, "Pixel Width", "0", &m_pixelWidth);
    AddShaderProperty();
}

FwdEdgeDetectPostProcessNode::~FwdEdgeDetectPostProcessNode() { BindSceneNode(nullptr); }

void FwdEdgeDetectPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::EdgeDetectPostProcessingNode& node = OwnTarget(target, m_node);
    Scenegraph::Envelope* colour[4] = {&node.m_colourR, &node.m_colourG, &node.m_colourB, &node.m_colourA};
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kAttributes, "Colour", c, colour[c]);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Scale", 0, &node.m_scale);
    node.m_mode = m_mode;
    node.m_kernelWidth = m_width;
    node.m_sobelSize = m_pixelWidth;
    HandOverShader(node);
}

bool FwdEdgeDetectPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Width" || name == "Pixel Width") {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Mode"));
            const int32_t value = mode ? int32_t(mode->GetChannelValue(0)) : 0;
            request.m_enabled = value == (name == "Width" ? Fwd::EdgeDetectPostProcessingNode::kModeSimple
                                                          : Fwd::EdgeDetectPostProcessingNode::kModeSobel);
            return true;
        }
    }
    return AnswerFromTable(request, EdgeDetectAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
