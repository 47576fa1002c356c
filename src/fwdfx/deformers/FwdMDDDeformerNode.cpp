#include "fwdfx/deformers/FwdMDDDeformerNode.h"

#include "core/math/Keyframe.h"
#include "fwd/objects/MDDFile.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdMDDResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kMDDAttributes = "Attributes";

constexpr const char* kPlaybackTime = "Playback Time";
constexpr PropertyChoice kFalloffModes[] = {{0, "None"}, {1, "Blend"}, {2, "Additive"}};
constexpr PropertyChoice kLoopModes[] = {{0, "One Shot"}, {1, "Looping"}};

using MDDRow = FXBase::PropertyRow<TessarineResource::MDDNode, FwdMDDDeformerNode>;

} // namespace

const char* const FwdMDDDeformerNode::kClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";

FwdMDDDeformerNode::FwdMDDDeformerNode() : FwdBaseNode("MDD Deformer")
{
    BindSceneNode(&m_node);
    using N = TessarineResource::MDDNode;
    using T = FwdMDDDeformerNode;
    static const char* const kMDDTypes[] = {FwdMDDResource::kTypeId, nullptr};
    static const MDDRow kRows[] = {
            MDDRow{kMDDAttributes, "MDD File", "0"}.Keeps(&T::m_mddResource).Accepts(kMDDTypes),
            MDDRow{kMDDAttributes, kPlaybackTime, "0"}.Drives(&N::m_playbackTime),
            MDDRow{kMDDAttributes, "Playback Speed", "1"}.Drives(&N::m_playbackSpeed),
            MDDRow{kMDDAttributes, "Playback Offset", "0"}.Drives(&N::m_playbackOffset),
            MDDRow{kMDDAttributes, "Loop Start", "0"}.Drives(&N::m_loopStart),
            MDDRow{kMDDAttributes, "Falloff", "5"}.Drives(&N::m_falloff),
            MDDRow{kMDDAttributes, "Falloff Mode", "0"}.Copies(&N::m_falloffMode).NumberedChoices(kFalloffModes),
            MDDRow{kMDDAttributes, "Loop Mode", "0"}.Copies(&N::m_loopMode).NumberedChoices(kLoopModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

    const FXBase::Property* playbackTime = FindProperty(kMDDAttributes, kPlaybackTime);
    const Core::Keyframe* timeKeys = playbackTime ? playbackTime->GetKeyframe() : nullptr;
    const bool timeAnimated = timeKeys && timeKeys->GetNumKeys() > 0;
    // The speed envelope reads the property's own track (not owned), on the
    // document's time line like every bound property.
    if (!timeAnimated) node.BuildPlaybackTimeTrack();
}

} // namespace Tessarine::FwdFX
