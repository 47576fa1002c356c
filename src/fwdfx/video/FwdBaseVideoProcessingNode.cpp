#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

#include "core/system/StringUtils.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kPreview = "Preview In Viewport";
const char* const kPreviewAlpha = "Preview Alpha In Viewport";
const char* const kChannels = "Affected Channels";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {kPreview, Request::WIDGET_CHECKBOX, {}, {}},
        {kPreviewAlpha, Request::WIDGET_CHECKBOX, {}, {}},
        {"Blend Mode (RGB)", Request::WIDGET_DROPDOWN, kBlendModeChoices, {}},
        {"Blend Mode (Alpha)", Request::WIDGET_DROPDOWN, kBlendModeChoices, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

// The property's current value (not its bound field, which waits for the
// next evaluation); 0 when the node has no such property.
float ValueOf(FXBase::Node& node, const char* group, const char* name)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(group, name));
    return number ? number->GetChannelValue(0) : 0.0f;
}

Fwd::VideoProcessingBaseNode* AsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId) ? static_cast<Fwd::VideoProcessingBaseNode*>(node)
                                                                       : nullptr;
}

// True for a type id of the family (a multiple of its id, never 0).
bool IsOfFamily(uint32_t typeId, uint32_t familyId)
{
    return typeId >= familyId && typeId % familyId == 0;
}

void SetNumber(FXBase::Property* property, float value)
{
    if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) number->SetChannelValue(value, 0);
}

} // namespace

const uint32_t FwdBaseVideoProcessingNode::kVideoProcessingTypeId = Fwd::VideoProcessingBaseNode::kTypeId;

FwdBaseVideoProcessingNode::FwdBaseVideoProcessingNode(const char* displayName, bool video, bool blend, bool channels)
    : FwdBaseModifier(displayName), m_blend(blend), m_channels(channels)
{
    SetColour(0xD5CA97);
    SetNodeShape(8);
    // Not rows: the post effects' base writes these members and properties by name, and the flags pick which exist.
    if (video) {
        AddIntProperty("Attributes", kPreview, "0", &m_preview);
        AddIntProperty("Attributes", kPreviewAlpha, "0", &m_previewAlpha);
        return;
    }
    if (blend) {
        AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
        AddIntProperty("Attributes", "Blend Mode (RGB)", "1", &m_blendModeRgb);
        if (channels) AddIntProperty("Attributes", "Blend Mode (Alpha)", "1", &m_blendModeAlpha);
    }
    if (channels) {
        AddIntProperty(kChannels, "Red", "1", &m_red);
        AddIntProperty(kChannels, "Green", "1", &m_green);
        AddIntProperty(kChannels, "Blue", "1", &m_blue);
        AddIntProperty(kChannels, "Alpha", "0", &m_alpha);
    }
}

FwdBaseVideoProcessingNode::~FwdBaseVideoProcessingNode() = default;

uint32_t FwdBaseVideoProcessingNode::GetChannelMask() const
{
    return (m_red ? 1u : 0u) | (m_green ? 2u : 0u) | (m_blue ? 4u : 0u) | (m_alpha ? 8u : 0u);
}

bool FwdBaseVideoProcessingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (!request.m_property) return FwdBaseModifier::DescribeProperty(request);
    const std::string& name = request.m_property->GetName();
    const FXBase::PropertyGroup* parent = request.m_property->GetParentGroup();
    if (request.m_code == Request::REQUEST_WIDGET_KIND && parent && parent->GetName() == kChannels) {
        request.m_widgetKind = Request::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == Request::REQUEST_ENABLED && (name == "Blend Mode (RGB)" || name == "Blend Mode (Alpha)")) {
        const bool enabled = name == "Blend Mode (Alpha)"
                                 ? ValueOf(*this, kChannels, "Alpha") != 0.0f
                                 : ValueOf(*this, kChannels, "Red") != 0.0f || ValueOf(*this, kChannels, "Green") != 0.0f ||
                                       ValueOf(*this, kChannels, "Blue") != 0.0f;
        request.m_enabled = enabled;
        return true;
    }
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdBaseVideoProcessingNode::KeepOnePreview(FXBase::Node& node, FXBase::Property* property)
{
    if (!property) return;
    const std::string& name = property->GetName();
    if (name != kPreview && name != kPreviewAlpha) return;
    const char* other = name == kPreview ? kPreviewAlpha : kPreview;
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    FXBase::Property* otherProperty = node.FindProperty("Attributes", other);
    const bool on = number && number->GetChannelValue(0) == 1.0f;
    if (on && otherProperty) SetNumber(otherProperty, 0.0f);
    // A stored "off" only says this node was not the one previewing: reading
    // it must not switch off the preview another node of the layer stores.
    if (!on && FXBase::PropertyChangeIsFromDocumentRead()) return;

    FXBase::Layer* layer = node.GetLayer();
    if (!layer) return;
    std::vector<FXBase::Node*> nodes;
    layer->CollectNodes(nodes);
    for (FXBase::Node* peer : nodes) {
        if (!peer || peer == &node) continue;
        Scenegraph::BaseNode* runtime = FXBase::SceneNodeOf(peer->GetSceneNode());
        if (!AsVideo(runtime) && !(runtime && runtime->IsKindOf(Fwd::VideoProcessingBaseNode::kGeneratorPrime)))
            continue;
        SetNumber(peer->FindProperty("Attributes", kPreview), 0.0f);
        SetNumber(peer->FindProperty("Attributes", kPreviewAlpha), 0.0f);
        peer->EvaluateProperties(0.0f, 0.0f);
        peer->ApplyProperties(peer->GetSceneNode());
    }
}

