// Every shading node's generated text compiled into the uber shader's
// shading-node permutation: one tree per stage, in which every output
// channel occurs twice and the seven node types, five coordinates, eight
// blend modes, texture channels and swizzle masks go round with them. A
// "Normal" output outside the pixel stage is written into the pixel
// function alone, so it compiles at every stage.
#include "FwdTestSupport.h"

#include "fwd/render/Shader.h"
#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwd/shading/GradientShadingNode.h"
#include "fwd/shading/GridShadingNode.h"
#include "fwd/shading/NoiseShadingNode.h"
#include "fwd/shading/NullShadingNode.h"
#include "fwd/shading/ProceduralShadingNode.h"
#include "fwd/shading/TextureShadingNode.h"

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::ShadingBaseNode;

namespace {

constexpr uint32_t kCovShadingFeature = 0x4000000;
constexpr uint32_t kCovTessellationFeature = 0x40;

// The kind picks the node type and the index varies its settings. The caller passes a remainder of
// 7, so the default case is reached by kind 6 alone.
std::unique_ptr<ShadingBaseNode> CovNode(int32_t kind, int32_t index)
{
    switch (kind) {
    case 0: {
        auto grid = std::make_unique<Fwd::GridShadingNode>();
        grid->m_dimension = 1 + index % 3;
        return grid;
    }
    case 1: {
        auto gradient = std::make_unique<Fwd::GradientShadingNode>();
        gradient->m_axis = index % 3;
        return gradient;
    }
    case 2: return std::make_unique<Fwd::NoiseShadingNode>();
    case 3: {
        auto fractal = std::make_unique<Fwd::FractalNoiseShadingNode>();
        // At stage 0 the fractal nodes fall on indices 3, 10 and so on: index 3 gives type 0 with
        // 4 octaves, index 10 type 2 with 11 octaves.
        fractal->m_noiseType = index / 4 % 4;
        fractal->m_octaves = 1 + index % 16;
        return fractal;
    }
    case 4: {
        auto texture = std::make_unique<Fwd::TextureShadingNode>();
        texture->m_textureChannel = index % 7;
        return texture;
    }
    case 5: {
        auto null = std::make_unique<Fwd::NullShadingNode>();
        null->m_swizzleMask = index % 7;
        return null;
    }
    default: return std::make_unique<Fwd::ProceduralShadingNode>();
    }
}

// The parameter interface is added beside the fixture, which keeps its own GPU set-up; the
// parameter is the stage.
class ShadingCoveringGpuTest : public FwdGpuFixture, public ::testing::WithParamInterface<int32_t> {};

// Each stage runs as a test of its own, so one that fails to compile does not hide the others.
TEST_P(ShadingCoveringGpuTest, EveryNodeChannelMappingAndBlendModeCompilesAtTheStage)
{
    const int32_t stage = GetParam();
    Fwd::Shader* uber = Fwd::Shader::AcquireDefaultUberShader();
    ASSERT_NE(uber, nullptr);
    std::vector<std::unique_ptr<ShadingBaseNode>> nodes;
    int32_t index = 0;
    for (int32_t channel = ShadingBaseNode::kColourRGBA; channel <= ShadingBaseNode::kPosition; ++channel)
        for (int32_t twice = 0; twice < 2; ++twice, ++index) {
            // The node type, coordinate and blend mode cycle with lengths 7, 5 and 8. These share
            // no factor, so a type that comes round again meets another coordinate and blend mode:
            // at stage 0 a grid has coordinate 0 and blend 0 at index 0, but coordinate 2 and
            // blend 7 at index 7.
            std::unique_ptr<ShadingBaseNode> node = CovNode((index + stage) % 7, index);
            node->m_shaderStage = stage;
            node->m_outputChannel = channel;
            node->m_mappingType = (index + stage) % 5;
            node->m_blendMode = (index + stage) % 8;
            if (!nodes.empty()) nodes.front()->AddChild(node.get());
            nodes.push_back(std::move(node));
        }
    // Generating from the root gathers the whole tree into the root's text, which must exist
    // before it is put into the key.
    nodes.front()->GenerateShadingCode();
    Fwd::ShaderPermutationKey key;
    key.m_features = kCovShadingFeature;
    if (stage == ShadingBaseNode::kTessellationStage) key.m_features |= kCovTessellationFeature;
    key.m_generatedCode = nodes.front()->GetGeneratedCode();
    Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
    EXPECT_TRUE(permutation && permutation->GetTechniqueForPass(0)) << "stage " << stage << ":\n"
                                                                    << key.m_generatedCode;
    // The children leave the root before the vector, their owner, destroys the nodes at the end of
    // the test.
    for (size_t i = 1; i < nodes.size(); ++i) nodes.front()->RemoveChild(nodes[i].get());
    Fwd::Shader::ReleaseDefaultUberShader();
}

std::string CovStageName(const ::testing::TestParamInfo<int32_t>& stage)
{
    // The stage's value is the index, so the names must stand in the numeric order of the stages,
    // and a new stage needs a name here. GoogleTest accepts only letters, digits and underscores
    // in such names, and they must be unique.
    static const char* const kNames[] = {"Vertex", "Tessellation", "Pixel"};
    return kNames[stage.param];
}

// Stages are listed one by one, so a new one is not tested until it is added here.
INSTANTIATE_TEST_SUITE_P(Stages, ShadingCoveringGpuTest,
                         ::testing::Values(ShadingBaseNode::kVertexStage, ShadingBaseNode::kTessellationStage,
                                           ShadingBaseNode::kPixelStage),
                         CovStageName);

} // namespace
