#include "fwdfx/base/FwdBaseNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/base/SceneNodeSync.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"
#include "scenegraph/TransformChannelNames.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";
const char* const kInherit = "Inherit Transform Channels";
const char* const kWorldPositionOnly = "World Position Only";
const char* const kInheritTime = "Inherit Time";

namespace Channels = Scenegraph::TransformChannelNames;

} // namespace

FwdBaseNode::FwdBaseNode(const char* /*displayName*/)
{
    // Not rows: the properties are built from the channel list, and the
    // envelopes they drive are found through the node's channel getter.
    float* const fields[Scenegraph::Node::kNumChannels] = {
        &m_position[0], &m_position[1], &m_position[2], &m_rotation[1], &m_rotation[0],
        &m_rotation[2], &m_scale[0],    &m_scale[1],    &m_scale[2],
    };
    // Only these properties write the members (nothing else here does, and
    // they are private): they hold the properties' words between frames.
    const auto keep = FXBase::PropertyNumber::KeepMemberOf;
    for (int32_t c = 0; c < Scenegraph::Node::kNumChannels; ++c)
        keep(AddFloatProperty(kTransform, Channels::kByChannel[c], c >= Scenegraph::Node::kScaleX ? "1" : "0",
                              fields[c]));
    for (int32_t c = 0; c < Scenegraph::Node::kNumChannels; ++c)
        keep(AddIntProperty(kInherit, Channels::kByChannel[c], "1", &m_inherit[c]));
    keep(AddIntProperty(kInherit, kWorldPositionOnly, "0", &m_inherit[9]));
    keep(AddIntProperty(kInherit, kInheritTime, "1", &m_inheritTime));
    if (FXBase::PropertyGroup* group = FindGroup(kInherit)) group->SetExpanded(false);
    SetName("Node");
}

FwdBaseNode::~FwdBaseNode() = default;

uint32_t FwdBaseNode::GetInheritMask() const
{
    uint32_t mask = 0;
    for (int32_t bit = 0; bit < 10; ++bit)
        if (m_inherit[bit] != 0) mask |= 1u << bit;
    return mask;
}

bool FwdBaseNode::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    if (FXBase::RuntimeNode* sceneNode = GetSceneNode()) {
        ApplyProperties(sceneNode);
        sceneNode->SetTimeRange(GetTime().GetStart(), GetTime().GetEnd());
    }
    m_initialised = true;
    return Effect::Activate();
}

void FwdBaseNode::Update(FXBase::UpdateContext& context)
{
    // Without an override the base's update writes the same into the bound
    // node; with one it writes the override, and the node's own takes them here.
    if (m_overrideSceneNode) WriteTimeBarToBoundNode();
    Effect::Update(context);
}

void FwdBaseNode::OnEvent(FXBase::Event& event)
{
    ForwardEventToSceneNode(GetSceneNode(), event);
    Effect::OnEvent(event);
}

void FwdBaseNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    EvaluateProperties(0.0f, 0.0f);
    FXBase::ApplyPropertyRows(*this, target);
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(target ? target : GetSceneNode());
    if (!node) return;
    if (node->IsKindOf(Scenegraph::Node::kTypeId)) {
        auto* transformNode = static_cast<Scenegraph::Node*>(node);
        transformNode->SetName(GetName().c_str());
        for (int32_t slot = 0; slot < Scenegraph::Node::kNumChannels; ++slot) {
            const int32_t channel = Channels::kEditingOrder[slot];
            BindEnvelope(kTransform, Channels::kByChannel[channel], 0, transformNode->GetTransformEnvelope(channel));
        }
    }
    node->m_inheritMask = (node->m_inheritMask & ~0x3FFu) | GetInheritMask();
    node->m_inheritTime = m_inheritTime;
}

bool FwdBaseNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using FXBase::PropertyRequest;
    if (FXBase::DescribePropertyRows(*this, request)) return true;
    FXBase::Property* property = request.m_property;
    if (!property) return Effect::DescribeProperty(request);
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* parent = property->GetParentGroup();
    const bool inherit = parent && parent->GetName() == kInherit;
    switch (request.m_code) {
    case PropertyRequest::REQUEST_CHANNEL_NAMES:
        if (name == "Position" || name == "Scale") request.m_channelNames = {"X", "Y", "Z"};
        else if (name == "Rotation") request.m_channelNames = {"Pitch", "Heading", "Bank"};
        else break;
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        if (!inherit && name != "Inherit Position Only" && name != kInheritTime) break;
        request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
        return true;
    case PropertyRequest::REQUEST_DRAG_STEP: request.m_dragStep = 0.01f; return true;
    case PropertyRequest::REQUEST_ENABLED: {
        // Read from the property: its bound field is only refreshed when
        // the properties are evaluated.
        if (!inherit || name == kWorldPositionOnly || name == kInheritTime) break;
        const auto* worldOnly = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kInherit, kWorldPositionOnly));
        if (!worldOnly || worldOnly->GetChannelValue(0) == 0.0f) break;
        request.m_enabled = false;
        return true;
    }
    case PropertyRequest::REQUEST_ANGLE:
        if (!Channels::IsRotation(name)) break;
        request.m_angle = true;
        return true;
    default: break;
    }
    return Effect::DescribeProperty(request);
}

int FwdBaseNode::OnPropertyChanged(FXBase::Property* property)
{
    const int result = Effect::OnPropertyChanged(property);
    if (m_initialised) ApplyProperties(GetSceneNode());
    return result;
}

} // namespace Tessarine::FwdFX
