/*
 * Declares the 2D gradient type as constant tables that its base template works from. The class
 * passes itself and the run-time node type to GradientTypeOf, so the base can reach the rows and
 * names below at compile time. In the rows, N members belong to the run-time node and V members to
 * the values kept on the document side, which are the shader and the two colours.
 */
#pragma once
// "Gradient 2D": the document side of the transformable gradient. The
// transform properties are the base's; the shape, colours, ranges, ramp
// transition and distortion drive the embedded run-time node, and the two
// colours are copied into it every frame.

#include "fwd/postfx/Gradient2DNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdGradientTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself.
class FwdGradient2DNode : public GradientTypeOf<FwdGradient2DNode, Fwd::Gradient2DNode> {
public:
    using N = Fwd::Gradient2DNode;
    using V = GradientColourValues;
    using Row = FXBase::PropertyRow<N, V>;
    // Identifies the type by text, so it has to be unique among the types and stay the same
    // wherever it has been stored.
    static constexpr const char* kClassId = "FF1C2587-E204-41c6-AE6D-7D5FBF2A1380";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    // The choice lists have to stand above kRows: the initialiser of a static constexpr member
    // sees only names declared before it.
    static constexpr PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}};
    static constexpr PropertyChoice kApplyModes[] = {
            {0, "Background"}, {1, "3D Quad"}, {2, "Object Shading"}, {3, "None"}};
    static constexpr PropertyChoice kTransitionModes[] = {{0, "Timeline - Switch"}, {1, "Timed Fade"}};
    // Keeps takes a member of V, while Copies and Row::Of take members of N. "Mode" set to 1, for
    // instance, goes to the run-time m_mode as "Radial", whereas "Colour 0" lands in the kept
    // values first.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{"Attributes", "Visible", "1"}
                    .Copies(&N::m_visible)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{"Attributes", "Transition Mode", "0"}.Copies(&N::m_transitionMode).NumberedChoices(kTransitionModes),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_transitionTime),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_transitionBlendDuration),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_alpha),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_innerRange),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_outerRange),
            Row::Of("Attributes", Fwd::kGradient2DNodeParameters, &N::m_falloffPower),
            Row{"Attributes", "Colour 0", "0,0,0,1"}.Keeps(&V::m_colour0).Widget(kColour),
            Row{"Attributes", "Colour 1", "1,1,1,1"}.Keeps(&V::m_colour1).Widget(kColour),
            Row::Of("Distortion", Fwd::kGradient2DNodeParameters, &N::m_distortionAmount),
            Row::Of("Distortion", Fwd::kGradient2DNodeParameters, &N::m_distortionScale),
    };

    // Gives out the node itself, not a copy: changes show up at once, and the reference must not
    // outlive this object.
    Fwd::Gradient2DNode& GetGradientNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
