#pragma once
// The document side of the video filters that repeat one pass: a video
// filter node with an integer iteration count (group "Attributes").
// ApplyProperties copies the count into the target (the node passed in when
// it is of this run-time kind, else the embedded one; always the embedded
// one with alwaysOwn) and marks it for processing.

#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Runtime, bool alwaysOwn = false>
class FwdVideoIteratedFilter : public FwdVideoFilterNode<Runtime> {
public:
    FwdVideoIteratedFilter(const char* typeName, const char* countName) : FwdVideoFilterNode<Runtime>(typeName)
    {
        this->AddIntProperty("Attributes", countName, "1", &m_iterations);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& applied = this->ApplyTarget(target);
        Runtime& node = alwaysOwn ? this->m_node : applied;
        node.m_iterations = m_iterations;
        node.m_needsProcessing = 1;
    }

protected:
    int32_t m_iterations = 1;
};

} // namespace Tessarine::FwdFX
