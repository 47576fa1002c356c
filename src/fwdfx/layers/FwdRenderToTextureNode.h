#pragma once
// "Render To Texture": the node's children render, through a camera among
// them, into a texture of the chosen size instead of into the frame; image
// inputs of other nodes (an image plane's "Video Node", a material's
// texture) read that texture. Declared by its catalogue row and rows
// (LayerTypeOf); its own step is the texture's size and background.

#include "fwd/layers/RenderToTextureNode.h"
#include "fwdfx/layers/LayerTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FwdFX {

struct RenderToTextureValues {
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_backgroundColour[4] = {0, 0, 0, 0};
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdRenderToTextureNode
    : public LayerTypeOf<FwdRenderToTextureNode, Fwd::RenderToTextureNode, RenderToTextureValues> {
public:
    using N = Fwd::RenderToTextureNode;
    using V = RenderToTextureValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "5226E74C-3D13-4953-9CAC-18B4916AE0B4";
    static constexpr int32_t kNodeShape = 2;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Show Rendered Texture", "0"}.Copies(&N::m_showTexture).Widget(kCheckBox),
            Row{"Attributes", "Show Rendered Texture Alpha", "0"}.Copies(&N::m_showTextureAlpha).Widget(kCheckBox),
            Row{"Attributes", "Disable Render To Texture (Pass Through)", "0"}
                    .Copies(&N::m_passThrough)
                    .Widget(kCheckBox),
            Row{"Attributes", "Width", "1024"}.Keeps(&V::m_width),
            Row{"Attributes", "Height", "1024"}.Keeps(&V::m_height),
            Row{"Attributes", "Background Colour", "0,0,0,0"}
                    .Keeps(&V::m_backgroundColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{"Attributes", "Use Main Output Aspect Ratio", "0"}.Copies(&N::m_useMainAspect).Widget(kCheckBox),
            Row{"Attributes", "Rendering Enabled", "1"}.Drives(&N::m_renderingEnabled),
            Row{"Attributes", "Deferred Lighting Enabled", "0"}.Copies(&N::m_deferredLighting).Widget(kCheckBox),
            Row{"Attributes", "Use Main Output Eye Position", "0"}.Copies(&N::m_useMainEyePosition).Widget(kCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseModifier::ApplyProperties(target);
        N& node = FXBase::ApplyTargetOf<N>(target, m_node);
        node.m_textureWidth = TextureSize(m_width);
        node.m_textureHeight = TextureSize(m_height);
        std::copy(m_backgroundColour, m_backgroundColour + 4, node.m_backgroundColour);
    }

    Fwd::RenderToTextureNode& GetTextureNode() { return m_node; }

private:
    // Sizes below 2 reach the run-time node as 1 (which raises them to its
    // own minimum when it renders).
    static uint32_t TextureSize(int32_t value) { return value < 2 ? 1u : uint32_t(value); }
};

} // namespace Tessarine::FwdFX
