#pragma once
// "Procedural Emitter": the node type of the field procedural emitter. It
// owns one Fwd::FieldMeshingEmitterNode, binds "Distance To Alpha Scale" and
// "Blend Amount" to its envelopes, pushes the blend mode and the document's
// template effect, and keeps the generated effect in the document
// ("Internal"/"Baked Shader") so that a loaded project plays without
// compiling its tree.

#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldMeshingEmitterNode : public MeshingNodeType<FwdBaseNode, Fwd::FieldMeshingEmitterNode> {
public:
    static const char* const kClassId;

    FwdFieldMeshingEmitterNode();

    const char* GetTypeName() const override { return "Procedural Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::Resource* m_shader = nullptr;
    int32_t m_blendMode = 1;
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
