#pragma once
// "Bake Lighting": freezes the lighting of the objects below it. The
// children render into the node's own layer; before the frame's passes the
// bake job lights each of their objects once with the lights linked to
// "Bake Lights" (sky lights among them) and hands the result to the objects'
// render elements, either as a light texture in the object's texture space
// (drawn through the node's UV camera into the layer's G-buffer, lit,
// composited and spread into the UV gutters) or as one colour per triangle
// corner (oversampled records lit as a point list). The elements then go
// back to the parent's layer and draw with their baked light, and the
// lights linked to "Bake Lights" leave the baked objects out of their live
// lighting; other lights still light them live.
//
// Results are kept per scene node from frame to frame; with "Continuous
// Baking" above 0.5 they are dropped every frame and everything is baked
// again. Main thread only.

#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"
#include "fwd/cameras/UVCameraNode.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BakeLightingNode;
class BaseShader;
class RenderElement;
class RenderManager;
struct ObjectInstanceData;

// The bake's lighting layer: nothing of its own beyond its class.
class BakeLightingRenderLayer : public RenderLayer {};

// Marks the baked objects in the linked sky lights (before their maps).
class BakeLightingSetMasksJob : public RenderJob {
public:
    explicit BakeLightingSetMasksJob(BakeLightingNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 0; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    BakeLightingNode* m_node; // cleared when the node goes
};

// Bakes what the cache lacks and hands the elements back (after the maps).
class BakeLightingJob : public RenderJob {
public:
    explicit BakeLightingJob(BakeLightingNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 50000; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    BakeLightingNode* m_node;
};

// Draws the last baked texture as an inset.
class BakeLightingPreviewJob : public RenderJob {
public:
    explicit BakeLightingPreviewJob(BakeLightingNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 5000; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    BakeLightingNode* m_node;
};

class BakeLightingNode : public Scenegraph::WithParameters<BakeLightingNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 2411;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "BakeLightingShader.fx";
    static constexpr int32_t kMinSize = 4;
    static constexpr int32_t kMaxSize = 8192;
    static constexpr uint32_t kMaxSamplesPerVertex = 32;
    static constexpr int32_t kGutterPasses = 2;
    enum BakeTarget : uint32_t { kTextures = 0, kVertexColours = 1 };

    // What has been baked for one scene node.
    struct CacheEntry {
        Scenegraph::BaseNode* m_node = nullptr;
        D3D11::RenderTarget* m_target = nullptr;        // texture bakes
        D3D11::StructuredBuffer* m_colours = nullptr;   // vertex-colour bakes
    };

    BakeLightingNode();
    ~BakeLightingNode() override;
    BakeLightingNode(const BakeLightingNode&) = delete;
    BakeLightingNode& operator=(const BakeLightingNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // Cameras below a baking node never become the active camera.
    void CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key) override;
    void ReleaseFrameResources() override { ReleaseBakeCache(); }
    // "Bake Lights".
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- the jobs' bodies
    void MarkBakedObjects(RenderManager* manager);
    void BakeObjects(RenderContext* context, RenderManager* manager);
    void DrawPreview(RenderContext* context);

    // ---- the two bake modes
    void BakeTextures(RenderContext* context, RenderManager* manager);
    void BakeVertexColours(RenderContext* context, RenderManager* manager);
    // One object's corners lit: a borrowed buffer of one RGBA8 word per
    // triangle corner (the caller owns it), or null when the instance lacks
    // positions, indices, vertices or triangles, or nothing can be borrowed.
    D3D11::StructuredBuffer* BakeObjectVertexColours(RenderContext* context, RenderManager* manager,
                                                     const ObjectInstanceData& instance, uint32_t materialIndex);
    void ReleaseBakeCache();
    // The geometry of a baked node as this frame drew it: an object-input
    // provider's record, else a "Shape 3D"'s mesh or a baked surface net's
    // prepared frame (one corner per point); in all the points and
    // their normals (m_vertexBuffer, m_vertexNormalBuffer), the corners'
    // normals (m_normalBuffer) and points (m_triangleIndexBuffer). False
    // for other nodes and shapes without a triangle mesh.
    static bool GetBakeInstance(ObjectInstanceData& instance, RenderContext& context, Scenegraph::BaseNode* node);

    // Bit (object index mod 32) of every element of the bake layer.
    uint32_t ComputeObjectMask(const RenderManager* manager) const;
    // The effect in use: the document's, else the shared one (null when it
    // cannot be made).
    BaseShader* GetEffect();
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    // Samples per triangle corner, clamped to [1, 32].
    uint32_t SamplesPerVertex() const;

    BakeLightingRenderLayer& GetLayer() { return m_layer; }
    const DynamicArray<CacheEntry>& GetBakeCache() const { return m_bakeCache; }
    D3D11::RenderTarget* GetLastResult() const { return m_lastResult; }
    int32_t GetParentLayerIndex() const { return m_parentLayerIndex; }

    Scenegraph::NodeInput m_bakeLights;
    Scenegraph::Envelope m_continuousBaking;
    Scenegraph::Envelope m_sampleSpreadArea;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_passThrough = 0;
    int32_t m_showRenderedTexture = 0;
    uint32_t m_bakeTarget = kTextures;
    uint32_t m_samplesPerVertex = 1;

private:
    bool ContinuousBaking() { return m_continuousBaking.GetValue() > 0.5f; }
    void ReportSamplesPerVertex();
    const CacheEntry* FindCacheEntry(const Scenegraph::BaseNode* node) const;
    // Every element of both lists drawn into the bake layer, in order.
    template <class Visit>
    void ForEachBakedElement(RenderManager* manager, Visit&& visit) const;
    void RenderObjectToUVs(RenderContext* context, RenderManager* manager, RenderElement* element);

    BakeLightingRenderLayer m_layer;
    Core::Ref<BakeLightingSetMasksJob> m_setMasksJob;
    Core::Ref<BakeLightingJob> m_bakeJob;
    Core::Ref<BakeLightingPreviewJob> m_previewJob;
    BaseShader* m_effect = nullptr;       // the document's (not owned)
    BaseShader* m_sharedEffect = nullptr; // one reference on the shared one
    int32_t m_parentLayerIndex = 0;
    UVCameraNode m_uvCamera;
    VisionProcessingUtils m_vision;
    D3D11::RenderTarget* m_lastResult = nullptr;
    DynamicArray<CacheEntry> m_bakeCache;
    // The last out-of-range values reported (each is reported once).
    int64_t m_reportedSize = -1;
    uint32_t m_reportedSamples = 0;
};

inline constexpr Scenegraph::Parameter<BakeLightingNode> kBakeLightingNodeParameters[] = {
        {&BakeLightingNode::m_continuousBaking, "Continuous Baking", "1"},
        Scenegraph::Parameter<BakeLightingNode>{&BakeLightingNode::m_sampleSpreadArea, "Sample Spread Area", "0.005"}
                .Feeds("SAMPLESPREADAREA"),
};
constexpr const auto& ParametersOf(const BakeLightingNode*) { return kBakeLightingNodeParameters; }

} // namespace Tessarine::Fwd
