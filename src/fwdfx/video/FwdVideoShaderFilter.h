#pragma once
// The document side of the video filters whose passes come from an effect
// the author may replace: the embedded run-time node, the "Shader"
// resource property (shader resources only) and the type name, which is
// also the new node's name. ApplyProperties hands the selected resource's
// effect (null when none) to the target as its custom effect and marks it
// for processing.

#include "fwd/video/VideoProcessingBaseNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

template <class Runtime>
class FwdVideoShaderFilter : public FwdBaseVideoProcessingNode {
public:
    explicit FwdVideoShaderFilter(const char* typeName)
        : FwdBaseVideoProcessingNode(typeName, true, false, false), m_typeName(typeName)
    {
        BindSceneNode(&m_node);
        AddResourceProperty("Attributes", "Shader", "0", &m_shaderResource);
        SetName(typeName);
    }
    ~FwdVideoShaderFilter() override { BindSceneNode(nullptr); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseVideoProcessingNode::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, m_node, Fwd::VideoProcessingBaseNode::kTypeId);
        node.m_customEffect = ShaderResource::GetShaderOf(m_shaderResource);
        node.m_needsProcessing = 1;
    }
    const char* GetTypeName() const override { return m_typeName; }
    Runtime& GetRuntimeNode() { return m_node; }

protected:
    Runtime m_node;
    FXBase::Resource* m_shaderResource = nullptr;

private:
    const char* m_typeName;
};

} // namespace Tessarine::FwdFX
