#pragma once
// The document side of the video filters that repeat one pass: a video
// filter type (see VideoTypeOf) whose rows begin with an integer iteration
// count (group "Attributes"), kept in Owned. ApplyProperties copies the
// count into the target (the node passed in when it is of this run-time
// kind, else the embedded one; always the embedded one where the type says
// kCountIntoOwnNode) and marks it for processing. A type declared beside
// its run-time class (DeclaredNodeType) gives its rows as kFilterRows
// (fwd/video/VideoFilterDeclaration.h), its count kept by this layer; a
// class gives its kRows, beginning with CountRow.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>
#include <string_view>

namespace Tessarine::FwdFX {

struct VideoIterationCount {
    int32_t m_iterations = 1;
};

// Owned: VideoIterationCount, or a type's own values beside the count.
template <class Self, class Runtime, class Owned = VideoIterationCount>
class FwdVideoIteratedFilter : public VideoTypeOf<Self, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr Row CountRow(const char* name) { return Row{"Attributes", name, "1"}.Keeps(&Owned::m_iterations); }

    FwdVideoIteratedFilter()
    {
        if constexpr (requires { Self::kFilterRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& applied = this->ApplyTarget(target);
        Runtime& node = CountIntoOwnNode() ? this->m_node : applied;
        node.m_iterations = this->m_iterations;
        node.m_needsProcessing = 1;
    }

private:
    static constexpr bool CountIntoOwnNode()
    {
        if constexpr (requires { Self::kCountIntoOwnNode; }) return Self::kCountIntoOwnNode;
        else return false;
    }

    // The rows of a declared type, its count kept in the layer's member.
    template <class S>
    static constexpr auto kKeptRows =
            KeepDeclaredRows<Runtime, Owned>(S::kFilterRows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                const std::string_view name = d.m_name;
                if (d.m_kind != FXBase::kRowInt
                    || (name != Fwd::kIterationsName && name != Fwd::kEffectSizeIterationsName))
                    return false;
                row = CountRow(d.m_name);
                return true;
            });
};

} // namespace Tessarine::FwdFX
