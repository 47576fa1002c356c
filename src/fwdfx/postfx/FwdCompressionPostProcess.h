#pragma once
// "DXT Compression" and "QDT Compression": one node type in two classes,
// differing only in the run-time compressor they embed. Each shows the
// layer's image as it looks after its block coding. Properties: "Shader"
// (a custom effect in place of the compressor's own) and "Active" (below
// 0.1 the image passes unchanged). Neither has the blend properties: the
// decoded image replaces the layer's whole. Only what every post-process
// node has is written, so any such node may receive it.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Self, class Runtime>
class CompressionTypeOf : public ShadedTypeOf<Self, FwdBaseModifier, Runtime> {
public:
    using ShaderNode = Fwd::BasePostProcessNode;
    using Row = FXBase::PropertyRow<Fwd::BasePostProcessNode, PostFxShaderValue>;
    static constexpr uint32_t kApplyTypeId = Fwd::BasePostProcessNode::kTypeId;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kGraphShape = FwdBasePostProcessNode::kGraphCategory;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kBasePostProcessParameters, &Fwd::BasePostProcessNode::m_active),
    };

    Runtime& GetPostProcess() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
