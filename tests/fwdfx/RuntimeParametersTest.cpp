// The run-time parameter tables against the node types and the effects:
// every property row that names a parameter drives an envelope its node's
// GetEnvelopes lists under the parameter's name; a property default that
// differs from its parameter's is one of the pairs listed below (so a
// default changed on one side only shows); no table names a parameter
// twice; and every effect variable a table feeds exists in the effect the
// node draws with.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "d3d11/ShaderTestSupport.h"
#include "fwd/render/BaseShader.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace Tessarine;

namespace {

// Class, group/property, the property's default, the parameter's.
const std::set<std::string> kDifferingDefaults = {
        "FwdCellsGeneratorNode|Attributes/Hardness|1|0",
        "FwdCellsGeneratorNode|Attributes/Num Points X|10|0",
        "FwdCellsGeneratorNode|Attributes/Num Points Y|10|0",
        "FwdCellsGeneratorNode|Attributes/Num Points Z|10|0",
        "FwdCurlNoiseDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDisplacementDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Amount|1|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Scale|1|0",
        "FwdDisplacementDeformerNode|Attributes/Noise Amount|1|0",
        "FwdDisplacementMapNode|Displacement/Displacement Amount|0.05|0",
        "FwdDistortionDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDistortionDeformerNode|Attributes/Distort Y Scale|1|0",
        "FwdFFTTextureGeneratorNode|Attributes/Falloff Range|0.3|1",
        "FwdFernGeneratorNode|Attributes/Bend|0.5|0",
        "FwdFernGeneratorNode|Attributes/Child Length Scale|0.4|0",
        "FwdFernGeneratorNode|Attributes/Length Randomness|0.5|0",
        "FwdFernGeneratorNode|Attributes/Length|1|0",
        "FwdFernGeneratorNode|Attributes/Line Width|0.5|0",
        "FwdFoldingDeformerNode|Attributes/Folding Time|0|1",
        "FwdFoldingDeformerNode|Attributes/Polygon Fold Speed|100|50",
        "FwdFractalNoiseGeneratorNode|Attributes/Amount|1|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Animation Speed|0.1|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Gain|0.5|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Lacunarity|2|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Noise Scale|1|0",
        "FwdGradientGeneratorNode|Attributes/Falloff Power|1|0",
        "FwdGradientGeneratorNode|Attributes/Outer Range|1|0",
        "FwdGridGeneratorNode|Attributes/Contrast|1|0",
        "FwdGridGeneratorNode|Attributes/Hardness|1|0",
        "FwdGridGeneratorNode|Attributes/Line Width|0.1|0",
        "FwdMIDITextureGeneratorNode|Attributes/Falloff Range|0.3|1",
        "FwdNoiseGeneratorNode|Attributes/Amount|0.2|0",
        "FwdNoiseGeneratorNode|Attributes/Animation Rate|1000|0",
        "FwdNoiseGeneratorNode|Attributes/Attack|0.1|0",
        "FwdNoiseGeneratorNode|Attributes/Decay|0.8|0",
        "FwdNoiseGeneratorNode|Attributes/Intensity|1|0",
        "FwdNoiseGeneratorNode|Attributes/Scale|1|0",
        "FwdOceanWaveDeformerNode|Attributes/Choppy Displacement Amount|0.05|0",
        "FwdOceanWaveDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 0|1|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 1|1|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 2|1|0",
        "FwdPointDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdPointDeformerNode|Attributes/Point Falloff Distance|0.5|1",
        "FwdPointDeformerNode|Attributes/Point Falloff Power|2|1",
        "FwdReactionDiffusionGeneratorNode|Attributes/Hardness|1|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points X|10|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points Y|10|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points Z|10|0",
        "FwdRippleDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdSineDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdSineDeformerNode|Attributes/Noise Amount|1|0",
        "FwdSpikeDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdTilesGeneratorNode|Attributes/Num Tiles X|16|0",
        "FwdTilesGeneratorNode|Attributes/Num Tiles Y|16|0",
        "FwdTilesGeneratorNode|Attributes/Tile Size X|16|0",
        "FwdTilesGeneratorNode|Attributes/Tile Size Y|16|0",
        "FwdTurbulenceDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdWaterHeightfieldNode|Attributes/Normal Displacement|0.01|0",
};

bool ListsEnvelope(Scenegraph::BaseNode& node, const Scenegraph::Envelope* envelope)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        if (envelopes[i] == envelope) return true;
    return false;
}

} // namespace

