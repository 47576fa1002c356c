#pragma once
// RealFlow particle tracks drawn as points. Every frame each playback
// instance samples every n-th track at its own time (advancing by the
// frame step times "Speed"), places the samples by its origin, mirror plane
// and scale, and the points are drawn with "RealflowParticlesShader" in the
// main colour pass, sized, faded and coloured over their life by the
// node's settings. A node with data and no instance plays one instance at
// its origin, scaled by "Scale Factor".

#include "resource/RealflowParticleNode.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
class VertexBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;

class RealflowParticleNode : public TessarineResource::RealflowParticleNode {
public:
    RealflowParticleNode();
    ~RealflowParticleNode() override;
    RealflowParticleNode(const RealflowParticleNode&) = delete;
    RealflowParticleNode& operator=(const RealflowParticleNode&) = delete;

    // A node of this class with the same track set and stride.
    Scenegraph::BaseNode* CreateClone() override;
    void Initialise(Scenegraph::BaseNode* parent) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Points the geometry holds: (s + tracks / s) x max(instances, 1), with
    // s the stride (at least 1); 0 without data.
    uint32_t GetCapacity() const;
    // Makes, remakes or drops the point geometry to hold the capacity.
    void UpdatePointGeometry();
    // Samples the instances into the point buffers and advances them by
    // the step; the number of points written.
    uint32_t FillPoints(float step);

    BaseGeometry* GetPointGeometry() const { return m_pointGeometry; }
    // The CPU copies of the two streams: positions (3 floats) and each
    // point's life fraction (-1 for an unused point).
    const float* GetPositions() const;
    const float* GetLifeFractions() const;

    // The document's effect and texture; null takes the shared ones.
    BaseShader* m_activeShader = nullptr;
    D3D11::Texture* m_activeTexture = nullptr;

private:
    static bool DrawPoints(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                           int32_t passType, BaseShader* effect);
    void TakeSharedResources();
    void ReleasePoints();

    BaseGeometry* m_pointGeometry = nullptr;
    D3D11::VertexBuffer* m_positionBuffer = nullptr;
    D3D11::VertexBuffer* m_lifeBuffer = nullptr;
    BaseShader* m_sharedShader = nullptr;
    D3D11::Texture* m_whiteTexture = nullptr;
    bool m_ownInstance = false;
};

} // namespace Tessarine::Fwd
