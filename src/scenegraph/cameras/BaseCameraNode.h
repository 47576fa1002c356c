#pragma once
// Base of cameras: the view and projection of this and the previous frame,
// the layers the camera includes or excludes, the projection offset, and
// the operations the scene and the render manager call on a camera.

#include "core/math/Matrix44.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Core {
class RefCounter;
}

namespace Tessarine::Scenegraph {

class BaseCameraNode : public Node {
public:
    static constexpr uint32_t kPrime = 5;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    BaseCameraNode();
    ~BaseCameraNode() override;

    uint32_t GetTypeId() const override;
    // Node's update, then this frame's view and projection become the
    // previous frame's.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // Competes for the active camera (see Scene::FindActiveCamera).
    void OfferCamera(float time, BaseCameraNode*& best, int32_t key) override;
    int32_t GetNodeInputs(NodeInputList& out) override;

    // out: four floats (distance, spread and two parameters); returns out.
    virtual float* GetDepthOfField(float* out, float time);
    // Builds view and projection for the aspect ratio.
    virtual void SetAspectRatio(float aspectRatio);
    virtual int32_t GetViewCount();
    virtual bool UsesViewportAspect();
    virtual void BeginView(RenderContext* context, int32_t viewIndex, bool flag);
    virtual void EndView(RenderContext* context, int32_t viewIndex, bool flag);
    virtual void EndViews(RenderContext* context, bool flag);
    // Cameras of several views resample them into the final image here.
    virtual void ResolveViews(RenderContext* context, void* renderTargets);
    // Called by the renderer for each render layer seen through this camera
    // (or through the frame's camera when the layer has none), after the
    // layer's multisampled output has been resolved and before it is turned
    // from linear into display values, with the context's current layer set
    // to that layer. Cameras of several views turn their tiles into the
    // layer's final image here; one that converts to display values itself
    // clears the manager's pending linear-to-gamma flag.
    virtual void ResolveRenderLayer(RenderContext* context, BaseRenderManager* manager);
    virtual float GetNearPlane();
    virtual float GetFarPlane();
    virtual void PrepareFrame(RenderContext* context);
    virtual float GetPriority();
    virtual bool IsOrthographic();
    virtual bool IsHeadMounted();
    // Stores the offset and multiplies the projection by T(x, y, z). The
    // projection kept as the previous frame's is the one before the offset
    // while the offset one is still in place: a jitter of the antialiasing
    // belongs to its own frame, and the frame after takes its own instead.
    virtual void SetProjectionOffset(float x, float y, float z);
    // Null layer: true. With included objects, whether the layer is one of
    // them; otherwise whether it is not excluded.
    virtual bool RendersLayer(BaseNode* layer, int32_t viewIndex);

    NodeInput m_includedObjects;
    NodeInput m_excludedObjects;
    Core::Matrix44 m_view;
    Core::Matrix44 m_previousView;
    Core::Matrix44 m_projection;
    Core::Matrix44 m_previousProjection;
    float m_projectionOffset[3] = {0, 0, 0};
    Core::Matrix44 m_projectionBeforeOffset;
    Core::Matrix44 m_offsetProjection;
    int32_t m_notActiveCandidate = 0;
    int32_t m_cameraKey = 0;
    Core::RefCounter* m_heldResource = nullptr; // released by the destructor
};

} // namespace Tessarine::Scenegraph
