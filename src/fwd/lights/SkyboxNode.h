#pragma once
// The sky box: an environment image turned into a cube of six faces
// (+x, -x, +y, -y, +z, -z, the node's own axes) that the sky is drawn from
// and that other nodes read as environment light (the sky light through
// EnvironmentCubeSource). The source is a linked image ("Skybox Image") or
// the node type's texture, in one of three mappings: dual paraboloid (front
// half left, back half right), spherical (angular map, +z at the centre)
// or equirectangular (longitude across, +y at the top). A one-channel (grey)
// picture gives its grey to all three colours.
//
// The cube is rendered again only when the source or the fill values
// change, or every frame when dynamic. Its faces can go through a variable
// blur, and each of its mips is a 2 x 2 box blur of the one above, so a
// mip's mean is the face's mean. The sky is drawn around the camera in the
// forward (pass 0) and G-buffer (pass -5) passes of the current layer.
// The node's children make part of the sky: whenever the cube is made
// again they draw, in the sky's own space, into a layer of the node's that
// no pass of the frame draws, and the cube job draws that layer's elements
// over each face's fill, seen from the sky's centre (so a red sphere on +x
// reddens face +x and the light from there).
//
// The effect "SkyboxShader" is shared by every sky box.

#include "core/math/Matrix44.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/raytrace/SkyLightSources.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class Texture;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class SkyboxNode;

// Renders the node's cube before the frame's passes.
class SkyboxRenderJob : public RenderJob {
public:
    explicit SkyboxRenderJob(SkyboxNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 5000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    SkyboxNode* m_node; // the owner; cleared before it goes
};

// Adds the cube's light to each deferred layer after its lights.
class SkyboxEnvmapRenderJob : public LightingRenderJob {
public:
    explicit SkyboxEnvmapRenderJob(SkyboxNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 24500; }
    void EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer) override;

    SkyboxNode* m_node; // the owner; cleared before it goes
};

class SkyboxNode : public Scenegraph::WithParameters<SkyboxNode, Scenegraph::Node>, public EnvironmentCubeSource {
public:
    static constexpr uint32_t kPrime = 631;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "SkyboxShader.fx";
    static constexpr uint32_t kMipLevels = 6;
    enum SourceMapping : int32_t { kDualParaboloid = 0, kSpherical = 1, kEquirectangular = 2 };
    // Value changes at or below this do not render the cube again.
    static constexpr float kChangeThreshold = 0.001f;
    // The depth range the children are drawn into the faces with.
    static constexpr float kFaceNear = 0.2f;
    static constexpr float kFaceFar = 5000.0f;

