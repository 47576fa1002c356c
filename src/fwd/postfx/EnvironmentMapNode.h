#pragma once
// "Environment Map": lights the deferred renderer's surfaces with an
// environment image. The image (dual paraboloid: front half left, mirrored
// back half right; or equirectangular: longitude across, +y on top) is
// turned into a prefiltered cube of 512 x 512 faces and ten mips, mip i
// holding the environment filtered by a GGX lobe of roughness i / 10. The
// cube is kept while the image and the sample count hold.
//
// In the G-buffer pass (post job, priority 25000: after the layer's lights
// and early composition, before its composition) every sample of material
// with environment mapping whose object is selected by "Objects" gets the
// environment: a reflection (diffuse irradiance plus a roughness-filtered
// specular term), a refraction (index ratio 1.05) or the environment itself
// in place of its light (direct mapping).
//
// The effect "EnvmapShader" is shared by every node without a "Shader".

#include "core/math/Matrix44.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "fwd/raytrace/PrefilteredCubeSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class Texture;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class EnvironmentMapNode;

class EnvmapRenderJob : public RenderJob {
public:
    explicit EnvmapRenderJob(EnvironmentMapNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 25000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    EnvironmentMapNode* m_node; // the owner; cleared before it goes
};

class EnvironmentMapNode : public Scenegraph::WithParameters<EnvironmentMapNode, Scenegraph::Node>,
                           public PrefilteredCubeSource {
public:
    static constexpr uint32_t kPrime = 5303;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "EnvmapShader.fx";
    static constexpr int32_t kCubeSize = 512;
    static constexpr uint32_t kCubeMips = 10;
    enum Mapping : int32_t { kDualParaboloid = 0, kEquirectangular = 1 };
    enum ApplyMode : int32_t { kReflection = 0, kRefraction = 1, kDirectMapping = 2 };

    EnvironmentMapNode();
    ~EnvironmentMapNode() override;
    EnvironmentMapNode(const EnvironmentMapNode&) = delete;
    EnvironmentMapNode& operator=(const EnvironmentMapNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // "Objects", "Envmap Controller", "Envmap Image", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The job's work: the cube (made or kept), then the apply over every
    // deferred layer.
    void ApplyEnvironmentMap(RenderContext* context, RenderManager* manager);
    // A new prefiltered cube from the current source with n samples per
    // texel of the filtered mips; null without an effect, source or cube.
    D3D11::TextureArray* PrefilterEnvmap(RenderContext* context, int32_t sampleCount);

    // "Sample Quality" x 1024, within 32 ... 8192.
    static int32_t SampleCount(float quality);
    // Null until the first apply with a source.
    D3D11::TextureArray* GetPrefilteredCube() const override { return m_cube; }
    uint32_t GetPrefilterCount() const { return m_prefilters; }
    int32_t GetCubeSampleCount() const { return m_cubeSamples; }

    // The node type's texture (not owned); a different one (or mapping)
    // gives the cube back, so the next apply makes it again.
    void SetSourceTexture(D3D11::Texture* texture);
    D3D11::Texture* GetSourceTexture() const { return m_sourceTexture; }
    void SetMapping(int32_t mapping);
    // One reference; null uses the shared effect.
    void SetShader(BaseShader* shader);
    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_classEffect; }

    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_controller;
    ImageNodeInput m_image{"Envmap Image"};
    Scenegraph::Envelope m_brightness, m_specularAmount, m_diffuseAmount, m_sampleQuality;
    int32_t m_applyMode = kReflection;

private:
    void ReturnCube();
    D3D11::Texture* CurrentSource(RenderContext* context) const;
    bool SourceChanged(RenderContext* context, D3D11::Texture* source) const;
    // The revision of the still picture of the linked image plane (0 for
    // any other source).
    uint32_t LinkedImageRevision() const;

    D3D11::TextureArray* m_cube = nullptr; // borrowed from the cache, kept across frames
    D3D11::Texture* m_sourceTexture = nullptr;
    D3D11::Texture* m_cubeSource = nullptr; // what the cube was made from
    uint32_t m_cubeSourceRevision = 0;
    int32_t m_cubeSamples = 0;
    int32_t m_mapping = kEquirectangular;
    uint32_t m_prefilters = 0;
    EnvmapRenderJob* m_job = nullptr;                          // owned
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr;  // owned, made on first use
    BaseShader* m_shader = nullptr;                            // one reference
    BaseShader* m_classEffect = nullptr;                       // one reference on the shared effect
};

using EnvironmentMapNodeParameter = Scenegraph::Parameter<EnvironmentMapNode>;
inline constexpr EnvironmentMapNodeParameter kEnvironmentMapNodeParameters[] = {
        EnvironmentMapNodeParameter{&EnvironmentMapNode::m_brightness, "Brightness", "1.0"}.Feeds("BRIGHTNESS"),
        EnvironmentMapNodeParameter{&EnvironmentMapNode::m_specularAmount, "Specular Amount", "1.0"}.Feeds(
                "ENVMAPSPECULARAMOUNT"),
        EnvironmentMapNodeParameter{&EnvironmentMapNode::m_diffuseAmount, "Diffuse Amount", "1"}.Feeds(
                "ENVMAPDIFFUSEAMOUNT"),
        {&EnvironmentMapNode::m_sampleQuality, "Sample Quality", "1.0"},
};
constexpr const auto& ParametersOf(const EnvironmentMapNode*) { return kEnvironmentMapNodeParameters; }

static_assert(EnvironmentMapNode::kTypeId == kEnvironmentMapNodeTypeId);

} // namespace Tessarine::Fwd
