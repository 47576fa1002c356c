// "Procedural Volume Tracer": made by its class name with its type name and
// the name it shares with the volume generator, its stored-shader property,
// and the values a changed property pushes into the run-time tracer (the
// shadow map's size and slices clamped with signed comparisons, the slice
// count and flags copied unchanged).
#include "fwd/meshing/MeshingVolumetricRendererNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Gives the node back by Release(); the holder calls it on scope exit, also after a failed ASSERT.
struct TracerTypeRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using HeldTracerType = std::unique_ptr<FXBase::Effect, TracerTypeRelease>;

// Caller owns the result. It is empty if the registry's node is null or no FXBase::Effect, so both
// tests check it first.
HeldTracerType MakeTracerType()
{
    return HeldTracerType(dynamic_cast<FXBase::Effect*>(CreateBuiltNode("FwdMeshingVolumetricTracerNode")));
}

TEST(MeshingVolumetricTracerType, HasItsNamesAndKeepsItsShaderInTheDocument)
{
    HeldTracerType node = MakeTracerType();
    ASSERT_NE(node, nullptr);
    auto* type = dynamic_cast<FwdBaseNode*>(node.get());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Procedural Volume Tracer");
    // The node's name differs from the type name above on purpose of this check: "Generator" here,
    // "Tracer" there. A lookup by node name cannot tell this type from the volume generator.
    EXPECT_EQ(type->GetName(), "Procedural Volume Generator");
    EXPECT_NE(node->FindProperty("Internal", "Baked Shader"), nullptr);
    // Confirms the class of the run-time node by its id. The next test relies on that class when
    // it casts without a check.
    EXPECT_EQ(node->GetRuntimeNode()->GetTypeId(), Fwd::MeshingVolumetricRendererNode::kTypeId);
}

TEST(MeshingVolumetricTracerType, AChangedPropertyReachesTheRunTimeTracer)
{
    // An unchecked cast, right only because all rows use the one tracer type.
    auto tracer = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingVolumetricRendererNode*>(n); };
    // The size is held to 64..1024 and the slices to 32..512. The row with -5 shows the sign
    // matters: compared as unsigned it would be huge and end at 1024, not 64. The row with 300
    // shows that a value inside the range is kept and not rounded to a power of two.
    const struct {
        const char* property;
        float value;
        std::function<float(Scenegraph::BaseNode*)> read;
        float expected;
    } cases[] = {
            {"Shadow Map Size", 2048, [&](auto* n) { return float(tracer(n)->m_shadowMapSize); }, 1024},
            {"Shadow Map Size", 16, [&](auto* n) { return float(tracer(n)->m_shadowMapSize); }, 64},
            {"Shadow Map Size", -5, [&](auto* n) { return float(tracer(n)->m_shadowMapSize); }, 64},
            {"Shadow Map Size", 300, [&](auto* n) { return float(tracer(n)->m_shadowMapSize); }, 300},
            {"Shadow Map Slices", 8, [&](auto* n) { return float(tracer(n)->m_shadowMapSlices); }, 32},
            {"Shadow Map Slices", 4096, [&](auto* n) { return float(tracer(n)->m_shadowMapSlices); }, 512},
            {"Num Slices", 3, [&](auto* n) { return float(tracer(n)->m_numSlices); }, 3},
            {"Static Shadows", 1, [&](auto* n) { return float(tracer(n)->m_staticShadows); }, 1},
            {"Ambient Tint Colour", 0.25f, [&](auto* n) { return tracer(n)->m_ambientTintColour[1]; }, 0.25f},
            {"Max Depth", 7.5f,
             [&](auto* n) {
                 // The depth is an envelope; it is evaluated at time 0 so that GetValue() returns
                 // the pushed value.
                 tracer(n)->m_maxDepth.Evaluate(0.0f);
                 return tracer(n)->m_maxDepth.GetValue();
             },
             7.5f},
    };
    for (const auto& c : cases) {
        // The value is part of the trace because "Shadow Map Size" occurs in four rows and the
        // name alone would not identify one.
        SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.value));
        HeldTracerType node = MakeTracerType();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->Activate());
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", c.property));
        ASSERT_NE(number, nullptr);
        // Fills all channels, so the tint row may check index 1 and single-channel rows need no
        // special path.
        for (int32_t channel = 0; channel < number->GetNumChannels(); ++channel)
            number->SetChannelValue(c.value, channel);
        node->OnPropertyChanged(number);
        EXPECT_FLOAT_EQ(c.read(node->GetRuntimeNode()), c.expected);
    }
}

} // namespace
