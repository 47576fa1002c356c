#pragma once
// The ray-marching root: draws the distance field of its modelling tree
// without a mesh. Every pixel marches a ray through the generated distance
// function; a coarse pre-pass at an eighth of the viewport's resolution
// finds how far each ray may safely jump, the opaque pass marches on from
// there into the deferred renderer's G-buffer (writing the hit's depth, so
// that nearer objects occlude the field and the lighting rebuilds the
// hit's own position), and a blended pass adds a noisy translucent layer
// over the same field.
//
// The generated function takes world-space positions. The grid the
// modelling nodes sample their volumes on covers the unit box (-1 to 1,
// plus a one-cell margin) of the node linked to "Bounding Box", or of the
// root.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EffectRenderElement;
class MeshingRaymarcherJob;
class RenderManager;

class MeshingRaymarcherNode : public Scenegraph::WithParameters<MeshingRaymarcherNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 617;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kJobPriority = 5000000;
    // The pre-pass covers the viewport in blocks of this many pixels.
    static constexpr uint32_t kPreRayBlock = 8;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1 };

    MeshingRaymarcherNode();
    ~MeshingRaymarcherNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job's work: the children's grid resources, the tree's values
    // and the coarse pass into a borrowed target.
    void EvaluatePreRay(RenderContext* context);
    // The opaque ("RayMarchGBuffer", pass -5) or blended ("RayMarchAlpha",
    // pass 1) march; other passes draw nothing.
    void RayMarchMeshing(RenderContext* context, int32_t passType);
    // The grid's unit box in the world: S x U x M (row vectors).
    Core::Matrix44 GetGridToWorldTransform() const;
    // The pre-pass target's size for a viewport: an eighth, at least 1 x 1.
    static void PreRaySize(uint32_t viewportWidth, uint32_t viewportHeight, uint32_t& width, uint32_t& height);

    void SetMarchingCubesShader(BaseShader* shader);
    void SetLightingShader(BaseShader* shader);

    // ---- settings (the document's)
    uint32_t m_gridWidth = 256;
    uint32_t m_gridHeight = 256;
    uint32_t m_gridDepth = 256;
    TessarineResource::MaterialParameters m_material;
    int32_t m_coloursEnabled = 0;
    float m_colour[4] = {1, 1, 1, 1};

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_previousFrameFeedback;
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_minimumDistanceThreshold;

    // ---- state (for inspection)
    D3D11::RenderTarget* GetPreRayTarget() const { return m_preRayTarget; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }
    BaseShader* GetDrawingShader() const;
    MeshingRaymarcherJob* GetPreJob() const { return m_preRender.Get(); }

private:
    // The grid, feedback and threshold values of both passes.
    void SetMarchParameters(BaseShader* shader);
    static bool DrawElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                            int32_t passType, BaseShader* effect);

    Core::Ref<MeshingRaymarcherJob> m_preRender;
    Core::Ref<MeshingRaymarcherJob> m_postRender;
    Core::Ref<BaseShader> m_marchingCubesShader;
    Core::Ref<BaseShader> m_lightingShader;
    Core::Matrix44 m_gridToWorld;
    D3D11::VolumeTexture* m_previousDistance = nullptr; // never filled by this root
    D3D11::RenderTarget* m_preRayTarget = nullptr;
    // The full viewport the pre-pass measured (the march reads it too).
    float m_viewport[2] = {1, 1};
};

inline constexpr Scenegraph::Parameter<MeshingRaymarcherNode> kMeshingRaymarcherNodeParameters[] = {
        {&MeshingRaymarcherNode::m_previousFrameFeedback, "Previous Frame Feedback"},
        {&MeshingRaymarcherNode::m_visible, "Visible", "1.0"},
        {&MeshingRaymarcherNode::m_minimumDistanceThreshold, "Minimum Distance Threshold", "0.005"},
        {&MeshingRaymarcherNode::m_alpha, "Alpha", "1"},
        Scenegraph::ListedBlock<MeshingRaymarcherNode, &MeshingRaymarcherNode::m_material>(),
};
constexpr const auto& ParametersOf(const MeshingRaymarcherNode*) { return kMeshingRaymarcherNodeParameters; }

} // namespace Tessarine::Fwd
