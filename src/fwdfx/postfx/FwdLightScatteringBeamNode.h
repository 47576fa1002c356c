#pragma once
// "Light Scattering Beam": the scattered-light sphere or cone of
// Fwd::LightScatteringBeamNode placed like an object.

#include "fwd/postfx/LightScatteringBeamNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FwdFX {

// The shader and the colour the type hands over.
struct LightScatteringBeamValues : PostFxShaderValue {
    float m_beamColour[4] = {1, 1, 1, 1};
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdLightScatteringBeamNode : public ShadedTypeOf<FwdLightScatteringBeamNode, FwdBaseNode,
                                                       Fwd::LightScatteringBeamNode, LightScatteringBeamValues> {
public:
    using N = Fwd::LightScatteringBeamNode;
    using V = LightScatteringBeamValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr int32_t kGraphCategory = 6;
    static constexpr int32_t kGraphShape = kGraphCategory;
    static constexpr const char* kClassId = "4D4D59DE-A5A9-4339-AA37-F6D643A850DB";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kModes[] = {{0, "Sphere"}, {1, "Cone"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_coneMode).NumberedChoices(kModes),
            Row::Of("Attributes", Fwd::kLightScatteringBeamNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kLightScatteringBeamNodeParameters, &N::m_maxBrightness),
            Row{"Attributes", "Colour", "1,1,1,1"}
                    .Keeps(&V::m_beamColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row::Of("Attributes", Fwd::kLightScatteringBeamNodeParameters, &N::m_coneAngle),
            Row::Of("Attributes", Fwd::kLightScatteringBeamNodeParameters, &N::m_sortBias),
            Row{"Attributes", "Depth Test Enabled", "0"}.Copies(&N::m_depthTest).Widget(kCheckBox),
            Row{"Attributes", "Use Geometric Bounds", "0"}.Copies(&N::m_geometricBounds).Widget(kCheckBox),
            Row{"Attributes", "Dither Enabled", "0"}.Copies(&N::m_dither).Widget(kCheckBox),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    // The colour, copied every frame as well as on apply (an animated
    // colour changes no property).
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseNode::Update(context);
        std::copy(m_beamColour, m_beamColour + 4, m_node.m_colour);
    }
    void ApplyOwn(Fwd::LightScatteringBeamNode& node) const
    {
        std::copy(m_beamColour, m_beamColour + 4, node.m_colour);
    }
    Fwd::LightScatteringBeamNode& GetBeam() { return m_node; }
};

} // namespace Tessarine::FwdFX
