#include "fwdfx/deformers/FwdMDDDeformerNode.h"

#include "core/math/Keyframe.h"
#include "fwd/objects/MDDFile.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

void FwdMDDDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    const auto* resource = dynamic_cast<const FwdMDDResource*>(m_mddResource);
    if (resource && resource->GetChunkHandle()) node.SetChunkAnimation(resource->GetChunkHandle());
    else node.SetMDDFile(resource ? resource->GetMDDHandle() : nullptr);

    const FXBase::Property* playbackTime = FindProperty("Attributes", "Playback Time");
    const Core::Keyframe* timeKeys = playbackTime ? playbackTime->GetKeyframe() : nullptr;
    const bool timeAnimated = timeKeys && timeKeys->GetNumKeys() > 0;
    // The speed envelope reads the property's own track (not owned), on the
    // document's time line like every bound property.
    if (!timeAnimated) node.BuildPlaybackTimeTrack();
}

} // namespace Tessarine::FwdFX
