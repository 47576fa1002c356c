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
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

// "Channel" (its entries in the order the drop-down offers them, normalised
// depth right after plain depth) and "Shader"; no blend or channel
// properties.
struct OutputGBufferPostProcessNodeType : Scenegraph::NodeTypeDeclaration<OutputGBufferPostProcessNode> {
    using N = OutputGBufferPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3B9777AD-50FA-40CD-88C1-BF84AFB93D26",
                                                            "Output GBuffer",
                                                            "Output GBuffer Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdOutputGBufferPostProcess"};
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false};
    static constexpr Scenegraph::PropertyChoice kChannels[] = {{0, "Normal - World Space"},
                                                               {1, "Normal - Camera Space"},
                                                               {2, "Colour"},
                                                               {3, "Specular Colour"},
                                                               {4, "Depth - Camera Space"},
                                                               {11, "Depth - Camera Space (Normalised)"},
                                                               {5, "World Position"},
                                                               {6, "Object Mask"},
                                                               {7, "Object ID"},
                                                               {8, "Material ID"},
                                                               {9, "Object ID (False Colours)"},
                                                               {10, "Material ID (False Colours)"}};
    static constexpr Row kRows[] = {Row{"Attributes", "Channel", "0"}.Copies(&N::m_channel).NumberedChoices(kChannels)};
};

} // namespace Tessarine::Fwd
