#pragma once
// "MDD Deformer": plays a point cache (or a chunk animation made of one)
// on the object node it hangs below. The node type feeds its embedded
// run-time point-cache node: the data of its "MDD File" resource, the
// playback envelopes and the falloff and loop modes. Without keys on
// "Playback Time" the playback time is the integral of "Playback Speed"
// over the time line; any key on "Playback Time" takes over the timing.

#include "fwd/objects/MDDNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdMDDResource.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MDDDeformerValues {
    FXBase::Resource* m_mddResource = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMDDDeformerNode : public NodeTypeOf<FwdMDDDeformerNode, FwdBaseNode, Fwd::MDDNode, MDDDeformerValues> {
public:
    using N = TessarineResource::MDDNode;
    using Row = FXBase::PropertyRow<N, MDDDeformerValues>;
    static constexpr const char* kClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";
    static constexpr uint32_t kApplyTypeId = N::kTypeId;
    static constexpr PropertyChoice kFalloffModes[] = {{0, "None"}, {1, "Blend"}, {2, "Additive"}};
    static constexpr PropertyChoice kLoopModes[] = {{0, "One Shot"}, {1, "Looping"}};
    static inline const char* const kMDDTypes[] = {FwdMDDResource::kTypeId, nullptr};
    static constexpr Row kRows[] = {
            Row{"Attributes", "MDD File", "0"}.Keeps(&MDDDeformerValues::m_mddResource).Accepts(kMDDTypes),
            Row{"Attributes", "Playback Time", "0"}.Drives(&N::m_playbackTime),
            Row{"Attributes", "Playback Speed", "1"}.Drives(&N::m_playbackSpeed),
            Row{"Attributes", "Playback Offset", "0"}.Drives(&N::m_playbackOffset),
            Row{"Attributes", "Loop Start", "0"}.Drives(&N::m_loopStart),
            Row{"Attributes", "Falloff", "5"}.Drives(&N::m_falloff),
            Row{"Attributes", "Falloff Mode", "0"}.Copies(&N::m_falloffMode).NumberedChoices(kFalloffModes),
            Row{"Attributes", "Loop Mode", "0"}.Copies(&N::m_loopMode).NumberedChoices(kLoopModes),
    };

    // The rows, then the point cache (or chunk animation) of the resource
    // and, without keys on "Playback Time", the time track built from the
    // speed.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::MDDNode& GetMDDNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
