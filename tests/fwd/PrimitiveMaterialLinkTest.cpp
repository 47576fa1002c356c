// Which material a primitive's "Material" input gives: the first linked
// material that is enabled and in its time range, an input selector
// standing for the material at its selected index.

#include "fwd/MaterialNode.h"
#include "fwd/Primitive3DNode.h"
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
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[0]);

    m.m_nodes[0].m_enabled = 0;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[1]);
    m.m_nodes[0].m_enabled = 1;

    // The first starts at 5 seconds: before it, the second.
    m.m_nodes[0].SetStartTime(500);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &m.m_nodes[1]);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 6.0f), &m.m_nodes[0]);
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
        const MaterialNode* found = Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &m.m_nodes[c.expected]) << c.index;
    }

    // A selector past its links passes the choice to the next link.
    MaterialNode fallback;
    fallback.SetEndTime(1000);
    node.m_materialInput.AddLink(&fallback);
    selector.m_selectedIndex.SetValue(7.0f);
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &fallback);
    // A disabled selected material too.
    selector.m_selectedIndex.SetValue(1.0f);
    m.m_nodes[1].m_enabled = 0;
    EXPECT_EQ(Primitive3DNode::FindLinkedMaterial(node.m_materialInput, 1.0f), &fallback);
}

} // namespace
