#pragma once
// The document side of the video filters whose passes come from an effect
// the author may replace: a video filter node with the "Shader" resource
// property (shader resources only). ApplyProperties hands the selected
// resource's effect (null when none) to the target as its custom effect and
// marks it for processing.

#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

template <class Runtime>
class FwdVideoShaderFilter : public FwdVideoFilterNode<Runtime> {
public:
    explicit FwdVideoShaderFilter(const char* typeName) : FwdVideoFilterNode<Runtime>(typeName)
    {
        this->AddResourceProperty("Attributes", "Shader", "0", &m_shaderResource);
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