int FwdBaseVideoProcessingNode::OnPropertyChanged(FXBase::Property* property)
{
    KeepOnePreview(*this, property);
    return FwdBaseModifier::OnPropertyChanged(property);
}

void FwdBaseVideoProcessingNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) {
        Scenegraph::BaseNode* node = FXBase::SceneNodeOf(GetSceneNode());
        if (node && (AsVideo(node) || node->IsKindOf(Fwd::BasePostProcessNode::kTypeId)))
            node->ReleaseFrameResources();
    }
    FwdBaseModifier::OnEvent(event);
}

void FwdBaseVideoProcessingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(target ? target : GetSceneNode());
    if (Fwd::VideoProcessingBaseNode* video = AsVideo(node)) {
        video->m_previewInViewport = m_preview != 0;
        video->m_previewAlphaInViewport = m_previewAlpha != 0;
        video->m_thumbnailExpanded = GetThumbExpanded();
    }
    if (node && node->IsKindOf(Fwd::BasePostProcessNode::kTypeId))
        ApplyBlendSettings(*static_cast<Fwd::BasePostProcessNode*>(node));
}

void FwdBaseVideoProcessingNode::ApplyBlendSettings(Fwd::BasePostProcessNode& node)
{
    BindEnvelope("Attributes", "Blend Amount", 0, &node.m_blendAmount);
    node.m_blendModeColour = m_blendModeRgb;
    node.m_blendModeAlpha = m_blendModeAlpha;
    node.m_blendChannels = int32_t(GetChannelMask());
}

std::string FwdBaseVideoProcessingNode::GetDescription() const
{
    auto* self = const_cast<FwdBaseVideoProcessingNode*>(this);
    const Fwd::VideoProcessingBaseNode* video = AsVideo(FXBase::SceneNodeOf(self->GetSceneNode()));
    if (!video || !video->m_outputWidth || !video->m_outputHeight) return {};
    return Core::FormatString(" %d x %d", int(video->m_outputWidth), int(video->m_outputHeight));
}

bool FwdBaseVideoProcessingNode::AcceptsVideoInput(uint32_t typeId)
{
    return IsOfFamily(typeId, Fwd::VideoProcessingBaseNode::kGeneratorPrime) ||
           IsOfFamily(typeId, Fwd::BasePostProcessNode::kTypeId) ||
           IsOfFamily(typeId, Fwd::VideoProcessingBaseNode::kTypeId) || typeId == Scenegraph::Node::kTypeId ||
           IsOfFamily(typeId, Scenegraph::BaseModifierNode::kTypeId);
}

bool FwdBaseVideoProcessingNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return AcceptsVideoInput(runtimeTypeId);
}

bool FwdBaseVideoProcessingNode::RequestVideoThumbnail(Scenegraph::BaseNode* node)
{
    Fwd::VideoProcessingBaseNode* video = AsVideo(node);
    if (!video || !video->m_enabled) return false;
    video->m_thumbnailRequest = 1;
    return true;
}

bool FwdBaseVideoProcessingNode::DrawVideoThumbnail(Scenegraph::BaseNode* node, const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    Fwd::VideoProcessingBaseNode* video = AsVideo(node);
    return video && DrawThumbnailTexture(video->GetOutputTexture(), rect, kFill);
}

bool FwdBaseVideoProcessingNode::RequestThumbnail()
{
    return RequestVideoThumbnail(FXBase::SceneNodeOf(GetSceneNode()));
}

bool FwdBaseVideoProcessingNode::DrawThumbnail(const int32_t rect[4])
{
    return DrawVideoThumbnail(FXBase::SceneNodeOf(GetSceneNode()), rect);
}

} // namespace Tessarine::FwdFX
