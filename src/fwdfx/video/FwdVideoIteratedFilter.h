#pragma once
// The document side of the video filters that repeat one pass: a video
// filter type (see VideoTypeOf) whose rows begin with an integer iteration
// count (group "Attributes") named countName. ApplyProperties copies the
// count into the target (the node passed in when it is of this run-time
// kind, else the embedded one; always the embedded one with alwaysOwn) and
// marks it for processing.

#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The names of the counts: the resampling filters count halvings or
// doublings, the others the size of their effect.
inline constexpr const char* kIterations = "Iterations";
inline constexpr const char* kEffectSizeIterations = "Iterations (Effect Size)";

struct VideoIterationCount {
    int32_t m_iterations = 1;
};

// Owned: VideoIterationCount, or a type's own values beside the count.
template <class Self, class Runtime, const char* const& countName, bool alwaysOwn = false,
          class Owned = VideoIterationCount>
class FwdVideoIteratedFilter : public VideoTypeOf<Self, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr Row CountRow() { return Row{"Attributes", countName, "1"}.Keeps(&Owned::m_iterations); }
    static constexpr Row kRows[] = {CountRow()};

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& applied = this->ApplyTarget(target);
        Runtime& node = alwaysOwn ? this->m_node : applied;
        node.m_iterations = this->m_iterations;
        node.m_needsProcessing = 1;
    }
};

} // namespace Tessarine::FwdFX
