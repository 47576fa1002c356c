/*
 * Gives every cloner effector its shared properties and answers the editor's questions about them.
 * The constructor ties each property to a member field. DescribeProperty tries the static answer
 * table first, then disables the falloff controls that the current mode does not use, and leaves
 * the rest to FwdBaseNode. Both halves find properties by their name strings, so a rename has to
 * be made in both.
 */
#include "fwdfx/FwdBaseMoEffectorNode.h"

#include "fwdfx/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyChoice> kApplyModes = {{0, "Add"}, {1, "Multiply"}, {2, "Replace"}};

const std::vector<PropertyAnswer>& Answers()
{
    // The numbers are the stored values, not list positions: "Box" comes last but is stored as 1.
    // The falloff modes must stay equal to the FalloffMode enum, which DescribeProperty compares
    // against.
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
    // The two texts are FALLOFF_INFINITE and FALLOFF_SPHERE. The field's own initialiser is the
    // sphere in both cases.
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
        // The property is read first because the bound field can lag behind an edit; the field
        // only stands in when the property is not found.
        const int32_t mode = modeProperty ? int32_t(modeProperty->GetChannelValue(0)) : m_falloffMode;
        const std::string& name = request.m_property->GetName();
        // Infinite (0) disables everything in the group but the mode itself. Sphere (6) disables
        // only the axis and the size, and linear (5) disables nothing.
        const bool disabled =
            ((name == "Invert Falloff" || name == "Falloff" || name == "Inner Falloff" || name == "Falloff Power") &&
             mode == FALLOFF_INFINITE) ||
            (name == "Linear Falloff Axis" && mode != FALLOFF_LINEAR) ||
            (name == "Falloff Size" && (mode == FALLOFF_INFINITE || mode == FALLOFF_SPHERE));
        // Only "disabled" is answered here; a control that the mode does use still goes to the
        // base class.
        if (disabled) {
            request.m_enabled = false;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
