#include "fwdfx/deformers/FwdMDDDeformerNode.h"

#include "core/math/Keyframe.h"
#include "fwd/objects/MDDFile.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdMDDResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Falloff Mode", R::WIDGET_DROPDOWN, {{0, "None"}, {1, "Blend"}, {2, "Additive"}}, {}},
        {"Loop Mode", R::WIDGET_DROPDOWN, {{0, "One Shot"}, {1, "Looping"}}, {}},
        {"MDD File", 0, {}, {FwdMDDResource::kTypeId}},
    };
    return kAnswers;
}

} // namespace

const char* const FwdMDDDeformerNode::kClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";

FwdMDDDeformerNode::FwdMDDDeformerNode() : FwdBaseNode("MDD Deformer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "MDD File", "0", &m_mddResource);
    AddFloatProperty(kAttributes, "Playback Time", "0", &m_playbackTime);
    AddFloatProperty(kAttributes, "Playback Speed", "1", &m_playbackSpeed);
    AddFloatProperty(kAttributes, "Playback Offset", "0", &m_playbackOffset);
    AddFloatProperty(kAttributes, "Loop Start", "0", &m_loopStart);
    AddFloatProperty(kAttributes, "Falloff", "5", &m_falloff);
    AddIntProperty(kAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddIntProperty(kAttributes, "Loop Mode", "0", &m_loopMode);
}

FwdMDDDeformerNode::~FwdMDDDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdMDDDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    TessarineResource::MDDNode& node = FXBase::ApplyTargetOf<TessarineResource::MDDNode>(target, m_node);
    const auto* resource = dynamic_cast<const FwdMDDResource*>(m_mddResource);
    if (resource && resource->GetChunkHandle()) node.SetChunkAnimation(resource->GetChunkHandle());
    else node.SetMDDFile(resource ? resource->GetMDDHandle() : nullptr);

    BindEnvelope(kAttributes, "Playback Time", 0, &node.m_playbackTime);
    BindEnvelope(kAttributes, "Playback Offset", 0, &node.m_playbackOffset);
    BindEnvelope(kAttributes, "Loop Start", 0, &node.m_loopStart);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    const FXBase::Property* playbackTime = FindProperty(kAttributes, "Playback Time");
    const Core::Keyframe* timeKeys = playbackTime ? playbackTime->GetKeyframe() : nullptr;
    const bool timeAnimated = timeKeys && timeKeys->GetNumKeys() > 0;
    // The speed envelope reads the property's own track (not owned), on the
    // document's time line like every bound property.
    BindEnvelope(kAttributes, "Playback Speed", 0, &node.m_playbackSpeed);
    if (!timeAnimated) node.BuildPlaybackTimeTrack();
    node.m_falloffMode = m_falloffMode;
    node.m_loopMode = m_loopMode;
}

bool FwdMDDDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
