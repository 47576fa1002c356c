/*
 * Keeps a bone's settings as document properties and copies them into a run-time bone when
 * properties are applied. The two pose actions connect both sides: recording reads the run-time
 * transform envelopes into the rest properties, while resetting writes the rest values into the
 * transform properties. Each action treats its own bone first, then recurses through the linked
 * child bones, and ends by applying the properties again.
 */
#include "fwdfx/rigs/FwdBone.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/TransformChannelNames.h"

#include <cmath>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kLimits = "Limits";
const char* const kTransform = "Transform";
const char* const kActive = "Active";
const char* const kWeightmapOnly = "Weightmap Only";
const char* const kRestLength = "Rest Length";
// Position X, Y, Z, then heading, pitch, bank: the order of the transform.
const char* const kRestNames[6] = {"Rest Position X", "Rest Position Y", "Rest Position Z",
                                   "Rest Heading",    "Rest Pitch",      "Rest Bank"};
constexpr float kDegreesToRadians = 0.017453292519943295f;

using SceneNode = Scenegraph::Node;
namespace Channels = Scenegraph::TransformChannelNames;

} // namespace

FwdBone::FwdBone()
{
    // The rest pose is kept in arrays that the pose actions read and write,
    // so the type registers its properties itself rather than by rows.
    AddIntProperty(kAttributes, kActive, "1", &m_active);
    AddStringProperty(kAttributes, "Weightmap Name", "", &m_weightMapName);
    AddIntProperty(kAttributes, kWeightmapOnly, "0", &m_weightMapOnly);
    AddFloatProperty(kAttributes, "Bone Strength", "1", &m_strength);
    // Indices 0 to 2 bind to the position and 3 to 5 to the rotation, shifted down by 3: i = 4
    // registers "Rest Pitch" on m_restRotation[1].
    for (int i = 0; i < 6; ++i)
        AddFloatProperty(kAttributes, kRestNames[i], "0", i < 3 ? &m_restPosition[i] : &m_restRotation[i - 3]);
    AddFloatProperty(kAttributes, kRestLength, "1", &m_restLength);
    AddFloatProperty(kLimits, "Heading Limits", "-360,360", m_headingLimits);
    AddFloatProperty(kLimits, "Pitch Limits", "-360,360", m_pitchLimits);
    AddFloatProperty(kLimits, "Bank Limits", "-360,360", m_bankLimits);
}

void FwdBone::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::Bone* bone = &FXBase::ApplyTargetOf<Scenegraph::Bone>(target, m_node);
    bone->SetWeightMapName(m_weightMapName.c_str());
    bone->SetName(GetName().c_str());
    bone->m_weightMapOnly = m_weightMapOnly;
    bone->m_boneActive = m_active;
    for (int i = 0; i < 3; ++i) {
        bone->m_restPosition[i] = m_restPosition[i];
        // The rest rotation is passed on without a unit change, unlike the limits below; recording
        // takes it straight from the rotation envelopes.
        bone->m_restDirection[i] = m_restRotation[i];
    }
    bone->m_restLength = m_restLength;
    bone->m_strength = m_strength;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the lower limit and 1 the upper; 90 degrees arrives as about 1.571, the
        // default 360 as about 6.283.
        bone->m_headingLimits[i] = m_headingLimits[i] * kDegreesToRadians;
        bone->m_pitchLimits[i] = m_pitchLimits[i] * kDegreesToRadians;
        bone->m_bankLimits[i] = m_bankLimits[i] * kDegreesToRadians;
    }
}

bool FwdBone::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The property pointer is tested before its name is read, so a request without a property goes
    // on to the base class.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND && request.m_property
        && (request.m_property->GetName() == kActive || request.m_property->GetName() == kWeightmapOnly)) {
        request.m_widgetKind = FXBase::PropertyRequest::WIDGET_CHECKBOX;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

void FwdBone::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    // RunAction compares against these same constants, so a button and its handler cannot drift
    // apart in spelling.
    for (const char* name : {kRecordRestPose, kResetToRestPose}) actions.push_back({name, 1, 0, 1});
}

void FwdBone::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kRecordRestPose) RecordRestPose();
    else if (name == kResetToRestPose) ResetToRestPose();
}

template <typename Visit>
void FwdBone::ForEachChildBone(Visit visit)
{
    // The layer is used unchecked, so callers must return early when there is none, as both pose
    // actions do.
    FXBase::Layer* layer = GetLayer();
    for (int32_t i = 0; i < GetNumChildLinks(); ++i) {
        FXBase::Node* child = layer->FindNodeByGuid(GetChildLink(i).m_guid);
        // A link whose node is not found in the layer is skipped, as are instances and nodes of
        // another class.
        if (!child || child->IsInstance() || child->GetClassId() != GetClassId()) continue;
        if (auto* bone = dynamic_cast<FwdBone*>(child)) visit(*bone);
    }
}

void FwdBone::WriteAttribute(const char* name, float value)
{
    // A property that is not found or is not numeric gives null from the cast, and nothing is
    // written.
    if (auto* property = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kAttributes, name)))
        property->SetChannelValue(value, 0);
}

void FwdBone::RecordRestPose()
{
    if (!GetLayer()) return;
    float pose[6];
    // The channel number is also the array index, so this relies on the six channels running from
    // 0 to 5 in the order of kRestNames.
    for (int32_t channel = SceneNode::kPositionX; channel <= SceneNode::kRotationBank; ++channel)
        pose[channel] = m_node.GetTransformEnvelope(channel)->GetValue();
    float length = m_restLength;
    // The length comes from the children in the scene graph, whereas the recursion further down
    // follows the document's child links.
    for (uint32_t i = 0; i < m_node.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = m_node.GetChild(i);
        if (!child || !child->IsKindOf(Scenegraph::Bone::kTypeId)) continue;
        auto* childBone = static_cast<Scenegraph::Bone*>(child);
        const float x = childBone->GetTransformEnvelope(SceneNode::kPositionX)->GetValue();
        const float y = childBone->GetTransformEnvelope(SceneNode::kPositionY)->GetValue();
        const float z = childBone->GetTransformEnvelope(SceneNode::kPositionZ)->GetValue();
        // A child's position is taken as its offset from this bone, so a child at (0, 3, 4) gives
        // a length of 5. Only the first child bone counts; later ones do not change the result.
        length = std::sqrt(x * x + y * y + z * z);
        break;
    }
    for (int i = 0; i < 6; ++i) WriteAttribute(kRestNames[i], pose[i]);
    WriteAttribute(kRestLength, length);
    ForEachChildBone([](FwdBone& bone) { bone.RecordRestPose(); });
    // Applied last, after the rest properties have been written, to bring the run-time bone in
    // step with them.
    ApplyProperties(GetSceneNode());
}

void FwdBone::ResetToRestPose()
{
    if (!GetLayer()) return;
    const float rest[] = {m_restPosition[0], m_restPosition[1], m_restPosition[2],
                          m_restRotation[0], m_restRotation[1], m_restRotation[2]};
    // Both arrays are read with the same index, so rest must keep the channel order: position X,
    // Y, Z, then heading, pitch, bank.
    for (int i = 0; i < 6; ++i) {
        if (auto* property = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kTransform, Channels::kByChannel[i])))
            property->SetChannelValue(rest[i], 0);
    }
    ForEachChildBone([](FwdBone& bone) { bone.ResetToRestPose(); });
    ApplyProperties(GetSceneNode());
}

} // namespace Tessarine::FwdFX
