#pragma once
// "Planar Environment Map": reflects a flat image placed on a plane in the
// surfaces of the deferred renderer. The image covers the square [-1, 1]^2
// of the plane z = 0 of the controller's space (the first "Envmap
// Controller" link, else the node itself), seen by rays leaving towards +z.
// In the G-buffer pass (post job, priority 25000) every sample of material
// with environment mapping, of an object of "Objects", reflects its view ray
// about its normal, meets the plane and adds the image found there (at a
// mip chosen by the material's roughness; "Repeat", "Clamp" or "Border With
// Black" outside the square) weighted by a Fresnel term and "Brightness".
//
// The effect "PlanarEnvmapShader" is shared by every node without a
// "Shader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class PlanarEnvmapNode;

class PlanarEnvmapRenderJob : public RenderJob {
public:
    explicit PlanarEnvmapRenderJob(PlanarEnvmapNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 25000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    PlanarEnvmapNode* m_node; // the owner; cleared before it goes
};

class PlanarEnvmapNode : public Scenegraph::WithParameters<PlanarEnvmapNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectName = "PlanarEnvmapShader.fx";
    // Images this large each way get a mip chain of this many levels.
    static constexpr uint32_t kMipChainSize = 256;
    static constexpr uint32_t kMipLevels = 8;
    enum WrapMode : int32_t { kRepeat = 0, kClamp = 1, kBorderWithBlack = 2 };

    PlanarEnvmapNode();
    ~PlanarEnvmapNode() override;
    PlanarEnvmapNode(const PlanarEnvmapNode&) = delete;
    PlanarEnvmapNode& operator=(const PlanarEnvmapNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Envmap Image", "Objects", "Envmap Controller", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPlanarEnvmap(RenderContext* context, RenderManager* manager);

    // The mip levels an image of the size gets.
    static uint32_t MipLevelsFor(uint32_t width, uint32_t height);
    // A wrap mode as the sampler takes it (mod 3, never negative).
    static int32_t AddressMode(int32_t wrap);

    void SetSourceTexture(D3D11::Texture* texture) { m_sourceTexture = texture; }
    // One reference; null uses the shared effect.
    void SetShader(BaseShader* shader);
    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_classEffect; }

    ImageNodeInput m_image{"Envmap Image"};
    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_controller;
    Scenegraph::Envelope m_brightness;
    int32_t m_wrapU = kRepeat;
    int32_t m_wrapV = kRepeat;

private:
    D3D11::Texture* m_sourceTexture = nullptr;
    PlanarEnvmapRenderJob* m_job = nullptr;                   // owned
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr; // owned, made on first use
    BaseShader* m_shader = nullptr;                           // one reference
    BaseShader* m_classEffect = nullptr;                      // one reference on the shared effect
};

using PlanarEnvmapNodeParameter = Scenegraph::Parameter<PlanarEnvmapNode>;
inline constexpr PlanarEnvmapNodeParameter kPlanarEnvmapNodeParameters[] = {
        PlanarEnvmapNodeParameter{&PlanarEnvmapNode::m_brightness, "Brightness", "1.0"}.Feeds("BRIGHTNESS"),
};
constexpr const auto& ParametersOf(const PlanarEnvmapNode*) { return kPlanarEnvmapNodeParameters; }

} // namespace Tessarine::Fwd
