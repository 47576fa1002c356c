#pragma once
// "Bokeh DOF": the document side of the sprite depth blur. The blur size,
// thresholds and sprite brightness limit drive the embedded run-time
// node's envelopes; "Apply To Opaque Objects Only" stays in the document.

#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// The shader and the sprite image the type hands over.
struct BokehDepthOfFieldValues : PostFxShaderValue {
    FXBase::Resource* m_bokehTexture = nullptr;
};

// A document-side class for values it keeps itself.
class FwdBokehDepthOfField : public ShadedTypeOf<FwdBokehDepthOfField, FwdBaseModifier,
                                                 Fwd::BokehDepthOfFieldPostProcess, BokehDepthOfFieldValues> {
public:
    using N = Fwd::BokehDepthOfFieldPostProcess;
    using V = BokehDepthOfFieldValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "768FF3BC-4991-4d41-A46D-7C7FDA9DA4F3";
    static constexpr const char* kTypeName = "Bokeh DOF";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Bokeh Texture", "0"}.Keeps(&V::m_bokehTexture).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kBokehDepthOfFieldPostProcessParameters, &N::m_blurSize).Default("20.0"),
            Row::Of("Attributes", Fwd::kBokehDepthOfFieldPostProcessParameters, &N::m_differenceThreshold)
                    .Default("0.05"),
            Row::Of("Attributes", Fwd::kBokehDepthOfFieldPostProcessParameters, &N::m_luminanceThreshold)
                    .Default("2.0"),
            Row::Of("Attributes", Fwd::kBokehDepthOfFieldPostProcessParameters, &N::m_maxSpriteLuminance),
            Row{"Attributes", "Apply To Opaque Objects Only", "1"}
                    .Kind(FXBase::kRowInt)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Apply To Particles Only", "0"}
                    .Copies(&N::m_particlesOnly)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // The sprite texture; the blur always takes the whole frame.
    void ApplyOwn(Fwd::BokehDepthOfFieldPostProcess& node) const
    {
        node.m_bokehTexture = PostEffectImageTexture(m_bokehTexture);
        node.m_solidGeometryOnly = false;
    }
    Fwd::BokehDepthOfFieldPostProcess& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
