#include "fwdfx/video/FwdVideoCompositeNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

using CompositeRequest = FXBase::PropertyRequest;

constexpr FXBase::PropertyChoice kCompositeModes[] = {
        {0, "Composite"},  {1, "Linear"}, {2, "Add"},    {3, "Subtract"}, {4, "Multiply"},
        {5, "Max"},        {6, "Min"},    {7, "Screen"}, {8, "Light"},    {9, "Difference"},
        {10, "Exclusion"}, {11, "Dodge"}, {12, "Burn"},  {13, "Negate"}};
using CompositeRow = FXBase::PropertyRow<Fwd::VideoCompositeNode, FwdVideoCompositeNode>;

} // namespace

FwdVideoCompositeNode::FwdVideoCompositeNode() : FwdVideoFilterNode("Video Composite")
{
    using N = Fwd::VideoCompositeNode;
    using T = FwdVideoCompositeNode;
    static const CompositeRow kRows[] = {
            CompositeRow::Of("Attributes", Fwd::kVideoCompositeNodeParameters, &N::m_blendAmount)
                    .Default("1.0")
                    .Widget(CompositeRequest::WIDGET_NUMBER),
            CompositeRow{"Attributes", "Use Alpha Channel", "1"}
                    .Copies(&N::m_useAlphaChannel)
                    .Widget(CompositeRequest::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            CompositeRow{"Attributes", "Copy To Alpha Channel", "0"}
                    .Copies(&N::m_copyToAlphaChannel)
                    .Widget(CompositeRequest::WIDGET_CHECKBOX),
            CompositeRow{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kCompositeModes),
            // The colours are copied into the node every frame.
            CompositeRow{"Attributes", "Colour 0", "1,1,1,1"}
                    .Keeps(&T::m_colour0)
                    .Widget(CompositeRequest::WIDGET_COLOUR),
            CompositeRow{"Attributes", "Colour 1", "1,1,1,1"}
                    .Keeps(&T::m_colour1)
                    .Widget(CompositeRequest::WIDGET_COLOUR),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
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
    std::copy(std::begin(m_colour0), std::end(m_colour0), node.m_colour0);
    std::copy(std::begin(m_colour1), std::end(m_colour1), node.m_colour1);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
