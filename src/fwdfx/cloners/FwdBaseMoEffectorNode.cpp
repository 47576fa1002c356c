/*
 * Declares the property rows that the effector node types share, tells the editor which of them
 * apply, and pushes their values into a run-time effector. The constructor adds the attribute and
 * falloff rows for every effector, while the "Effector Transform" group exists only if a derived
 * type calls the Add methods. On apply, the row table copies most values, and the fields kept in
 * the node itself are pushed by hand. The transform group is pushed separately by
 * ApplyEffectorTransform, which finds the properties by group and name, so the names used when
 * adding and binding must agree.
 */
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/TransformChannelNames.h"

#include <array>
#include <cstring>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Effector = Scenegraph::BaseMoEffectorNode;

// Also a lookup key: GetRuntimeValue, DescribeAppliedChannels and ApplyEffectorTransform find the
// group by this exact text.
constexpr const char* kEffectorGroup = "Effector Transform";
// The falloff group and its first value share the name.
constexpr const char* kFalloff = "Falloff";
constexpr const char* kFalloffMode = "Falloff Mode";
constexpr const char* kLinearFalloffAxis = "Linear Falloff Axis";
constexpr const char* kFalloffPower = "Falloff Power";
constexpr const char* kFalloffSize = "Falloff Size";
constexpr const char* kInvertFalloff = "Invert Falloff";
// No row is added under this name here; DescribeAppliedChannels matches it for the effector types
// that have such a property.
constexpr const char* kUniformRandomScale = "Uniform Random Scale";
constexpr const char* kInnerFalloff = "Inner Falloff";
constexpr const char* kUniformScale = "Uniform Scale";
constexpr int32_t kBaseMoCheckBox = Request::WIDGET_CHECKBOX;
// The transform channel names, in the order of the run-time effector's
// envelopes.
const auto& kEffectorProperties = Scenegraph::TransformChannelNames::kByChannel;
constexpr FXBase::PropertyChoice kApplyModes[] = {{0, "Add"}, {1, "Multiply"}, {2, "Replace"}};
constexpr FXBase::PropertyChoice kSpaces[] = {{0, "Effector - World"}, {1, "Cloner"}};
// The numbers are the FalloffMode values, not positions in the list, which is why they run 0, 5,
// 6, 9, 1. DescribeProperty compares the property's value with that enum, so an entry may be moved
// but not renumbered.
constexpr FXBase::PropertyChoice kFalloffModes[] = {
        {0, "Infinite"}, {5, "Linear"}, {6, "Sphere"}, {9, "Procedural"}, {1, "Box"}};
// Each number is twice the axis index, plus one for the negative direction: "-Y" is 2 * 1 + 1 = 3.
constexpr FXBase::PropertyChoice kFalloffAxes[] = {{0, "+X"}, {1, "-X"}, {2, "+Y"}, {3, "-Y"}, {4, "+Z"}, {5, "-Z"}};

using EffectorRow = FXBase::PropertyRow<Effector, FwdBaseMoEffectorNode>;

} // namespace

FwdBaseMoEffectorNode::FwdBaseMoEffectorNode(const char* displayName, bool infiniteFalloff) : FwdBaseNode(displayName)
{
    SetColour(0x7DAA78);
    using T = FwdBaseMoEffectorNode;
    // The falloff mode's default is the only row the two kinds of effector
    // differ in.
    constexpr auto rows = [](const char* falloffMode) {
        return std::array{
                EffectorRow::Of("Attributes", Scenegraph::kBaseMoEffectorNodeParameters, &Effector::m_blendAmount),
                EffectorRow{"Attributes", "Space", "0"}.Copies(&Effector::m_spaceMode).NumberedChoices(kSpaces),
                EffectorRow{kFalloff, kFalloffMode, falloffMode}
                        .Copies(&Effector::m_falloffMode)
                        .NumberedChoices(kFalloffModes),
                EffectorRow{kFalloff, kLinearFalloffAxis, "0"}
                        .Copies(&Effector::m_linearFalloffAxis)
                        .NumberedChoices(kFalloffAxes),
                EffectorRow::Of(kFalloff, Scenegraph::kBaseMoEffectorNodeParameters, &Effector::m_falloff)
                        .Default("10"),
                EffectorRow::Of(kFalloff, Scenegraph::kBaseMoEffectorNodeParameters, &Effector::m_innerFalloff),
                EffectorRow::Of(kFalloff, Scenegraph::kBaseMoEffectorNodeParameters, &Effector::m_falloffPower),
                EffectorRow{kFalloff, kFalloffSize, "1,1,1"}.Keeps(&T::m_falloffSize),
                EffectorRow{kFalloff, kInvertFalloff, "0"}
                        .Copies(&Effector::m_invertFalloff)
                        .Widget(Request::WIDGET_CHECKBOX),
        };
    };
    // Both tables are compile-time constants with static storage, so the pointer handed to
    // KeepRowTable outlives the constructor. The default is text that must name a number in
    // kFalloffModes: "0" is infinite, "6" is sphere.
    static constexpr auto kInfiniteRows = rows("0");
    static constexpr auto kSphereRows = rows("6");
    // Both arrays have the same type, so the reference binds to one of them directly and no
    // temporary copy is made.
    const auto& kept = infiniteFalloff ? kInfiniteRows : kSphereRows;
    // ApplyProperties uses m_rows without a null check, so it has to be set here, for every
    // effector.
    m_rows = &FXBase::KeepRowTable<Effector, FwdBaseMoEffectorNode>(*this, kept.data(), kept.size(), nullptr, this, 0u);
    // The limits are set on the finished properties, so this must follow the row table. The first
    // pass looks up "Falloff" inside the group "Falloff"; its default of 10 is the top of the
    // range. A property that is not found or is not a number is skipped.
    for (const char* name : {kFalloff, kInnerFalloff}) {
        if (auto* ranged = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kFalloff, name))) {
            ranged->SetMinValue(0.0f);
            ranged->SetMaxValue(10.0f);
        }
    }
    // A null display name becomes an empty node name, so SetName is not handed a null pointer.
    SetName(displayName ? displayName : "");
}

