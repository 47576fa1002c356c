#pragma once
// "Render Layer": the node's children render into a layer of their own
// (its own G-buffers and colour, optionally its own depth buffer), which is
// then composed into the output with the layer's blend mode and alpha, in
// the order of its "Composition Order". Declared by its catalogue row and
// rows (LayerTypeOf); the layer is always drawn at full resolution.

#include "fwd/layers/RenderLayerNode.h"
#include "fwdfx/layers/LayerTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

// A document-side class for an apply step of its own.
class FwdRenderLayerNode : public LayerTypeOf<FwdRenderLayerNode, Fwd::RenderLayerNode> {
public:
    using L = Fwd::RenderLayerNode;
    using Row = FXBase::PropertyRow<L>;
    static constexpr const char* kClassId = "D957EBF1-16FB-4232-A96F-508AA2DC3920";
    static constexpr int32_t kNodeShape = 2;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // The list has no entry 7; a document's 7 is still passed on.
    static constexpr FXBase::PropertyChoice kBlendModes[] = {{0, "Solid"},
                                                             {1, "Blend"},
                                                             {2, "Blend With Alpha Channel"},
                                                             {3, "Blend With Clipped Alpha Channel"},
                                                             {4, "Blend With Luminance As Alpha"},
                                                             {5, "Blend With Clipped Luminance As Alpha"},
                                                             {6, "Additive"},
                                                             {8, "Blend - Unmul Alpha"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Layer Blend Mode", "2"}.Copies(&L::m_layerBlendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Layer Alpha", "1"}.Drives(&L::m_alpha),
            Row{"Attributes", "Composition Order", "0"}.Drives(&L::m_compositeOrder),
            Row{"Attributes", "Own Depth Buffer", "0"}.Copies(&L::m_ownDepthBuffer).Widget(kCheckBox),
            Row{"Attributes", "Deferred Lighting Enabled", "1"}.Copies(&L::m_deferredLighting).Widget(kCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseModifier::ApplyProperties(target);
        FXBase::ApplyTargetOf<L>(target, m_node).m_halfResolution = 0;
    }
};

} // namespace Tessarine::FwdFX
