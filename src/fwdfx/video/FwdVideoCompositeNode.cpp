#include "fwdfx/video/FwdVideoCompositeNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Amount", Request::WIDGET_NUMBER, {}, {}},
        {"Use Alpha Channel", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Copy To Alpha Channel", Request::WIDGET_CHECKBOX, {}, {}},
        {"Blend Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Composite"}, {1, "Linear"}, {2, "Add"}, {3, "Subtract"}, {4, "Multiply"}, {5, "Max"}, {6, "Min"},
          {7, "Screen"}, {8, "Light"}, {9, "Difference"}, {10, "Exclusion"}, {11, "Dodge"}, {12, "Burn"},
          {13, "Negate"}},
         {}},
        {"Colour 0", Request::WIDGET_COLOUR, {}, {}},
        {"Colour 1", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

} // namespace

FwdVideoCompositeNode::FwdVideoCompositeNode() : FwdVideoFilterNode("Video Composite")
{
    AddFloatProperty(kAttributes, "Blend Amount", "1.0", nullptr);
    AddIntProperty(kAttributes, "Use Alpha Channel", "1", &m_useAlphaChannel);
    AddIntProperty(kAttributes, "Copy To Alpha Channel", "0", &m_copyToAlphaChannel);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kAttributes, "Colour 0", "1,1,1,1", m_colour0);
    AddFloatProperty(kAttributes, "Colour 1", "1,1,1,1", m_colour1);
}

void FwdVideoCompositeNode::Update(FXBase::UpdateContext& context)
{
    FwdVideoFilterNode::Update(context);
    std::copy(std::begin(m_colour0), std::end(m_colour0), m_node.m_colour0);
    std::copy(std::begin(m_colour1), std::end(m_colour1), m_node.m_colour1);
}

void FwdVideoCompositeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoCompositeNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_useAlphaChannel = m_useAlphaChannel;
    node.m_copyToAlphaChannel = m_copyToAlphaChannel;
    node.m_blendMode = m_blendMode;
    std::copy(std::begin(m_colour0), std::end(m_colour0), node.m_colour0);
    std::copy(std::begin(m_colour1), std::end(m_colour1), node.m_colour1);
    node.m_needsProcessing = 1;
}

bool FwdVideoCompositeNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdVideoFilterNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
