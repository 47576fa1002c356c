/*
 * Gives video nodes their two preview switches, and post effects their blend and channel
 * properties, as the constructor flags choose. DescribeProperty handles the channel checkboxes and
 * the blend modes itself, because these depend on the group or on other values, and then turns to
 * the static table and the base. OnPropertyChanged keeps the two previews exclusive, and
 * GetChannelMask packs the channel switches into bits.
 */
#include "fwdfx/FwdBaseVideoProcessingNode.h"

#include "fwdfx/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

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

} // namespace

FwdBaseVideoProcessingNode::FwdBaseVideoProcessingNode(const char* displayName, bool video, bool blend, bool channels)
    : FwdBaseModifier(displayName), m_blend(blend), m_channels(channels)
{
    SetColour(0xD5CA97);
    SetNodeShape(8);
    if (video) {
        AddIntProperty("Attributes", kPreview, "0", &m_preview);
        AddIntProperty("Attributes", kPreviewAlpha, "0", &m_previewAlpha);
        // A video node ends here: the blend and channel flags are stored but add no properties.
        return;
    }
    if (blend) {
        AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
        AddIntProperty("Attributes", "Blend Mode (RGB)", "1", &m_blendModeRgb);
        // The alpha blend mode needs both flags; with blend alone the node gets just the amount
        // and the RGB mode.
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
    // Any nonzero field sets its bit. The defaults 1, 1, 1, 0 give 1 + 2 + 4 = 7, and switching
    // alpha on gives 15.
    return (m_red ? 1u : 0u) | (m_green ? 2u : 0u) | (m_blue ? 4u : 0u) | (m_alpha ? 8u : 0u);
}

bool FwdBaseVideoProcessingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Must stay ahead of the name and group lookups, which dereference the property.
    if (!request.m_property) return FwdBaseModifier::DescribeProperty(request);
    const std::string& name = request.m_property->GetName();
    const FXBase::PropertyGroup* parent = request.m_property->GetParentGroup();
    // Matched by group, so a channel added to it becomes a checkbox without a table entry.
    if (request.m_code == Request::REQUEST_WIDGET_KIND && parent && parent->GetName() == kChannels) {
        request.m_widgetKind = Request::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == Request::REQUEST_ENABLED && (name == "Blend Mode (RGB)" || name == "Blend Mode (Alpha)")) {
        // A blend mode is enabled while a channel it applies to is on. With the channel group at
        // its defaults, RGB is enabled and alpha is disabled.
        const bool enabled = name == "Blend Mode (Alpha)"
                                 ? ValueOf(*this, kChannels, "Alpha") != 0.0f
                                 : ValueOf(*this, kChannels, "Red") != 0.0f || ValueOf(*this, kChannels, "Green") != 0.0f ||
                                       ValueOf(*this, kChannels, "Blue") != 0.0f;
        request.m_enabled = enabled;
        return true;
    }
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

int FwdBaseVideoProcessingNode::OnPropertyChanged(FXBase::Property* property)
{
    // At most one of the node's two previews is on.
    if (property) {
        const std::string& name = property->GetName();
        // Stays null for a property that is not a preview, which then goes straight to the base.
        const char* other = name == kPreview ? kPreviewAlpha : name == kPreviewAlpha ? kPreview : nullptr;
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
        auto* otherProperty = other ? dynamic_cast<FXBase::PropertyNumber*>(FindProperty("Attributes", other)) : nullptr;
        // Only switching on clears the other preview; switching one off leaves the other as it is.
        if (number && otherProperty && number->GetChannelValue(0) == 1.0f) {
            otherProperty->SetChannelValue(0, 0);
            // The base is told of the cleared switch first, then of the property that was changed.
            FwdBaseModifier::OnPropertyChanged(otherProperty);
        }
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
