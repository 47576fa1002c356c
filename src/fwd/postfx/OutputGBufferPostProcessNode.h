#pragma once
// "Output GBuffer": replaces a render layer's colour buffer by a view of
// one channel of that layer's G-buffer (normals, colour, specular colour,
// depth, world position, object mask, object or material index, plain or
// in false colours), for inspection or to feed later effects.
//
// The layer shown is the first linked "Render Layer" node (a render-layer
// node, or a render-to-texture node through its own layer) that is enabled
// and in range at the frame's time; else the context's current layer, else
// the manager's first. That layer's buffer is the one replaced, which need
// not be the layer being post-processed. No blend with the input: the
// channel's image replaces it. Every instance shares the effect
// "OutputGBufferShader" unless the document supplies its own (with the
// same technique names and semantics).

#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class OutputGBufferPostProcessNode : public BaseImagePostProcessNode {
public:
    static constexpr const char* kEffectName = "OutputGBufferShader.fx";
    static constexpr int32_t kChannelCount = 12;

    OutputGBufferPostProcessNode();
    ~OutputGBufferPostProcessNode() override;

    // "Render Layer" first, then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The technique of a channel; null outside 0 to 11.
    static const char* TechniqueOf(int32_t channel);
    // The layer whose G-buffer is shown (see above); null when none.
    RenderLayer* ChooseLayer(RenderContext* context, RenderManager* manager);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_renderLayer{"Render Layer", 1000};
    // Index into the technique table; set by the node type ("Channel").
    int32_t m_channel = 0;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
