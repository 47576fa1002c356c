#pragma once
// Line renderer: segments between consecutive particle slots of one strand
// (particles an emitter spawned as one line), or from each of them to the
// position of a "Line Origin" node. One vertex per particle slot through
// the line effect, whose geometry stage makes a thin line (three one-pixel
// lines) or a camera-facing quad of "Line Thickness". The particles are
// depth-sorted every frame in the post-lighting job; the sorted list
// reaches only a replacement effect that declares it.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;

class ParticleGPULineRenderNode : public Scenegraph::WithParameters<ParticleGPULineRenderNode, ParticleGPURenderNode> {
public:
    static constexpr const char* kEffectName = "ParticleLineRenderShader.fx";
    enum LineOrigin : int32_t { kRandomParticles = 0, kOriginNode = 1 };

    ParticleGPULineRenderNode();
    ~ParticleGPULineRenderNode() override;

    // "Line Origin", then the family's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Pass 1, and pass -7 while "Cast Shadows" is set.
    bool WantsRenderPass(int32_t passType) override;
    // Sorts the particles (the sorted list stays with the sorter).
    void ExecutePostLighting(RenderContext* context, RenderManager* manager) override;
    void DrawPass(RenderContext* context, int32_t passType) override;
    // The frame's parameters into the active effect.
    void SetShaderParameters(RenderContext* context);

    ParticleDepthSorter& GetDepthSorter() { return m_depthSorter; }

    Scenegraph::NodeInput m_lineOrigin{"Line Origin", 1000};
    Scenegraph::Envelope m_lineThickness;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_dofAmount;
    Scenegraph::Envelope m_screenSizeMin;
    Scenegraph::Envelope m_screenSizeMax;
    Scenegraph::Envelope m_depthBias;
    D3D11::Texture* m_texture = nullptr; // not owned; not drawn
    int32_t m_thickLines = 0;
    int32_t m_castShadows = 1;
    int32_t m_lit = 1;
    int32_t m_sortParticles = 1;
    int32_t m_blendMode = 0;
    int32_t m_lineOriginMode = kRandomParticles;

protected:
    BaseShader* GetOwnShader() override;
    const char* GetLogSource() const override { return "ParticleGPULineRenderNode"; }
    void PrepareRenderDefaults() override;

private:
    BaseShader* m_ownShader = nullptr;          // one reference on the class effect
    D3D11::Texture* m_defaultTexture = nullptr; // one reference on the class's white texture
    Core::Ref<BaseGeometry> m_lineGeometry;
    ParticleDepthSorter m_depthSorter;
};

using ParticleGPULineRenderNodeParameter = Scenegraph::Parameter<ParticleGPULineRenderNode>;
inline constexpr ParticleGPULineRenderNodeParameter kParticleGPULineRenderNodeParameters[] = {
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_lineThickness, "Line Thickness", "1"},
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_particleAlpha, "Particle Alpha", "1"}.Feeds(
                "PARTICLEALPHA"),
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_dofAmount, "Dof Amount"},
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_screenSizeMin, "Screen Size Min"},
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_screenSizeMax, "Screen Size Max", "1"},
        ParticleGPULineRenderNodeParameter{&ParticleGPULineRenderNode::m_depthBias, "Depth Bias"},
};
constexpr const auto& ParametersOf(const ParticleGPULineRenderNode*) { return kParticleGPULineRenderNodeParameters; }

} // namespace Tessarine::Fwd