FwdBaseMoEffectorNode::~FwdBaseMoEffectorNode() = default;

// Answers only the case "this control is disabled". Everything else, including a falloff control
// that the mode does use, goes on to FwdBaseNode, which may still have its own answer.
bool FwdBaseMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property) {
        // The falloff controls that the current mode does not use.
        const auto* modeProperty = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kFalloff, kFalloffMode));
        // The mode is read from the property, not from the run-time effector, so the answer
        // follows an edit before it is applied. If the property is missing, the mode counts as
        // sphere.
        const int32_t mode = modeProperty ? int32_t(modeProperty->GetChannelValue(0)) : FALLOFF_SPHERE;
        const std::string& name = request.m_property->GetName();
        // Infinite (0) disables all six controls named here. Sphere (6) disables the axis and the
        // size, box (1) and procedural (9) only the axis, and linear (5) none. The test goes by
        // property name alone, whatever the group.
        const bool disabled =
                ((name == kInvertFalloff || name == kFalloff || name == kInnerFalloff || name == kFalloffPower)
                 && mode == FALLOFF_INFINITE)
                || (name == kLinearFalloffAxis && mode != FALLOFF_LINEAR)
                || (name == kFalloffSize && (mode == FALLOFF_INFINITE || mode == FALLOFF_SPHERE));
        if (disabled) {
            request.m_enabled = false;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

// The base's step runs even for a type without an effector; the rest is then left out. Otherwise
// the values go to the node ApplyTargetOf picks, which may be the given target instead of the
// embedded effector, so the writes must go through `e` and not `own`.
void FwdBaseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Effector* own = GetEffectorNode();
    if (!own) return;
    Effector& e = FXBase::ApplyTargetOf<Effector>(target, *own);
    m_rows->ApplyTo(*this, e);
    // The falloff size is a row kept in this node, so it is pushed by hand. It has three
    // components; the fourth float of the field is not copied.
    std::copy(m_falloffSize, m_falloffSize + 3, e.m_falloffSize);
}

// The index of the matching channel name is also the index of the effector's envelope: "Scale X"
// is the seventh name, so it answers with m_effectorEnvelopes[6]. A null property, another group
// or an unknown name falls through to the base.
FXBase::RuntimeEnvelope* FwdBaseMoEffectorNode::GetRuntimeValue(FXBase::Property* property)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    Effector* effector = GetEffectorNode();
    if (group && effector && group->GetName() == kEffectorGroup) {
        for (size_t i = 0; i < std::size(kEffectorProperties); ++i) {
            if (property->GetName() != kEffectorProperties[i]) continue;
            FXBase::RuntimeNode* scene = GetSceneNode();
            // The envelope is searched by name on the scene node, so that node must first prove to
            // stand for this very effector. If it does not, the answer is null and not an envelope
            // of some other node.
            if (!scene || FXBase::SceneNodeOf(scene) != effector) return nullptr;
            return scene->FindEnvelope(effector->m_effectorEnvelopes[i].GetName());
        }
    }
    return FwdBaseNode::GetRuntimeValue(property);
}

void FwdBaseMoEffectorNode::AddEffectorTransformProperties()
{
    // In channel order, so the single "1" is position Y. The values match the initialiser of
    // m_effectorTransform, and the two should be changed together.
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyModeProperties();
}

// The parameter is really a pointer, so the compiler does not check its length: the caller must
// supply one default for each channel name. Each property is bound to the element of
// m_effectorTransform with the same index.
void FwdBaseMoEffectorNode::AddEffectorTransformValues(const char* const defaults[9])
{
    for (size_t i = 0; i < std::size(kEffectorProperties); ++i)
        AddFloatProperty(kEffectorGroup, kEffectorProperties[i], defaults[i], &m_effectorTransform[i]);
}

