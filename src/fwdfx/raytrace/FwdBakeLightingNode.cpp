#include "fwdfx/raytrace/FwdBakeLightingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kGroup = "Attributes";

const std::vector<PropertyAnswer>& BakeAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Bake Target", R::WIDGET_DROPDOWN, {{0, "Textures"}, {1, "Vertex Colours"}}, {}},
        {"Disable Baking (Pass Through)", R::WIDGET_CHECKBOX, {}, {}},
        {"Show Rendered Texture", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdBakeLightingNode::FwdBakeLightingNode() : FwdBaseModifier("Bake Lighting")
{
    BindSceneNode(&m_node);
    SetName("Bake Lighting");
    const char* g = kGroup;
    AddIntProperty(g, "Bake Target", "0", &m_bakeTarget);
    AddIntProperty(g, "Show Rendered Texture", "0", &m_showRenderedTexture);
    AddIntProperty(g, "Width", "1024", &m_width);
    AddIntProperty(g, "Height", "1024", &m_height);
    AddIntProperty(g, "Num Samples Per Vertex", "1", &m_samplesPerVertex);
    AddFloatProperty(g, "Sample Spread Area", "0.005", &m_sampleSpreadArea);
    AddIntProperty(g, "Disable Baking (Pass Through)", "0", &m_passThrough);
    AddFloatProperty(g, "Continuous Baking", "1", &m_continuousBaking);
}

FwdBakeLightingNode::~FwdBakeLightingNode()
{
    BindSceneNode(nullptr);
}

void FwdBakeLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::BakeLightingNode& node = FXBase::ApplyTargetOf<Fwd::BakeLightingNode>(target, m_node);
    node.m_width = std::max(m_width, 1);
    node.m_height = std::max(m_height, 1);
    node.m_passThrough = m_passThrough;
    node.m_showRenderedTexture = m_showRenderedTexture;
    node.m_bakeTarget = uint32_t(m_bakeTarget);
    node.m_samplesPerVertex = uint32_t(m_samplesPerVertex);
    BindEnvelope(kGroup, "Continuous Baking", 0, &node.m_continuousBaking);
    BindEnvelope(kGroup, "Sample Spread Area", 0, &node.m_sampleSpreadArea);
}

bool FwdBakeLightingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (request.m_property && request.m_code == Request::REQUEST_ENABLED) {
        const std::string& name = request.m_property->GetName();
        if (name == "Show Rendered Texture" || name == "Width" || name == "Height") {
            request.m_enabled = m_bakeTarget == 0;
            return true;
        }
        if (name == "Num Samples Per Vertex" || name == "Sample Spread Area") {
            request.m_enabled = m_bakeTarget != 0;
            return true;
        }
    }
    return AnswerFromTable(request, BakeAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdBakeLightingNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