TEST(RuntimeParameters, EveryRowsParameterIsListedByItsNodeAndDefaultsDifferOnlyWhereListed)
{
    std::set<std::string> classes, differing;
    size_t rows = 0;
    for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows) {
        if (!classes.insert(row.m_className).second) continue;
        Core::Ref<FXBase::Node> node(FwdFX::CreateBuiltNode(row.m_className));
        auto* type = dynamic_cast<FXBase::Effect*>(node.Get());
        if (!type) continue;
        std::vector<FXBase::PropertyParameterFacts> facts;
        FXBase::ListPropertyParameters(*type, facts);
        for (const FXBase::PropertyParameterFacts& f : facts) {
            ++rows;
            const std::string where = std::string(row.m_className) + "|" + f.m_group + "/" + f.m_property;
            Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
            ASSERT_NE(runtime, nullptr) << where;
            ASSERT_NE(f.m_envelope, nullptr) << where;
            EXPECT_TRUE(ListsEnvelope(*runtime, f.m_envelope)) << where << ": its envelope is not listed";
            EXPECT_EQ(f.m_envelope->GetName(), f.m_parameter) << where;
            EXPECT_EQ(f.m_envelope->GetDefaultValue(), std::strtof(f.m_parameterDefault.c_str(), nullptr)) << where;
            if (std::strtof(f.m_default.c_str(), nullptr) != std::strtof(f.m_parameterDefault.c_str(), nullptr))
                differing.insert(where + "|" + f.m_default + "|" + f.m_parameterDefault);
        }
    }
    EXPECT_GT(rows, 0u);
    for (const std::string& pair : differing) EXPECT_TRUE(kDifferingDefaults.count(pair)) << "not listed: " << pair;
    for (const std::string& pair : kDifferingDefaults)
        EXPECT_TRUE(differing.count(pair)) << "no longer differs: " << pair;
}

TEST(RuntimeParameters, NoTableNamesAParameterTwiceOrFeedsAVariableTwice)
{
    ASSERT_FALSE(Scenegraph::ListedParameterTables().empty());
    std::set<std::string> classes;
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
        EXPECT_TRUE(classes.insert(table.m_class).second) << table.m_class << " listed twice";
        std::set<std::string> names, fed;
        for (const Scenegraph::ParameterFacts& p : table.m_rows) {
            if (!p.m_name.empty()) {
                EXPECT_TRUE(names.insert(p.m_name).second) << table.m_class << ": " << p.m_name;
            }
            if (!p.m_feeds.empty()) {
                EXPECT_TRUE(fed.insert(p.m_feeds).second) << table.m_class << ": " << p.m_feeds;
            }
        }
    }
}

namespace {
class RuntimeParameterEffectsGpuTest : public TessTest::ShaderGpuFixture {};
} // namespace

TEST_F(RuntimeParameterEffectsGpuTest, EveryFedVariableExistsInTheEffectTheNodeCompiles)
{
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
        if (table.m_effect.empty()) continue;
        SCOPED_TRACE(table.m_class);
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(table.m_effect.c_str());
        ASSERT_TRUE(effect) << table.m_effect;
        for (const Scenegraph::ParameterFacts& p : table.m_rows) {
            if (p.m_feeds.empty()) continue;
            EXPECT_NE(effect->GetVariableBySemantic(p.m_feeds.c_str()), nullptr) << table.m_effect << ": " << p.m_feeds;
        }
    }
}
