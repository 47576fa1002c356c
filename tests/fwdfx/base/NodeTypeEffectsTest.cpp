// The table of the effects that node types ask for in their first frame,
// whose compiles a start begins at load: each effect is one the program
// carries and each class id a type of the node catalogue, so that no entry
// starts nothing or a compile nobody asks for.
#include "fwd/EmbeddedEffects.h"
#include "fwdfx/base/NodeTypeEffects.h"
#include "fwdfx/NodeTypeTable.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tessarine;

TEST(NodeTypeEffectsTest, EveryEntryNamesACataloguedTypeAndAnEmbeddedEffect)
{
    const auto table = FwdFX::ListNodeTypeEffectTable();
    ASSERT_FALSE(table.empty());
    for (const auto& [classId, effect] : table) {
        EXPECT_NE(Fwd::FindEmbeddedEffect(effect), nullptr) << effect;
        bool catalogued = false;
        for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows)
            catalogued = catalogued || std::strcmp(row.m_classId, classId) == 0;
        EXPECT_TRUE(catalogued) << classId << " (" << effect << ")";
    }
    EXPECT_TRUE(FwdFX::ListNodeTypeEffects(nullptr).empty());
}