// The switch is kept in the node and has no counterpart pushed into the effector.
// ApplyEffectorTransform reads it to choose which property feeds the scale channels, so the
// returned row table need not be stored.
void FwdBaseMoEffectorNode::AddUniformScaleProperty()
{
    static const EffectorRow kRows[] = {
            EffectorRow{kEffectorGroup, kUniformScale, "0"}
                    .Keeps(&FwdBaseMoEffectorNode::m_uniformScale)
                    .Widget(kBaseMoCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows);
}

void FwdBaseMoEffectorNode::AddApplyModeProperties()
{
    static const EffectorRow kRows[] = {
            EffectorRow{kEffectorGroup, "Position Apply Mode", "0"}
                    .Copies(&Effector::m_applyModePosition)
                    .NumberedChoices(kApplyModes),
            EffectorRow{kEffectorGroup, "Rotation Apply Mode", "0"}
                    .Copies(&Effector::m_applyModeRotation)
                    .NumberedChoices(kApplyModes),
            EffectorRow{kEffectorGroup, "Scale Apply Mode", "0"}
                    .Copies(&Effector::m_applyModeScale)
                    .NumberedChoices(kApplyModes),
    };
    // These rows copy into the run-time effector, so the table is stored for
    // ApplyEffectorTransform to push. It stays null in a type that does not call this method.
    m_applyModeRows = &FXBase::AddPropertyRows(*this, kRows);
}

// The three switches are kept in the node and reach an effector only through GetAppliedChannels. A
// type that does not add them keeps the initial ones, so its mask has all three channels: 1 + 2 +
// 4 = 7.
void FwdBaseMoEffectorNode::AddApplyToProperties()
{
    using T = FwdBaseMoEffectorNode;
    static const EffectorRow kRows[] = {
            EffectorRow{kEffectorGroup, "Apply To Position", "1"}.Keeps(&T::m_applyToPosition).Widget(kBaseMoCheckBox),
            EffectorRow{kEffectorGroup, "Apply To Rotation", "1"}.Keeps(&T::m_applyToRotation).Widget(kBaseMoCheckBox),
            EffectorRow{kEffectorGroup, "Apply To Scale", "1"}.Keeps(&T::m_applyToScale).Widget(kBaseMoCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows);
}

int32_t FwdBaseMoEffectorNode::GetAppliedChannels() const
{
    return AppliedChannels(m_applyToPosition != 0, m_applyToRotation != 0, m_applyToScale != 0);
}

// Position and scale without rotation give 1 | 4 = 5. Being static, it can also build a mask from
// flags that are not this node's fields.
int32_t FwdBaseMoEffectorNode::AppliedChannels(bool position, bool rotation, bool scale)
{
    return (position ? Effector::kChannelPosition : 0) | (rotation ? Effector::kChannelRotation : 0)
           | (scale ? Effector::kChannelScale : 0);
}

// Meant to be asked before the general DescribeProperty: true means the request is answered, false
// that the caller must pass it on. "Scale X" is never hidden here, because it drives all three
// scale channels while the uniform scale is set.
bool FwdBaseMoEffectorNode::DescribeAppliedChannels(FXBase::PropertyRequest& request)
{
    const std::string name = request.m_property ? request.m_property->GetName() : std::string();
    if (request.m_code == Request::REQUEST_WIDGET_KIND && name == kUniformRandomScale) {
        request.m_widgetKind = Request::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        // Read from the property: its bound field is only refreshed when the
        // properties are evaluated.
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        const auto* uniform = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kEffectorGroup, kUniformScale));
        // "Scale Y" and "Scale Z" count only inside "Effector Transform", so properties of the
        // same name in another group stay visible. "Uniform Random Scale" is matched in any group.
        const bool hiddenByUniform =
                name == kUniformRandomScale
                || (group && group->GetName() == kEffectorGroup && (name == "Scale Y" || name == "Scale Z"));
        if (hiddenByUniform && uniform && uniform->GetChannelValue(0) != 0.0f) {
            request.m_visible = false;
            return true;
        }
    }
    return false;
}

// Reads m_uniformScale from the field, so the node's properties must have been evaluated first;
// EffectorTypeOf does this by calling the base's ApplyProperties before it.
void FwdBaseMoEffectorNode::ApplyEffectorTransform(Effector& effector)
{
    if (m_applyModeRows) m_applyModeRows->ApplyTo(*this, effector);
    for (size_t i = 0; i < std::size(kEffectorProperties); ++i) {
        // With the uniform scale set, the envelopes of scale Y and Z are bound to "Scale X"; with
        // it clear, each is bound to its own property. The name is chosen again on every call, so
        // a change of the switch takes effect at the next apply.
        const bool scaleYZ = i >= Effector::kScaleY;
        const char* name = scaleYZ && m_uniformScale ? "Scale X" : kEffectorProperties[i];
        BindEnvelope(kEffectorGroup, name, 0, &effector.m_effectorEnvelopes[i]);
    }
}

} // namespace Tessarine::FwdFX
