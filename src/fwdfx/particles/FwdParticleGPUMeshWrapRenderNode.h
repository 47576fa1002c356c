#pragma once
// "Geometry Connection Renderer": the document side of the geometry
// connection renderer. Distances, lifetime and the use amount drive its
// envelopes; "Draw Triangles" and "Use Particle Colours" are copied; the
// "Lines" group feeds its line material and "Material" its own material.
// "Render Shader" is stored only.

#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

struct MeshWrapRendererValues : ParticleRendererValues {
    FXBase::Resource* m_renderShader = nullptr;
};

// A class of its own: answers, change and apply steps of its own.
class FwdParticleGPUMeshWrapRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUMeshWrapRenderNode, Fwd::ParticleGPUMeshWrapRenderNode,
                                    MeshWrapRendererValues> {
public:
    using R = Fwd::ParticleGPUMeshWrapRenderNode;
    using V = MeshWrapRendererValues;
    static constexpr const char* kClassId = "78272F87-BE6C-4A96-AE58-20804008EE5E";
    static constexpr const char* kUberShaderResourceTypes[] = {"E7D95F1F-F293-4266-B369-EC3C5865317C", nullptr};
    static constexpr const auto& kOwn = Fwd::kParticleGPUMeshWrapRenderNodeParameters;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kOwn, &R::m_minDistanceThreshold),
            Row::Of(kAttributes, kOwn, &R::m_distanceThreshold),
            Row::Of(kAttributes, kOwn, &R::m_connectionLifetime),
            LuminanceRandomnessRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            Row::Of(kAttributes, kOwn, &R::m_particleUseAmount),
            YesNo(Row{kAttributes, "Draw Triangles", "1"}.Copies(&R::m_drawTriangles)),
            YesNo(Row{kAttributes, "Use Particle Colours", "1"}.Copies(&R::m_useParticleColours)),
            Row{kAttributes, "Generator Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Render Shader", "0"}.Keeps(&V::m_renderShader).Accepts(kUberShaderResourceTypes),
    };

    // The line and material groups after the rows, and the lines' older names.
    FwdParticleGPUMeshWrapRenderNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    R& GetMeshWrapRenderer() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
