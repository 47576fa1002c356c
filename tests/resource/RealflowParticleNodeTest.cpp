// The RealFlow particle node: its envelopes after the node's own, its
// defaults, and copies sharing the track set.

#include "resource/RealflowData.h"
#include "resource/RealflowParticleNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Tessarine;
using TessarineResource::RealflowParticleNode;

TEST(RealflowParticleNodeTest, SixEnvelopesAfterTheNodesOwn)
{
    Scenegraph::Node plain;
    RealflowParticleNode node;
    Scenegraph::EnvelopeList base, list;
    // The plain node's count is the baseline, so the six are found at n to n + 5 however many
    // envelopes the base class has.
    const int32_t n = plain.GetEnvelopes(base);
    ASSERT_EQ(node.GetEnvelopes(list), n + 6);
    ASSERT_EQ(int32_t(list.GetCount()), n + 6);
    const struct {
        const char* name;
        float value;
    } expected[] = {{"Speed", 1.0f},        {"Particle Size", 1.0f},   {"Particle Alpha", 1.0f},
                    {"Scale Factor", 1.0f}, {"Anim Start Time", 0.0f}, {"Anim End Time", 10.0f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(list[n + i]->GetName()), expected[i].name);
        EXPECT_EQ(list[n + i]->GetDefaultValue(), expected[i].value);
    }
    EXPECT_EQ(node.GetTypeId(), Scenegraph::Node::kTypeId * 233u);
    EXPECT_EQ(node.m_instanceLimit, 30);
    EXPECT_EQ(node.m_particleStep, 10);
    EXPECT_EQ(node.m_particleColours[2][3], 1.0f);
    EXPECT_EQ(node.m_data, nullptr);
}

TEST(RealflowParticleNodeTest, CopySharesTheTrackSet)
{
    // Declared before the nodes, so it is destroyed after them and their pointers never outlive
    // it.
    TessarineResource::RealflowData tracks;
    RealflowParticleNode source, copy;
    source.m_data = &tracks;
    source.CopyTo(&copy);
    EXPECT_EQ(copy.m_data, &tracks);
    Scenegraph::Node plain;
    // CopyTo accepts a plain node as its target, so it has to find out the target's type before
    // writing the particle fields, for which a plain node has no room. There is no expectation
    // here: the call just has to return.
    source.CopyTo(&plain); // a plain node takes the node's part only
}

} // namespace
