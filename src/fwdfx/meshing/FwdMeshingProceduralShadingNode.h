#pragma once
// "Procedural Shading Node": the procedural root that shades other objects'
// surfaces from its modelling tree instead of drawing one of its own (a
// modifier: it has no transform). Its "Attributes" give the effect colour,
// the fade distances, the blend amounts and whether normals and colours are
// changed; a new node changes normals only.

#include "fwd/meshing/MeshingProceduralShadingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingProceduralShadingNode
    : public MeshingNodeType<FwdBaseModifier, Fwd::MeshingProceduralShadingNode> {
public:
    FwdMeshingProceduralShadingNode();

    const char* GetTypeName() const override { return "Procedural Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;
    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
