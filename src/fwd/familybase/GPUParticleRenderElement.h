#pragma once
// A GPU particle render node queued as an element: always blended, sorted
// by the node's priority and queue order, drawn by the node itself.

#include "fwd/render/RenderElement.h"

namespace Tessarine::Fwd {

// What the render manager needs of a GPU particle render node.
class GPUParticleRenderNode {
public:
    virtual bool WantsRenderPass(int32_t passType) = 0;
    virtual void DrawPass(RenderContext* context, int32_t passType) = 0;
    // World bounds (minimum corner, then maximum corner) by which pass -5
    // widens the lighting record; false when there is no box.
    virtual bool GetLightingBounds(float bounds[6]) = 0;
    virtual float GetSortPriority() = 0;

protected:
    ~GPUParticleRenderNode() = default;
};

class GPUParticleRenderElement : public RenderElement {
public:
    void Draw(RenderContext* context, RenderManager* manager, int32_t passType) override;
    bool IsBlended() const override { return true; }
    bool IsOrderIndependent() const override { return false; }
    bool WantsPass(int32_t passType, RenderContext* context) override;
    // priority x 1000 - sequence x 10.
    void ComputeSortKey(const Core::Matrix44& view) override;
    int32_t GetObjectIndex() const override { return -1; }
    // Bit i set when there is no camera or the camera renders the node in view i.
    uint32_t GetViewMask(RenderContext* context) override;

    GPUParticleRenderNode* m_particles = nullptr;
    float m_sortPriority = 0.0f;
};

} // namespace Tessarine::Fwd
