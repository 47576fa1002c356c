#pragma once
// "Procedural Volume Tracer": the root that traces its modelling tree as a
// lit participating medium in screen space. Its "Attributes" give the
// colours, the density, depth and span thresholds, the two lights' shadow
// settings and the two shaders; the generated shader is kept in the
// document ("Baked Shader"), so a saved project traces without compiling.

#include "fwd/meshing/MeshingVolumetricRendererNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingVolumetricTracerNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingVolumetricRendererNode> {
public:
    FwdMeshingVolumetricTracerNode();

    const char* GetTypeName() const override { return "Procedural Volume Tracer"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's shadow volumes back before the
    // base handles it.
    void OnEvent(FXBase::Event& event) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    float m_colour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    int32_t m_shadowMapSize = 512;
    int32_t m_shadowMapSlices = 256;
    float m_ambientTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
