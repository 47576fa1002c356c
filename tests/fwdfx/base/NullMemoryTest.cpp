// What a "Null" costs in memory: the bytes that creating more of them adds,
// counted in the general heap and in the node memory together. A document
// holds tens of thousands of them, and every frame reads them all.
#include "core/system/NodeMemory.h"
#include "fxbase/application/TreeNode.h"
#include "fwdfx/base/FwdNode.h"
#include "fxbase/application/NodeInputs.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

using namespace Tessarine;

namespace {

// The general heap's blocks in use, mapped ones included (the node
// memory's own 2 MiB blocks are mapped apart and not among them), and the
// node memory's live objects.
size_t NullBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + Core::NodeMemory::GetLiveBytes();
}

// Counts the settings a walk is shown, and keeps nothing.
class SettingCounter : public FXBase::TreeNodeIterator {
public:
    void Visit(FXBase::TreeNode* node) override
    {
        if (node && node->GetTreeNodeType() == FXBase::TREENODE_PROPERTY) ++m_settings;
    }
    int m_settings = 0;
};

} // namespace

TEST(NullMemoryTest, ANullCostsItsObjectAndCompactProperties)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap counts";
#endif
    std::vector<FwdFX::FwdNode*> nodes;
    // The first nodes make what all share (the defaults, the free lists).
    for (int i = 0; i < 8; ++i) nodes.push_back(new FwdFX::FwdNode());
    const size_t before = NullBytesInUse();
    const size_t packedBefore = Core::NodeMemory::GetLiveBytes();
    constexpr int kCount = 400;
    for (int i = 0; i < kCount; ++i) nodes.push_back(new FwdFX::FwdNode());
    const size_t perNode = (NullBytesInUse() - before) / kCount;
    ::testing::Test::RecordProperty("bytes_a_null", int(perNode));
    // Of them, what the node memory packs (the node and its settings).
    ::testing::Test::RecordProperty("bytes_a_null_packed",
                                    int((Core::NodeMemory::GetLiveBytes() - packedBefore) / kCount));
    // The node object itself, its run-time node inside, is most of it
    // (2.4 KB of its 4.0: nine envelopes of one line each, one input of 48
    // bytes inside; what few nodes have in records made on demand: the
    // envelopes' inputs and DMX ranges, the override and target inputs, the
    // pivot matrices, the sub-node index, the drag handles, the binding's
    // views); its twenty settings take one line each (names, defaults,
    // ranges and kinds in descriptors that all Nulls share, nothing rare
    // until it is set), and their two groups (72 bytes each, a parent group
    // among their rare data) and lists about 0.4 KB (4.1 KB with groups of
    // 88 bytes; 5.0 KB
    // with envelopes of two lines and those records inside the node; 8 KB
    // with envelopes of three lines, every node's import texts, follow and
    // spring data inside it and settings of two lines; 10.7 KB with
    // settings of 200 bytes, envelopes of four lines, a distance envelope in
    // every node and a copy of every text and of the descriptor in each
    // node).
    EXPECT_LE(perNode, 4096u) << "bytes a Null: " << perNode;
    EXPECT_GE(perNode, sizeof(FwdFX::FwdNode));

    // None of the settings has exposure, modifiers or a user range of its
    // own: they all read the shared defaults.
    // Their names and defaults are the copies the other Nulls hold, and so
    // is the node's descriptor.
    std::vector<FXBase::Property*> properties;
    nodes.back()->CollectProperties(properties);
    std::vector<FXBase::Property*> first;
    nodes.front()->CollectProperties(first);
    ASSERT_EQ(properties.size(), 20u);
    ASSERT_EQ(first.size(), 20u);
    for (size_t i = 0; i < properties.size(); ++i) {
        FXBase::Property* property = properties[i];
        SCOPED_TRACE(property->GetName());
        EXPECT_EQ(property->GetArtnetLocation(), -1);
        EXPECT_EQ(property->GetNumModifiers(), 0);
        EXPECT_TRUE(property->GetUniqueId().empty());
        EXPECT_EQ(&property->GetName(), &first[i]->GetName());
        EXPECT_EQ(&property->GetDefaultText(), &first[i]->GetDefaultText());
    }
    EXPECT_EQ(&nodes.back()->GetDescriptor(), &nodes.front()->GetDescriptor());

    // A walk over the document (saving it, counting resource users) is
    // shown every setting's modifiers, and leaves the settings as compact
    // as they were.
    const size_t beforeWalk = NullBytesInUse();
    SettingCounter counter;
    for (int i = 8; i < 8 + kCount; ++i) nodes[size_t(i)]->Accept(&counter);
    EXPECT_EQ(counter.m_settings, 20 * kCount);
    EXPECT_LE(NullBytesInUse(), beforeWalk + 64) << "a walk gave settings blocks of their own";
    // A setting renamed or given another default holds its own text; the
    // others' stay.
    properties[0]->SetName("Position X2");
    properties[0]->SetDefaultText("5");
    EXPECT_EQ(properties[0]->GetName(), "Position X2");
    EXPECT_EQ(properties[0]->GetDefaultText(), "5");
    EXPECT_EQ(first[0]->GetName(), "Position X");
    EXPECT_EQ(first[0]->GetDefaultText(), "0");

    // Activation plans the settings; the graph view's input slots wait
    // until something asks for them, and then hold the run-time inputs.
    const size_t beforeActivation = NullBytesInUse();
    for (int i = 8; i < 8 + kCount; ++i) nodes[size_t(i)]->Activate();
    const size_t perActivation = (NullBytesInUse() - beforeActivation) / kCount;
    EXPECT_LE(perActivation, 1024u) << "bytes an activation adds: " << perActivation;
    FXBase::NodeInputs& inputs = nodes[8]->GetInputs();
    EXPECT_FALSE(inputs.GetSlots().empty());
    bool modifiers = false;
    for (const FXBase::InputSlot& slot : inputs.GetSlots()) modifiers = modifiers || slot.m_name == "Transform Modifiers";
    EXPECT_TRUE(modifiers);
    for (FwdFX::FwdNode* node : nodes) node->Release();
}
