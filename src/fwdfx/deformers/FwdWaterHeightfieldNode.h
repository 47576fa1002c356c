#pragma once
// "Water 2D Heightfield": a plane of water whose ripples the shared
// interaction grid drives and the height-field solver simulates. The node
// type embeds one run-time water node and pushes its properties into it:
// the render and solver effects, the colour image and colour, and the
// simulation envelopes. The rows always go to the own water node, whatever
// the target, so they are declared with no run-time node (DeclareFirst)
// and applied by the type.

#include "fwd/fields/WaterHeightfieldNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct WaterHeightfieldValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_solverShader = nullptr;
    FXBase::Resource* m_colourImage = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::PropertyRowsOf<Fwd::WaterHeightfieldNode, WaterHeightfieldValues>* m_rows = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdWaterHeightfieldNode
    : public NodeTypeOf<FwdWaterHeightfieldNode, FwdBaseNode, Fwd::WaterHeightfieldNode, WaterHeightfieldValues> {
public:
    using N = Fwd::WaterHeightfieldNode;
    using V = WaterHeightfieldValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "B0F9332E-2DA8-4B30-8E28-B41038181060";
    static constexpr const char* kColourImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr Row kWaterRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Solver Shader", "0"}.Keeps(&V::m_solverShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Colour Image", "0"}.Keeps(&V::m_colourImage).Accepts(kColourImageTypes),
            Row{"Attributes", "Colour", "1,1,1,1"}.Keeps(&V::m_colour).Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_simulationSpeed),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_baseSpeed),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_baseLength),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_velocityDampening),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_zScale).Named("Normal Z Scale"),
            Row::Of("Attributes", Fwd::kWaterHeightfieldParameters, &N::m_normalDisplacement),
    };

    static void DeclareFirst(FwdBaseNode& type, V& values)
    {
        values.m_rows = &FXBase::KeepRowTable<N, V>(type, kWaterRows, std::size(kWaterRows), nullptr, &values, 0u);
    }
    // The base's, then the rows, the colour, the effects and the colour
    // image into the own water node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::WaterHeightfieldNode& GetWaterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
