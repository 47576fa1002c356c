/*
 * Declares the rows of the light-baking node and carries their values to the run-time node. Rows
 * marked Copies name fields of the run-time node itself, while those marked Keeps fill
 * BakeLightingValues, which ApplyProperties then converts and passes on. The kept bake target also
 * decides in DescribeProperty which settings are enabled. OnEvent gives back the embedded node's
 * frame resources on two events before the base sees them.
 */
#include "fwdfx/raytrace/FwdBakeLightingNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGroup = "Attributes";
// The five names from here on are used both by the rows and by DescribeProperty, which recognises
// a property by its text. Sharing the constants keeps the two from drifting apart.
constexpr const char* kShowRenderedTexture = "Show Rendered Texture";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kSamplesPerVertex = "Num Samples Per Vertex";
constexpr const char* kSampleSpreadArea = "Sample Spread Area";
// DescribeProperty relies on these numbers: 0 enables the texture settings and any other value the
// vertex settings.
constexpr FXBase::PropertyChoice kBakeTargets[] = {{0, "Textures"}, {1, "Vertex Colours"}};
constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
using N = Fwd::BakeLightingNode;
using V = BakeLightingValues;

} // namespace

// The size 8 is repeated in the class declaration, so adding or removing a row means changing
// both. The defaults of the kept rows match the initial values in BakeLightingValues, for example
// "1024" and m_width = 1024.
const FwdBakeLightingNode::Row FwdBakeLightingNode::kRows[8] = {
        Row{kGroup, "Bake Target", "0"}.Keeps(&V::m_bakeTarget).NumberedChoices(kBakeTargets),
        Row{kGroup, kShowRenderedTexture, "0"}.Copies(&N::m_showRenderedTexture).Widget(kCheckBox),
        Row{kGroup, kWidth, "1024"}.Keeps(&V::m_width),
        Row{kGroup, kHeight, "1024"}.Keeps(&V::m_height),
        Row{kGroup, kSamplesPerVertex, "1"}.Keeps(&V::m_samplesPerVertex),
        Row::Of(kGroup, Fwd::kBakeLightingNodeParameters, &N::m_sampleSpreadArea),
        Row{kGroup, "Disable Baking (Pass Through)", "0"}.Copies(&N::m_passThrough).Widget(kCheckBox),
        Row::Of(kGroup, Fwd::kBakeLightingNodeParameters, &N::m_continuousBaking),
};

void FwdBakeLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::BakeLightingNode& node = FXBase::ApplyTargetOf<Fwd::BakeLightingNode>(target, m_node);
    // The texture is kept at least one texel each way: a width of 0 or -5 reaches the node as 1,
    // while 1024 passes unchanged. Only the node's copy is bounded; the kept m_width stays as
    // entered, and no upper limit is applied here.
    node.m_width = std::max(m_width, 1);
    node.m_height = std::max(m_height, 1);
    node.m_bakeTarget = uint32_t(m_bakeTarget);
    node.m_samplesPerVertex = uint32_t(m_samplesPerVertex);
}

bool FwdBakeLightingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    // The property is tested first because its name is read just below; a request without one goes
    // straight to the base.
    if (request.m_property && request.m_code == Request::REQUEST_ENABLED) {
        const std::string& name = request.m_property->GetName();
        if (name == kShowRenderedTexture || name == kWidth || name == kHeight) {
            // With target 0 (Textures) Width is enabled and Num Samples Per Vertex is not; with
            // target 1 (Vertex Colours) it is the other way round. Returning true marks the
            // request as answered, so the base is not asked.
            request.m_enabled = m_bakeTarget == 0;
            return true;
        }
        if (name == kSamplesPerVertex || name == kSampleSpreadArea) {
            request.m_enabled = m_bakeTarget != 0;
            return true;
        }
    }
    return FwdBaseModifier::DescribeProperty(request);
}

void FwdBakeLightingNode::OnEvent(FXBase::Event& event)
{
    // The release acts on the embedded m_node. The base call stands outside the condition, so the
    // base still receives these two events as well as the rest.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
