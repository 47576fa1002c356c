// Which lights the volumetric lighting node gathers: its "Excluded Lights"
// always keep a light out; once "Affecting Lights" has links, only those
// lights count.
#include "fwd/lights/TiledVolumetricLightingNode.h"
#include "scenegraph/lights/LightNode.h"

#include <gtest/gtest.h>

using namespace Tessarine;

namespace {

// A null light gets an answer too: true while "Affecting Lights" is empty, even with b excluded,
// and false once that list has a link.
TEST(TiledVolumetricLightingNodeTest, ExcludedLightsAreLeftOutAndAffectingLightsNarrowTheRest)
{
    Scenegraph::LightNode a, b, c;
    struct Case {
        const char* name;
        std::vector<Scenegraph::LightNode*> affecting, excluded;
        bool a, b, c, withoutNode;
    };
    // The last row puts b in both lists: exclusion wins, so only a is left, and c fails because
    // the affecting list isn't empty.
    const Case cases[] = {
        {"nothing linked", {}, {}, true, true, true, true},
        {"one excluded", {}, {&b}, true, false, true, true},
        {"one affecting", {&a}, {}, true, false, false, false},
        {"affecting and excluded", {&a, &b}, {&b}, true, false, false, false},
    };
    for (const Case& k : cases) {
        // A new node for each row, since links added for one case would otherwise still count in
        // the next.
        Fwd::TiledVolumetricLightingNode node;
        for (Scenegraph::LightNode* light : k.affecting) node.m_affectingLights.AddLink(light);
        for (Scenegraph::LightNode* light : k.excluded) node.m_excludedLights.AddLink(light);
        EXPECT_EQ(node.AffectsLight(&a), k.a) << k.name;
        EXPECT_EQ(node.AffectsLight(&b), k.b) << k.name;
        EXPECT_EQ(node.AffectsLight(&c), k.c) << k.name;
        EXPECT_EQ(node.AffectsLight(nullptr), k.withoutNode) << k.name;
        // The node's renderer must point back at this very node, whatever is linked.
        EXPECT_EQ(node.GetRenderer().m_owner, &node) << k.name;
    }
}

} // namespace
