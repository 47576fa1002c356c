// "Bump Map Warp" and "Stretch" in a document: created by their class
// GUIDs with their catalogue rows and base properties, their defaults
// reaching the run-time envelopes (the bump map's axis amounts stored as
// "1.0f" and read as 1) and given values replacing them.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBumpMapImageWarpNode.h"
#include "fwdfx/postfx/FwdStretchPostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

// Used both to find the catalogue row and as the class id in the document.
constexpr const char* kBumpMapWarpGuid = "BB15E664-E6BF-4747-BAD5-8C750B19C3CE";
constexpr const char* kStretchGuid = "96B4A3E6-2963-4C9A-A164-AA6281AED130";

// Puts the given properties in one "Attributes" group. The group is written even when empty, so
// the default case loads an effect whose group holds no values.
std::string BumpStretchDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, TessTest::GroupElement("Attributes", attributes)));
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class BumpStretchNodeTypes : public TessTest::NodeTypeDocumentTest {};

// Checks the catalogue row, then the loaded node's type name and properties, and last the name of
// a node built without a document.
TEST_F(BumpStretchNodeTypes, BothAreCreatedByTheirGuidsWithTheirRowsAndBaseProperties)
{
    struct Row {
        const char* guid;
        // Expected from GetTypeName, and also used to label failures of this row.
        const char* display;
        const char* description;
        // Looked up in the "Attributes" group alone; the base properties, shared by both types,
        // are checked separately.
        std::vector<const char*> properties;
    } rows[] = {
            {kBumpMapWarpGuid, "Bump Map Warp", "Bump Map Warp Post Process",
             {"Displacement Amount", "Falloff Range", "Displacement X Amount", "Displacement Y Amount", "Shader"}},
            {kStretchGuid, "Stretch", "Stretch Post Process", {"Amount", "Position", "Rotation", "Shader"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        // Stays null unless a row's class id equals the GUID. The comparison is case-sensitive, so
        // the letters must be written as in the table.
        const NodeTypeRow* catalogue = nullptr;
        for (int32_t i = 0; i < kNumNodeTypes; ++i)
            if (std::strcmp(kNodeTypeRows[i].m_classId, row.guid) == 0) catalogue = &kNodeTypeRows[i];
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Warping");
        EXPECT_STREQ(catalogue->m_description, row.description);
        Open();
        auto* node = LoadNode<FwdBasePostProcessNode>(BumpStretchDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        EXPECT_NE(node->FindProperty("Attributes", "Blend Amount"), nullptr);
        EXPECT_NE(node->FindProperty("Affected Channels", "Red"), nullptr);
        // Neither type may offer an "Active" property.
        EXPECT_EQ(node->FindProperty("Attributes", "Active"), nullptr);
        for (const char* name : row.properties) EXPECT_NE(node->FindProperty("Attributes", name), nullptr) << name;
        // Compares the whole list, so a second allowed resource type would fail as surely as a
        // missing one.
        EXPECT_EQ(Ask(*node, FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader")
                          .m_allowedResourceTypes,
                  std::vector<std::string>{kShaderResourceType});
    }
    FwdBumpMapImageWarpNode bump;
    FwdStretchPostProcessNode stretch;
    EXPECT_EQ(bump.GetName(), "Bump Map Warp");
    EXPECT_EQ(stretch.GetName(), "Stretch");
}

// Loads by concrete class, so that GetPostProcess gives typed access to the envelopes, each read
// at time 0.
TEST_F(BumpStretchNodeTypes, DefaultsAndGivenValuesReachTheRuntimeEnvelopes)
{
    auto* bump = LoadNode<FwdBumpMapImageWarpNode>(BumpStretchDocument(kBumpMapWarpGuid));
    ASSERT_NE(bump, nullptr);
    // Refers to the post process of the node just loaded, and is read before the next Open.
    Fwd::BumpMapWarpNode& warp = bump->GetPostProcess();
    EXPECT_FLOAT_EQ(At(warp.m_displacementAmount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(warp.m_falloffRange, 0), 1000.0f);
    // The trailing f in the stored text must not spoil the number; a reader that gave 0 instead
    // would take away the displacement on that axis.
    EXPECT_FLOAT_EQ(At(warp.m_displacementXAmount, 0), 1.0f) << "stored as \"1.0f\"";
    EXPECT_FLOAT_EQ(At(warp.m_displacementYAmount, 0), 1.0f);

    Open();
    bump = LoadNode<FwdBumpMapImageWarpNode>(BumpStretchDocument(
            kBumpMapWarpGuid, NumberPrp("Displacement X Amount", "0") + NumberPrp("Falloff Range", "-2")));
    ASSERT_NE(bump, nullptr);
    // A saved 0 must replace the default 1, not be taken for a missing value. Likewise the -2
    // below shows that "Falloff Range" isn't held at or above zero.
    EXPECT_FLOAT_EQ(At(bump->GetPostProcess().m_displacementXAmount, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(bump->GetPostProcess().m_falloffRange, 0), -2.0f);

    Open();
    auto* stretch = LoadNode<FwdStretchPostProcessNode>(BumpStretchDocument(kStretchGuid));
    ASSERT_NE(stretch, nullptr);
    Fwd::StretchPostProcessNode& smear = stretch->GetPostProcess();
    // With nothing saved, "Amount" alone is not zero.
    EXPECT_FLOAT_EQ(At(smear.m_amount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(smear.m_position, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(smear.m_rotation, 0), 0.0f);

    Open();
    stretch = LoadNode<FwdStretchPostProcessNode>(
            BumpStretchDocument(kStretchGuid, NumberPrp("Position", "-1") + NumberPrp("Rotation", "3.1")));
    ASSERT_NE(stretch, nullptr);
    // The default is 0, so -1 shows both that the saved value arrived and that negative positions
    // are kept.
    EXPECT_FLOAT_EQ(At(stretch->GetPostProcess().m_position, 0), -1.0f);
    EXPECT_FLOAT_EQ(At(stretch->GetPostProcess().m_rotation, 0), 3.1f);
}

} // namespace
