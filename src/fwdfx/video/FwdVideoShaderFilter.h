#pragma once
// The document side of the video filters whose passes come from an effect
// the author may replace: a video filter type (see VideoTypeOf) whose rows
// begin with the "Shader" resource property (shader resources only).
// ApplyProperties hands the selected resource's effect (null when none) to
// the target as its custom effect and marks it for processing.

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoShaderOwner {
    FXBase::Resource* m_shaderResource = nullptr;
};

template <class Self, class Runtime>
class FwdVideoShaderFilter : public VideoTypeOf<Self, Runtime, VideoShaderOwner> {
public:
    using Row = FXBase::PropertyRow<Runtime, VideoShaderOwner>;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&VideoShaderOwner::m_shaderResource).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& node = this->ApplyTarget(target);
        node.m_customEffect = ShaderResource::GetShaderOf(this->m_shaderResource);
        node.m_needsProcessing = 1;
    }
};

} // namespace Tessarine::FwdFX
