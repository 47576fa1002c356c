#pragma once
// A development node for trying a light-evaluation shader outside the
// deferred renderer. After the G-buffer of the first render layer is
// written, the author's compute effect first fills a 128 x 128 x 32
// R16_FLOAT lookup volume ("GenerateLookup", 16 x 16 x 32 groups), then
// applies each linked light, in link order, to the layer's lighting buffer
// ("ApplyLight", one group per 8 x 8 pixels). There is no built-in shader.

#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {
struct LightRecord;
}

namespace Tessarine::Fwd {

class BaseShader;
class LightingTestNode;

class LightTestRenderJob : public RenderJob {
public:
    explicit LightTestRenderJob(LightingTestNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 25000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    LightingTestNode* m_node;
};

class LightingTestNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kLookupWidth = 128;
    static constexpr uint32_t kLookupHeight = 128;
    static constexpr uint32_t kLookupDepth = 32;

    LightingTestNode();
    ~LightingTestNode() override;
    LightingTestNode(const LightingTestNode&) = delete;
    LightingTestNode& operator=(const LightingTestNode&) = delete;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the job after the G-buffer pass of the deferred layers.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The job's body.
    void RunLightingTest(RenderContext* context, RenderManager* manager);

    // The first record of the frame's light list that belongs to the light,
    // or null (a disabled or black light has none).
    static const Scenegraph::LightRecord* FindLightRecord(const RenderContext& context, const void* light);
    // Groups of "ApplyLight" over a lighting target of the size.
    static void ApplyLightGroups(uint32_t width, uint32_t height, uint32_t& x, uint32_t& y);

    Scenegraph::NodeInput m_lightNodes{"Light Nodes", 1000};
    BaseShader* m_shader = nullptr; // not owned
    LightTestRenderJob* GetJob() const { return m_job; }
    // Lights applied by the last run, for inspection.
    uint32_t m_lastAppliedLights = 0;

private:
    LightTestRenderJob* m_job = nullptr;
};

} // namespace Tessarine::Fwd