    SkyboxNode();
    ~SkyboxNode() override;
    SkyboxNode(const SkyboxNode&) = delete;
    SkyboxNode& operator=(const SkyboxNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The current cube (left eye), null before the first render.
    D3D11::TextureArray* GetEnvironmentCubeArray() override { return m_cube; }
    const Core::Matrix44& GetEnvironmentCubeWorldMatrix() override { return m_worldMatrix; }
    D3D11::TextureArray* GetRightCube() const { return m_rightCube; }

    // The node type's texture (not owned); null clears.
    void SetSourceTexture(D3D11::Texture* texture) { m_sourceTexture = texture; }
    D3D11::Texture* GetSourceTexture() const { return m_sourceTexture; }
    // One reference; null uses the shared effect.
    void SetShader(BaseShader* shader);

    // The job's work: the cube's faces, blur and mips.
    void RenderCubeMap(RenderContext* context, RenderManager* manager);
    // The envmap job's work for one deferred layer: the tiles that hold lit
    // samples, then the cube's diffuse light (its cosine-weighted mean,
    // times "Brightness") added to their samples' lighting.
    void ApplyEnvironmentMap(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // The pre-blurred copy of the texture source (2N x 2N).
    void BlurSourceImage(RenderContext* context);

    // Face 0 heading +pi/2, 1 heading -pi/2, 2 pitch -pi/2, 3 pitch +pi/2,
    // 5 heading pi; 4 and any other index no turn (row vectors).
    static Core::Matrix44 GetCubeFaceRotation(int32_t face);
    // How many times the cube has been rendered (for the change rules).
    uint32_t GetCubeRenders() const { return m_cubeRenders; }
    D3D11::RenderTarget* GetPreBlurredSource() const { return m_preBlurred; }

    ImageNodeInput m_skyboxImage{"Skybox Image"};
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_fillBrightness;
    Scenegraph::Envelope m_size;
    Scenegraph::Envelope m_blurAmount;
    Scenegraph::Envelope m_preBlurAmount;
    Scenegraph::Envelope m_sourceScaleX;
    Scenegraph::Envelope m_sourceScaleY;
    int32_t m_sourceMapping = kSpherical;
    int32_t m_resolution = 1024;
    int32_t m_dynamic = 1;
    int32_t m_renderSky = 1;
    int32_t m_applyAsEnvironmentMap = 0;
    int32_t m_useBakedShadowsWithEnvmap = 1;
    int32_t m_stereoscopic = 0;

private:
    static bool SkyCallback(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);
    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_classEffect; }
    bool AcquireShared();
    // A cube of the resolution from the cache; null (with a record, once)
    // when the cache cannot make one.
    D3D11::TextureArray* BorrowCube(uint32_t mipLevels);
    void ReturnCube(D3D11::TextureArray*& cube);
    void ReturnPreBlurred();
    void FillFaces(RenderContext* context, D3D11::TextureArray* target, int32_t eye);
    void BlurFaces(RenderContext* context, D3D11::TextureArray* source, D3D11::TextureArray* target);
    void BuildMips(RenderContext* context, D3D11::TextureArray* cube);
    // The own layer's elements (the children's) over each face's fill.
    void DrawChildrenIntoFaces(RenderContext* context, RenderManager* manager, D3D11::TextureArray* faces);

    D3D11::TextureArray* m_previousCube = nullptr;
    D3D11::TextureArray* m_cube = nullptr;
    D3D11::TextureArray* m_rightCube = nullptr;
    D3D11::Texture* m_sourceTexture = nullptr;
    D3D11::Texture* m_lastSourceImage = nullptr;
    D3D11::Texture* m_fillSource = nullptr; // this frame's source image
    D3D11::RenderTarget* m_preBlurred = nullptr;
    float m_lastPreBlurAmount = 0.0f;
    float m_lastFillBrightness = 0.0f;
    bool m_mustFill = false;
    bool m_cubeRefused = false;
    uint32_t m_cubeRenders = 0;
    RenderLayer m_layer; // the children's, registered every frame
    SkyboxRenderJob* m_job = nullptr; // owned
    SkyboxEnvmapRenderJob* m_envmapJob = nullptr; // owned
    D3D11::DrawIndirectArgumentBuffer* m_envmapArguments = nullptr; // owned, made on first use
    BaseGeometry* m_skyGeometry = nullptr;
    BaseShader* m_shader = nullptr;      // one reference
    BaseShader* m_classEffect = nullptr; // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<SkyboxNode> kSkyboxNodeParameters[] = {
        {&SkyboxNode::m_brightness, "Brightness", "1"},
        {&SkyboxNode::m_fillBrightness, "Dual Paraboloid Brightness", "1"},
        {&SkyboxNode::m_size, "Size", "100"},
        {&SkyboxNode::m_blurAmount, "Blur Amount"},
        {&SkyboxNode::m_preBlurAmount, "Dual Paraboloid Blur Amount"},
        {&SkyboxNode::m_sourceScaleX, "Source Scale X", "1"},
        {&SkyboxNode::m_sourceScaleY, "Source Scale Y", "1"},
};
constexpr const auto& ParametersOf(const SkyboxNode*) { return kSkyboxNodeParameters; }

} // namespace Tessarine::Fwd
