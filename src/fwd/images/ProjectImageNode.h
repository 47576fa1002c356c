#pragma once
// The projected image: a slide projector with parallel rays. Every visible
// surface point of the first render layer whose position in the node's
// local frame falls inside the square -1..1 in local X and Y (whatever its
// local Z) receives the picture. The node draws no geometry: its job runs
// after the scene's G-buffer pass (-5), once its lighting is composited,
// and draws one full-screen pass over the layer's lit picture (its
// composition buffer; the G-buffer colour target when it has none, as
// anything drawn there after the composite is never seen), taking each
// pixel's world position from the layer's world-position buffer when it
// keeps one, else rebuilding it from the layer's depth; a multisampled
// buffer is read per sample, the pass running once per sample, so edges
// keep their coverage. The picture (from "Video Node", else the "Image"
// resource) is tinted, faded, offset and scaled, clamped or wrapped per
// axis, optionally flipped and optionally kept to the projector's square;
// the blend function picks the entry of the render manager's blend-state
// table it is mixed in with.
//
// The effect "ProjectImageShader" and the full-screen quad are shared by
// every projected image.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "core/system/Ref.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class ProjectImageNode;

// Runs the node's projection once per frame after the pass -5.
class ProjectImageRenderJob : public RenderJob {
public:
    explicit ProjectImageRenderJob(ProjectImageNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 45000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    ProjectImageNode* m_node; // the owner; cleared before it goes
};

class ProjectImageNode : public Scenegraph::WithParameters<ProjectImageNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2423;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "ProjectImageShader.fx";
    // The render pass after which the projection is drawn.
    static constexpr int32_t kAfterPass = -5;
    // The last entry of the render manager's blend-state table.
    static constexpr int32_t kLastBlendState = 10;

    enum BlendFunction : int32_t { kSolid, kBlend, kAdd, kSubtract, kMultiply };

    ProjectImageNode();
    ~ProjectImageNode() override;
    ProjectImageNode(const ProjectImageNode&) = delete;
    ProjectImageNode& operator=(const ProjectImageNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The job's work: the full-screen pass into the first layer's colour.
    void DrawProjection(RenderContext* context, RenderManager* manager);

    // The blend-state entry of a blend function: the function itself up to
    // the table's last entry; larger and negative values take the last.
    static int32_t BlendStateIndex(int32_t blendFunction);

    // Where a point at local (x, y) reads the picture, as the effect does:
    // (x, y) × 0.5 + 0.5, scaled and offset; clamped to 0..1 per axis
    // unless that axis wraps; v flipped with "Flip Image". `drawn` is false
    // for a point outside the square (0 < u, v < 1, strictly) when cropping.
    struct Lookup {
        float m_u = 0.0f, m_v = 0.0f;
        bool m_drawn = false;
    };
    Lookup PictureLookup(float localX, float localY) const;

    // One reference each; null clears.
    void SetOwnTexture(D3D11::Texture* texture);
    void SetShader(BaseShader* shader);
    D3D11::Texture* GetOwnTexture() const { return m_ownTexture; }
    BaseShader* GetShader() const { return m_shader; }
    ProjectImageRenderJob* GetJob() const { return m_job; }

    ImageNodeInput m_videoNode{"Video Node", 1};
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_alpha;
    int32_t m_flipImage = 1;
    int32_t m_blendFunction = kSolid;
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;
    int32_t m_uvCropEnabled = 0;
    Scenegraph::Envelope m_uvOffsetX;
    Scenegraph::Envelope m_uvOffsetY;
    Scenegraph::Envelope m_uvScaleX;
    Scenegraph::Envelope m_uvScaleY;

private:
    bool AcquireShared();

    Core::Ref<D3D11::Texture> m_ownTexture;            // one reference
    Core::Ref<BaseShader> m_shader;                    // one reference
    BaseShader* m_defaultShader = nullptr;      // one reference on the shared effect
    BaseGeometry* m_quadGeometry = nullptr;     // one reference on the shared quad
    Core::Ref<D3D11::Texture> m_defaultTexture; // the loader handler's, held, not drawn
    TessarineResource::BaseObjectLoaderHandler* m_loaderHandler = nullptr;
    ProjectImageRenderJob* m_job = nullptr;     // owned: one usage
};

inline constexpr Scenegraph::Parameter<ProjectImageNode> kProjectImageNodeParameters[] = {
        {&ProjectImageNode::m_alpha, "Alpha", "1"},         {&ProjectImageNode::m_uvOffsetX, "UV Offset X"},
        {&ProjectImageNode::m_uvOffsetY, "UV Offset Y"},    {&ProjectImageNode::m_uvScaleX, "UV Scale X", "1"},
        {&ProjectImageNode::m_uvScaleY, "UV Scale Y", "1"},
};
constexpr const auto& ParametersOf(const ProjectImageNode*) { return kProjectImageNodeParameters; }

} // namespace Tessarine::Fwd
