#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/TransformChannelNames.h"

#include <cstring>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Effector = Scenegraph::BaseMoEffectorNode;

const char* const kEffectorGroup = "Effector Transform";
// The transform channel names, in the order of the run-time effector's
// envelopes.
const auto& kEffectorProperties = Scenegraph::TransformChannelNames::kByChannel;
const char* const kApplyModeProperties[3] = {"Position Apply Mode", "Rotation Apply Mode", "Scale Apply Mode"};
const char* const kApplyToProperties[3] = {"Apply To Position", "Apply To Rotation", "Apply To Scale"};

const std::vector<PropertyChoice> kApplyModes = {{0, "Add"}, {1, "Multiply"}, {2, "Replace"}};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Space", Request::WIDGET_DROPDOWN, {{0, "Effector - World"}, {1, "Cloner"}}, {}},
        {"Falloff Mode", Request::WIDGET_DROPDOWN,
         {{0, "Infinite"}, {5, "Linear"}, {6, "Sphere"}, {9, "Procedural"}, {1, "Box"}}, {}},
        {"Linear Falloff Axis", Request::WIDGET_DROPDOWN,
         {{0, "+X"}, {1, "-X"}, {2, "+Y"}, {3, "-Y"}, {4, "+Z"}, {5, "-Z"}}, {}},
        {"Position Apply Mode", Request::WIDGET_DROPDOWN, kApplyModes, {}},
        {"Rotation Apply Mode", Request::WIDGET_DROPDOWN, kApplyModes, {}},
        {"Scale Apply Mode", Request::WIDGET_DROPDOWN, kApplyModes, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Invert Falloff", Request::WIDGET_CHECKBOX, {}, {}},
        {"Uniform Scale", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdBaseMoEffectorNode::FwdBaseMoEffectorNode(const char* displayName, bool infiniteFalloff) : FwdBaseNode(displayName)
{
    SetColour(0x7DAA78);
    AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
    AddIntProperty("Attributes", "Space", "0", &m_space);
    AddIntProperty("Falloff", "Falloff Mode", infiniteFalloff ? "0" : "6", &m_falloffMode);
    AddIntProperty("Falloff", "Linear Falloff Axis", "0", &m_linearFalloffAxis);
    FXBase::PropertyNumber* falloff = AddFloatProperty("Falloff", "Falloff", "10", &m_falloff);
    FXBase::PropertyNumber* inner = AddFloatProperty("Falloff", "Inner Falloff", "0", &m_innerFalloff);
    AddFloatProperty("Falloff", "Falloff Power", "1", &m_falloffPower);
    AddFloatProperty("Falloff", "Falloff Size", "1,1,1", m_falloffSize);
    AddIntProperty("Falloff", "Invert Falloff", "0", &m_invertFalloff);
    for (FXBase::PropertyNumber* ranged : {falloff, inner}) {
        ranged->SetMinValue(0.0f);
        ranged->SetMaxValue(10.0f);
    }
    SetName(displayName ? displayName : "");
}

FwdBaseMoEffectorNode::~FwdBaseMoEffectorNode() = default;

bool FwdBaseMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        // The falloff controls that the current mode does not use.
        const auto* modeProperty = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Falloff", "Falloff Mode"));
        const int32_t mode = modeProperty ? int32_t(modeProperty->GetChannelValue(0)) : m_falloffMode;
        const std::string& name = request.m_property->GetName();
        const bool disabled =
            ((name == "Invert Falloff" || name == "Falloff" || name == "Inner Falloff" || name == "Falloff Power") &&
             mode == FALLOFF_INFINITE) ||
            (name == "Linear Falloff Axis" && mode != FALLOFF_LINEAR) ||
            (name == "Falloff Size" && (mode == FALLOFF_INFINITE || mode == FALLOFF_SPHERE));
        if (disabled) {
            request.m_enabled = false;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

void FwdBaseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Effector* own = GetEffectorNode();
    if (!own) return;
    Effector& e = FXBase::ApplyTargetOf<Effector>(target, *own);
    e.m_linearFalloffAxis = m_linearFalloffAxis;
    e.m_falloffMode = m_falloffMode;
    std::copy(std::begin(m_falloffSize), std::end(m_falloffSize), e.m_falloffSize);
    e.m_spaceMode = m_space;
    e.m_invertFalloff = m_invertFalloff;
    BindEnvelope("Falloff", "Falloff", 0, &e.m_falloff);
    BindEnvelope("Falloff", "Inner Falloff", 0, &e.m_innerFalloff);
    BindEnvelope("Falloff", "Falloff Power", 0, &e.m_falloffPower);
    BindEnvelope("Attributes", "Blend Amount", 0, &e.m_blendAmount);
}

FXBase::RuntimeEnvelope* FwdBaseMoEffectorNode::GetRuntimeValue(FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    Effector* effector = GetEffectorNode();
    if (group && effector && group->GetName() == kEffectorGroup) {
        for (size_t i = 0; i < std::size(kEffectorProperties); ++i) {
            if (property->GetName() != kEffectorProperties[i]) continue;
            FXBase::RuntimeNode* scene = GetSceneNode();
            if (!scene || FXBase::SceneNodeOf(scene) != effector) return nullptr;
            return scene->FindEnvelope(effector->m_effectorEnvelopes[i].GetName());
        }
    }
    return FwdBaseNode::GetRuntimeValue(property);
}

void FwdBaseMoEffectorNode::AddEffectorTransformProperties()
{
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyModeProperties();
}

void FwdBaseMoEffectorNode::AddEffectorTransformValues(const char* const defaults[9])
{
    for (size_t i = 0; i < std::size(kEffectorProperties); ++i)
        AddFloatProperty(kEffectorGroup, kEffectorProperties[i], defaults[i], &m_effectorTransform[i]);
}

void FwdBaseMoEffectorNode::AddUniformScaleProperty()
{
    AddIntProperty(kEffectorGroup, "Uniform Scale", "0", &m_uniformScale);
}

void FwdBaseMoEffectorNode::AddApplyModeProperties()
{
    for (size_t i = 0; i < 3; ++i) AddIntProperty(kEffectorGroup, kApplyModeProperties[i], "0", &m_applyModes[i]);
}

void FwdBaseMoEffectorNode::AddApplyToProperties()
{
    for (size_t i = 0; i < 3; ++i) AddIntProperty(kEffectorGroup, kApplyToProperties[i], "1", &m_applyTo[i]);
}

int32_t FwdBaseMoEffectorNode::GetAppliedChannels() const
{
    return (m_applyTo[0] ? Effector::kChannelPosition : 0) | (m_applyTo[1] ? Effector::kChannelRotation : 0) |
           (m_applyTo[2] ? Effector::kChannelScale : 0);
}

bool FwdBaseMoEffectorNode::DescribeAppliedChannels(FXBase::PropertyRequest& request)
{
    const std::string name = request.m_property ? request.m_property->GetName() : std::string();
    const bool applyTo =
        name == kApplyToProperties[0] || name == kApplyToProperties[1] || name == kApplyToProperties[2];
    if (request.m_code == Request::REQUEST_WIDGET_KIND && (name == "Uniform Random Scale" || applyTo)) {
        request.m_widgetKind = Request::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        // Read from the property: its bound field is only refreshed when the
        // properties are evaluated.
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        const auto* uniform = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kEffectorGroup, "Uniform Scale"));
        const bool hiddenByUniform = name == "Uniform Random Scale" ||
                                     (group && group->GetName() == kEffectorGroup && (name == "Scale Y" || name == "Scale Z"));
        if (hiddenByUniform && uniform && uniform->GetChannelValue(0) != 0.0f) {
            request.m_visible = false;
            return true;
        }
    }
    return false;
}

void FwdBaseMoEffectorNode::ApplyEffectorTransform(Effector& effector)
{
    effector.m_applyModePosition = m_applyModes[0];
    effector.m_applyModeRotation = m_applyModes[1];
    effector.m_applyModeScale = m_applyModes[2];
    for (size_t i = 0; i < std::size(kEffectorProperties); ++i) {
        const bool scaleYZ = i >= Effector::kScaleY;
        const char* name = scaleYZ && m_uniformScale ? "Scale X" : kEffectorProperties[i];
        BindEnvelope(kEffectorGroup, name, 0, &effector.m_effectorEnvelopes[i]);
    }
}

} // namespace Tessarine::FwdFX
