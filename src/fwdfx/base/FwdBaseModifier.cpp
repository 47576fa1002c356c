/*
 * Carries a node type's property values into its run-time node. Activation evaluates and applies
 * them once, and from then on each property change applies them again; changes before that only
 * reach the base class. Updates write the time bar to the bound node and mark post effects and
 * video nodes whose timing moved, and events go to the scene node before the base class handles
 * them.
 */
#include "fwdfx/base/FwdBaseModifier.h"

#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/base/SceneNodeSync.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Node.h"

namespace Tessarine::FwdFX {

namespace {

// Shared by registration and by the search in ShowCurrentValue, so the two cannot drift apart.
constexpr const char* kCurrentValue = "Current Value";

} // namespace

FwdBaseModifier::FwdBaseModifier(const char* /*displayName*/)
{
    SetName("Node");
}

FwdBaseModifier::~FwdBaseModifier() = default;

bool FwdBaseModifier::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    ApplyProperties(GetSceneNode());
    // Set after the first apply and before the base's activation, so property changes raised
    // during that activation are already applied.
    m_initialised = true;
    return Effect::Activate();
}

void FwdBaseModifier::Update(FXBase::UpdateContext& context)
{
    Scenegraph::BaseNode* node = GetRuntimeNode();
    // The timing is read before the time bar is written, because the write may change it; the
    // comparison below needs the old values. The zeros for a missing node are never compared.
    const int32_t start = node ? node->m_startTime : 0, end = node ? node->m_endTime : 0;
    const uint32_t active = node ? node->m_active : 0;
    WriteTimeBarToBoundNode();
    // A post effect or video node whose time data changed is marked, so
    // that the chains holding it process again.
    if (node && (node->m_startTime != start || node->m_endTime != end || node->m_active != active))
        MarkChanged(node);
    Effect::Update(context);
}

void FwdBaseModifier::OnEvent(FXBase::Event& event)
{
    ForwardEventToSceneNode(GetSceneNode(), event);
    Effect::OnEvent(event);
}

void FwdBaseModifier::ApplyProperties(FXBase::RuntimeNode* target)
{
    // Evaluated on every call, so that the rows below are applied from current values.
    EvaluateProperties(0.0f, 0.0f);
    FXBase::ApplyPropertyRows(*this, target);
    // Without a target, the node's own scene node receives the name and the changed mark.
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(target ? target : GetSceneNode());
    if (node && node->IsKindOf(Scenegraph::Node::kTypeId))
        static_cast<Scenegraph::Node*>(node)->SetName(GetName().c_str());
    if (node && node->IsKindOf(Fwd::BasePostProcessNode::kTypeId))
        static_cast<Fwd::BasePostProcessNode*>(node)->m_changed = true;
}

void FwdBaseModifier::MarkChanged(Scenegraph::BaseNode* node)
{
    // The caller must pass a node; one that is neither a post effect nor a video node is left as
    // it is.
    if (node->IsKindOf(Fwd::BasePostProcessNode::kTypeId))
        static_cast<Fwd::BasePostProcessNode*>(node)->m_changed = true;
    else if (node->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId))
        static_cast<Fwd::VideoProcessingBaseNode*>(node)->m_needsProcessing = 1;
}

bool FwdBaseModifier::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The type's own rows answer first, so the step of 0.01 and the read-only answer below are
    // only fallbacks for properties the rows leave open.
    if (FXBase::DescribePropertyRows(*this, request)) return true;
    if (request.m_code == FXBase::PropertyRequest::REQUEST_DRAG_STEP && request.m_property) {
        request.m_dragStep = 0.01f;
        return true;
    }
    if (request.m_code == FXBase::PropertyRequest::REQUEST_READ_ONLY && IsOutputProperty(request.m_property)) {
        request.m_readOnly = true;
        return true;
    }
    return Effect::DescribeProperty(request);
}

int FwdBaseModifier::OnPropertyChanged(FXBase::Property* property)
{
    // The base handles the change first, so the values applied afterwards already include its
    // work; its result is returned unchanged.
    const int result = Effect::OnPropertyChanged(property);
    if (m_initialised) ApplyProperties(GetSceneNode());
    return result;
}

void FwdBaseModifier::AddCurrentValueProperty()
{
    // The pointer is kept so that ShowCurrentValue can reach the property without searching by
    // name.
    m_outputProperty = AddFloatProperty("Attributes", kCurrentValue, "0", &m_currentValue);
}

void FwdBaseModifier::ShowCurrentValue(float value)
{
    // The member is updated even when no such property exists; only the display depends on finding
    // one.
    m_currentValue = value;
    // The output property is the one registered; a name search a frame cost
    // modifier-heavy documents a few per cent of their frame.
    if (FXBase::Property* property = m_outputProperty ? m_outputProperty : FindProperty("Attributes", kCurrentValue))
        property->ShowValue(value);
}

} // namespace Tessarine::FwdFX
