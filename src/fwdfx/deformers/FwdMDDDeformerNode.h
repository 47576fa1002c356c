#pragma once
// "MDD Deformer": plays a point cache (or a chunk animation made of one)
// on the object node it hangs below. The node type feeds its embedded
// run-time point-cache node: the data of its "MDD File" resource, the
// playback envelopes and the falloff and loop modes. Without keys on
// "Playback Time" the playback time is the integral of "Playback Speed"
// over the time line; any key on "Playback Time" takes over the timing.

#include "fwd/objects/MDDNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMDDDeformerNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdMDDDeformerNode();
    ~FwdMDDDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "MDD Deformer"; }

    Fwd::MDDNode& GetMDDNode() { return m_node; }

private:
    FXBase::Resource* m_mddResource = nullptr;
    Fwd::MDDNode m_node;
};

} // namespace Tessarine::FwdFX
