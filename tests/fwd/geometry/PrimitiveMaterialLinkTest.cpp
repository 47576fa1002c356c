// Which material a primitive's "Material" input gives: the first linked
// material that is enabled and in its time range, an input selector
// standing for the material at its selected index, a multi-material node
// for its first material; without a link the node's own material.

#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

#include <gtest/gtest.h>

#include <vector>

using Tessarine::Fwd::MaterialNode;
using Tessarine::Fwd::Primitive3DNode;
using Tessarine::Scenegraph::InputSelectorModifierNode;

namespace {

struct Materials {
    Materials()
    {
        for (MaterialNode& m : m_nodes) m.SetEndTime(1000); // 0 to 10 seconds
    }
    MaterialNode m_nodes[4];
};

TEST(PrimitiveMaterialLink, TheFirstEnabledMaterialInRangeWins)
{
    Materials m;
    Primitive3DNode node;
    node.m_materialInput.AddLink(&m.m_nodes[0]);
    node.m_materialInput.AddLink(&m.m_nodes[1]);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[0].m_parameters);

    m.m_nodes[0].m_enabled = 0;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[1].m_parameters);
    m.m_nodes[0].m_enabled = 1;

    // The first starts at 5 seconds: before it, the second.
    m.m_nodes[0].SetStartTime(500);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[1].m_parameters);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 6.0f), &m.m_nodes[0].m_parameters);
    // Past both ranges: none, and the primitive's own material is used.
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 20.0f), nullptr);
}

TEST(PrimitiveMaterialLink, AnInputSelectorStandsForItsSelectedMaterial)
{
    Materials m;
    InputSelectorModifierNode selector;
    for (MaterialNode& material : m.m_nodes) selector.m_inputs.AddLink(&material);
    Primitive3DNode node;
    node.m_materialInput.AddLink(&selector);
    struct Case {
        float index;
        int expected; // -1: none
    } cases[] = {
        {2.9991f, 3}, // a hair below a whole number counts as it
        {2.998f, 2},
        {-0.5f, 0},
        {4.0f, -1}, // past the selector's links
    };
    for (const Case& c : cases) {
        selector.m_selectedIndex.SetValue(c.index);
        const auto* found = Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &m.m_nodes[c.expected].m_parameters) << c.index;
    }

    // A selector past its links passes the choice to the next link.
    MaterialNode fallback;
    fallback.SetEndTime(1000);
    node.m_materialInput.AddLink(&fallback);
    selector.m_selectedIndex.SetValue(7.0f);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &fallback.m_parameters);
    // A disabled selected material too.
    selector.m_selectedIndex.SetValue(1.0f);
    m.m_nodes[1].m_enabled = 0;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &fallback.m_parameters);
}

} // namespace

namespace {

TEST(PrimitiveMaterialLink, AMultiMaterialGivesItsFirstMaterialAndFillsBothStates)
{
    using P = Tessarine::TessarineResource::MaterialParameters;
    Materials m;
    Tessarine::Fwd::MultiMaterialSelectNode select;
    select.SetEndTime(1000);
    Primitive3DNode node;
    node.m_materialInput.AddLink(&select);
    node.m_materialInput.AddLink(&m.m_nodes[2]);
    Tessarine::Fwd::RenderContext context;

    // Without materials of its own the choice passes to the next link.
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f, &context), &m.m_nodes[2].m_parameters);
    // One material: it is the surface's; the context's second state stays.
    select.m_materials.AddLink(&m.m_nodes[0]);
    EXPECT_FALSE(select.ApplyToRenderContext(&context));
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f, &context), &m.m_nodes[0].m_parameters);

    // Two: both states are filled, the first is the surface's material.
    select.m_materials.AddLink(&m.m_nodes[1]);
    m.m_nodes[0].m_parameters.GetEnvelope(P::kColourR).SetValue(0.75f);
    m.m_nodes[1].m_parameters.GetEnvelope(P::kColourR).SetValue(0.25f);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f, &context), &m.m_nodes[0].m_parameters);
    EXPECT_FLOAT_EQ(context.m_materialState.m_colour[0], 0.75f);
    EXPECT_FLOAT_EQ(context.m_materialState2.m_colour[0], 0.25f);
    const P& used = node.GetMaterial(&context);
    EXPECT_EQ(&used, &m.m_nodes[0].m_parameters);
    EXPECT_FLOAT_EQ(node.GetMaterialState().m_colour[0], 0.75f);

    // A disabled or out-of-range multi-material counts as no link.
    select.m_enabled = 0;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f, &context), &m.m_nodes[2].m_parameters);
    select.m_enabled = 1;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 20.0f, &context), nullptr);
}

TEST(PrimitiveMaterialLink, WithoutALinkTheOwnMaterialIsUsed)
{
    using P = Tessarine::TessarineResource::MaterialParameters;
    Primitive3DNode node;
    Tessarine::Fwd::RenderContext context;
    node.m_material.GetEnvelope(P::kColourG).SetValue(0.5f);
    node.m_material.GetEnvelope(P::kAlphaSortBias).SetValue(4.0f);
    node.m_material.m_modes[P::kAlphaMode] = 2;
    EXPECT_EQ(&node.GetMaterial(&context), &node.m_material);
    EXPECT_FLOAT_EQ(context.m_materialState.m_colour[1], 0.5f);
    EXPECT_EQ(context.m_materialState.m_lit, 1) << "a shape's own material starts lit";
    const Primitive3DNode::ElementSettings settings = Primitive3DNode::ElementSettingsOf(node.m_material);
    EXPECT_FLOAT_EQ(settings.m_sortBias, 4.0f);
    EXPECT_EQ(settings.m_alphaMode, 2);
    EXPECT_TRUE(settings.m_castsShadows);
    EXPECT_TRUE(settings.m_lit);
}

} // namespace
