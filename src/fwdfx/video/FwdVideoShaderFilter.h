#pragma once
// The document side of the video filters whose passes come from an effect
// the author may replace: a video filter node with the "Shader" resource
// property (shader resources only). ApplyProperties hands the selected
// resource's effect (null when none) to the target as its custom effect and
// marks it for processing.

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

template <class Runtime>
class FwdVideoShaderFilter : public FwdVideoFilterNode<Runtime> {
public:
    explicit FwdVideoShaderFilter(const char* typeName) : FwdVideoFilterNode<Runtime>(typeName)
    {
        using Row = FXBase::PropertyRow<Runtime, FwdVideoShaderFilter>;
        static const Row kRows[] = {
                Row{"Attributes", "Shader", "0"}
                        .Keeps(&FwdVideoShaderFilter::m_shaderResource)
                        .Accepts(kShaderResourceTypes),
        };
        FXBase::AddPropertyRows(*this, kRows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Runtime& node = this->ApplyTarget(target);
        node.m_customEffect = ShaderResource::GetShaderOf(m_shaderResource);
        node.m_needsProcessing = 1;
    }

protected:
    FXBase::Resource* m_shaderResource = nullptr;
};

} // namespace Tessarine::FwdFX
