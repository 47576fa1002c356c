#pragma once
// A field root whose state is a signed distance (negative inside, 1000 when
// cleared) instead of a colour: a 2D distance target or a 3D distance volume
// beside a velocity grid like a field's. Every update its direct children
// emit distances into it (combined by minimum), push its velocity and
// receive the result: the distance is carried along the velocity, kept
// close to a true distance (2D: surface particles and a 31 x 31 growth pass;
// 3D: "Renormalise Iterations" growth passes) and can be merged with a floor
// plane. The update runs as a pre-render operation.
//
// Sizes are clamped at every update: 3D sides to [1, 512], 2D to
// [1, 8192]; with "Up-Res Distance Field" the 3D distance volume is twice
// the velocity grid on each side, clamped to 512 after doubling.

#include "fwd/render/RenderJob.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RenderTarget;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class FieldLevelSetNode;
class Fluid2DSolver;
class Fluid3DSolver;
class RenderContext;
class RenderManager;

class FieldLevelSetPreRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 1000;
    explicit FieldLevelSetPreRender(FieldLevelSetNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    FieldLevelSetNode* m_node;
};

class FieldLevelSetPreviewJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;
    explicit FieldLevelSetPreviewJob(FieldLevelSetNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    FieldLevelSetNode* m_node;
};

class FieldLevelSetNode : public Scenegraph::WithParameters<FieldLevelSetNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectName = "FieldLevelSetShader.fx";
    static constexpr uint32_t kPrime = 2131;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr int32_t kMaxSize2D = 8192;
    static constexpr int32_t kMaxSize3D = 512;
    static constexpr int32_t kMaxRenormaliseIterations = 32;
    // The distance of a cleared field: far outside.
    static constexpr float kClearedDistance = 1000.0f;
    static constexpr float kSeedThreshold = 0.02f;

    FieldLevelSetNode();
    ~FieldLevelSetNode() override;
    FieldLevelSetNode(const FieldLevelSetNode&) = delete;
    FieldLevelSetNode& operator=(const FieldLevelSetNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void UpdateLevelSet(RenderContext* context, RenderManager* manager);
    void GenerateSurfaceParticles2D(RenderContext* context);
    void UpdateSurfaceParticles2D(RenderContext* context);
    void GrowDistance2D(D3D11::RenderTarget** distance, RenderContext* context);
    void Reinitialise3D(D3D11::VolumeTexture** distance, RenderContext* context);
    void BlendFloor(D3D11::VolumeTexture** distance, D3D11::VolumeTexture* velocity, RenderContext* context);
    void DrawSurfaceParticles(RenderContext* context);
    bool Is3D() const { return m_depth > 1; }
    // The size of the 3D distance volume for the (clamped) grid size.
    static void DistanceVolumeSize(int32_t w, int32_t h, int32_t d, bool upRes, int32_t out[3]);
    // The particle buffer's capacity: (w div 2) x (h div 2).
    static uint32_t ParticleCapacity(int32_t w, int32_t h);

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_velocityDampening;
    Scenegraph::Envelope m_lockedUpdateFramerate;
    Scenegraph::Envelope m_floorHeight;
    Scenegraph::Envelope m_floorBlend;

    D3D11::RenderTarget* m_distanceTarget2D = nullptr;
    D3D11::RenderTarget* m_velocityTarget2D = nullptr;
    D3D11::RenderTarget* m_displayDistanceTarget2D = nullptr;
    D3D11::VolumeTexture* m_distanceVolume = nullptr;
    D3D11::VolumeTexture* m_velocityVolume = nullptr;
    D3D11::VolumeTexture* m_displayDistanceVolume = nullptr;
    Scenegraph::BaseCameraNode* m_viewCamera = nullptr;
    int32_t m_width = 128, m_height = 128, m_depth = 1;
    int32_t m_visualise = 0;
    int32_t m_clearEveryFrame = 0;
    int32_t m_needsReset = 1;
    int32_t m_wasCleared = 0;
    int32_t m_lockUpdateRate = 0;
    int32_t m_wrapAtEdges = 1;
    int32_t m_renormaliseIterations = 2;
    int32_t m_upResDistance = 0;
    BaseShader* m_shaderInUse = nullptr;
    std::unique_ptr<Fluid2DSolver> m_solver2D;
    std::unique_ptr<Fluid3DSolver> m_solver3D;
    D3D11::StructuredBuffer* m_particleBuffer = nullptr;
    D3D11::StructuredBuffer* m_particleCountBuffer = nullptr;

    // The class's own effect, made with the first level set that draws on a device.
    BaseShader* GetClassShader();

private:
    BaseShader* EffectInUse();
    void PrepareGrids();
    void ReturnGrids2D();
    void ReturnGrids3D();
    void ReturnParticles();
    // Draws the technique over a new target like the slot's one and swaps it in.
    bool Replace2D(RenderContext* context, BaseShader* effect, const char* technique, D3D11::RenderTarget** slot);
    bool Replace3D(RenderContext* context, BaseShader* effect, const char* technique, D3D11::VolumeTexture** slot);
    void SetSizes(BaseShader* effect, uint32_t w, uint32_t h, uint32_t d);
    bool ChildActive(Scenegraph::BaseNode* child, RenderContext* context) const;

    BaseShader* m_classShader = nullptr; // one reference on the class effect
    BaseGeometry* m_quad = nullptr;      // one reference on the shared quad
    BaseGeometry* m_points = nullptr;    // the preview's point list
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArguments = nullptr;
    D3D11::GenerateDrawCall* m_drawCalls = nullptr; // writes the particle dispatch
    FieldLevelSetPreRender* m_preRender = nullptr;
    FieldLevelSetPreviewJob* m_previewJob = nullptr;
};

using FieldLevelSetParameter = Scenegraph::Parameter<FieldLevelSetNode>;
inline constexpr FieldLevelSetParameter kFieldLevelSetParameters[] = {
        {&FieldLevelSetNode::m_velocityDampening, "Velocity Dampening", "0.5"},
        {&FieldLevelSetNode::m_lockedUpdateFramerate, "Locked Update Framerate", "60"},
        FieldLevelSetParameter{&FieldLevelSetNode::m_floorHeight, "Floor Height", "-0.5"}.Feeds("FLOORLEVELPOS"),
        {&FieldLevelSetNode::m_floorBlend, "Floor Blend"},
};
constexpr const auto& ParametersOf(const FieldLevelSetNode*) { return kFieldLevelSetParameters; }

} // namespace Tessarine::Fwd
