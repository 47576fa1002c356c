#pragma once
// What the CSG and transparency raytracers share: both re-render the first
// render layer's view by casting one ray per screen pixel through a
// triangle octree of the scene (a linked triangle-octree node's, else their
// own, built once) and write the result over the layer's composition
// target after render pass -5. Rays, their results and the colours are
// borrowed per job; ray counts stay on the GPU and size the indirect
// dispatches. The omni lights are packed into "DeferredLightBuffer" in grid
// space.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class DrawIndirectArgumentBuffer;
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class OctreeScreenRaytracer;
class RenderContext;
class RenderManager;
class TriangleOctree;

class OctreeScreenRaytracerJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 45000;

    explicit OctreeScreenRaytracerJob(OctreeScreenRaytracer* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    OctreeScreenRaytracer* m_node; // the owner
};

class OctreeScreenRaytracer : public Scenegraph::WithParameters<OctreeScreenRaytracer, Scenegraph::BaseNode> {
public:
    // Kinds the inputs accept.
    static constexpr uint32_t kObjectPrime = 211;
    static constexpr uint32_t kSceneNodePrime = 3;
    static constexpr uint32_t kSkyBoxPrime = 631;
    // Bytes of a ray, a ray result and an output colour.
    static constexpr uint32_t kRayStride = 32;
    static constexpr uint32_t kRayResultStride = 16;
    static constexpr uint32_t kColourStride = 16;
    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kTileSize = 8;

    ~OctreeScreenRaytracer() override;
    OctreeScreenRaytracer(const OctreeScreenRaytracer&) = delete;
    OctreeScreenRaytracer& operator=(const OctreeScreenRaytracer&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    virtual void ExecuteJob(RenderContext* context, RenderManager* manager) = 0;

    // The document's effect (none: the class's default).
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }
    // The octree effect override handed to the owned octree.
    void SetOctreeShader(BaseShader* shader);
    // Packs the context's omni lights into the light buffer in the octree's
    // grid space; false without the buffer.
    bool FillDeferredLightBuffer(RenderContext* context, TriangleOctree& octree);
    // The append buffer's hidden counter into word 0 of the count buffer,
    // then the dispatch arguments ceil(count / 64), 1, 1 on the GPU.
    void GenerateDispatchDrawCall(RenderContext* context, D3D11::StructuredBuffer* appendBuffer);

    // The cut-object mask: bit (object index mod 32) of each render element
    // of a linked object node.
    uint32_t BuildCutObjectMask(RenderManager* manager) const;
    // Groups of 8 that cover n pixels.
    static uint32_t ScreenGroups(uint32_t pixels) { return (pixels + kTileSize - 1) / kTileSize; }

    Scenegraph::NodeInput m_cutObjects{"Cut Objects", 1000};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_skybox{"Skybox", 1};
    Scenegraph::NodeInput m_triangleOctree{"Triangle Octree", 1};
    Scenegraph::Envelope m_envmapBrightness;

    TriangleOctree& GetOwnOctree() { return *m_octree; }
    bool IsOctreeBuilt() const { return m_octreeBuilt; }

protected:
    // The class's shared default effect slot and name; the quad is shared by
    // both classes.
    OctreeScreenRaytracer(BaseShader*& sharedEffect, const char* effectName);

    // Steps common to both jobs. Returns the octree to trace, or null when
    // the job stops (no effect, layer, depth target or octree). Sets the
    // frame size, the sky, the cut mask, the G-buffer and the lights.
    TriangleOctree* SetUpJob(RenderContext* context, RenderManager* manager, uint32_t& width, uint32_t& height);
    // Draws the colour output over a new composition target of the first
    // layer ("CompositeToScreen").
    void Composite(RenderContext* context, RenderManager* manager, D3D11::StructuredBuffer* colours);
    // Dispatches the technique over the screen, or indirectly.
    void DispatchScreen(RenderContext* context, const char* technique, uint32_t width, uint32_t height);
    void DispatchIndirect(RenderContext* context, const char* technique);
    // A buffer of the cache, cleared to the value (and its counter reset).
    static D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t stride, bool counter, uint32_t clearValue);
    static void GiveBack(D3D11::StructuredBuffer* buffer);
    void Bind(const char* semantic, D3D11::StructuredBuffer* buffer);
    void BindUInt(const char* semantic, uint32_t value);

    BaseShader* m_shader = nullptr; // not owned; falls back on the default

    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_defaultEffect; }

private:
    BaseShader*& m_sharedEffect;
    BaseShader* m_defaultEffect = nullptr;  // one reference on the class's shared effect
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the shared quad
    std::unique_ptr<TriangleOctree> m_octree;
    bool m_octreeBuilt = false;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArgs;
    Core::Ref<D3D11::RawBuffer> m_countBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_lightBuffer;
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<OctreeScreenRaytracerJob> m_job{new OctreeScreenRaytracerJob(this)};
};

inline constexpr Scenegraph::Parameter<OctreeScreenRaytracer> kOctreeScreenRaytracerParameters[] = {
        {&OctreeScreenRaytracer::m_envmapBrightness, "Envmap Brightness", "1"},
};
constexpr const auto& ParametersOf(const OctreeScreenRaytracer*) { return kOctreeScreenRaytracerParameters; }

} // namespace Tessarine::Fwd
