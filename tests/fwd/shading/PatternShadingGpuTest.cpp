// The grid, gradient, noise and fractal-noise nodes' generated text
// compiled into the uber shader's shading-node permutation: every node
// type, coordinate, output channel, blend mode and stage.
#include "FwdTestSupport.h"

#include "fwd/render/Shader.h"
#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwd/shading/GradientShadingNode.h"
#include "fwd/shading/GridShadingNode.h"
#include "fwd/shading/NoiseShadingNode.h"

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::ShadingBaseNode;

namespace {

// This bit goes into the permutation key at every stage; the tessellation bit below joins it for
// the tessellation stage alone.
constexpr uint32_t kPatternShadingFeature = 0x4000000;
constexpr uint32_t kPatternTessellationFeature = 0x40;

using PatternShadingGpuTest = FwdGpuFixture;

// One tree per stage: every output channel twice, the four node types,
// the five coordinates and the eight blend modes spread over its nodes.
TEST_F(PatternShadingGpuTest, EveryChannelAtEveryStageCompilesWithEveryPatternNode)
{
    Fwd::Shader* uber = Fwd::Shader::AcquireDefaultUberShader();
    ASSERT_NE(uber, nullptr);
    for (int32_t stage = 0; stage < ShadingBaseNode::kStageCount; ++stage) {
        std::vector<std::unique_ptr<ShadingBaseNode>> nodes;
        int32_t index = 0;
        // The index counts positions, not nodes: when the normal channel is skipped, the loop
        // still advances it, so the channels after it keep the same index at each stage.
        for (int32_t channel = ShadingBaseNode::kColourRGBA; channel <= ShadingBaseNode::kPosition; ++channel)
            for (int32_t twice = 0; twice < 2; ++twice, ++index) {
                // The normal's statement takes screen-space derivatives,
                // which only the pixel function has.
                if (channel == ShadingBaseNode::kNormal && stage != ShadingBaseNode::kPixelStage) continue;
                std::unique_ptr<ShadingBaseNode> node;
                // Adding the stage shifts the node types along the channels. Index 0 is a grid at
                // stage 0, a gradient at stage 1 and a noise node at stage 2.
                switch ((index + stage) % 4) {
                case 0: {
                    auto grid = std::make_unique<Fwd::GridShadingNode>();
                    grid->m_dimension = 1 + index % 3;
                    node = std::move(grid);
                    break;
                }
                case 1: {
                    auto gradient = std::make_unique<Fwd::GradientShadingNode>();
                    gradient->m_axis = index % 3;
                    node = std::move(gradient);
                    break;
                }
                case 2: node = std::make_unique<Fwd::NoiseShadingNode>(); break;
                default: {
                    auto fractal = std::make_unique<Fwd::FractalNoiseShadingNode>();
                    // Within one stage fractal nodes come at every fourth index, so index % 4
                    // would give them all the same type. Dividing first makes it advance: at stage
                    // 0, index 3 gives type 0 and index 7 gives type 1.
                    fractal->m_noiseType = index / 4 % 4;
                    fractal->m_octaves = 1 + index % 16;
                    node = std::move(fractal);
                }
                }
                node->m_shaderStage = stage;
                node->m_outputChannel = channel;
                node->m_mappingType = index % 5;
                node->m_blendMode = (index + stage) % 8;
                // The first node becomes the root and the later ones its direct children. The tree
                // gets raw pointers while the vector owns the nodes; growing the vector moves the
                // owners, not the nodes, so those pointers stay valid.
                if (!nodes.empty()) nodes.front()->AddChild(node.get());
                nodes.push_back(std::move(node));
            }
        nodes.front()->GenerateShadingCode();
        Fwd::ShaderPermutationKey key;
        key.m_features = kPatternShadingFeature;
        if (stage == ShadingBaseNode::kTessellationStage) key.m_features |= kPatternTessellationFeature;
        key.m_generatedCode = nodes.front()->GetGeneratedCode();
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
        // The null check comes first, so a failed permutation is reported with its text instead of
        // being dereferenced.
        EXPECT_TRUE(permutation && permutation->GetTechniqueForPass(0)) << "stage " << stage << ":\n"
                                                                        << key.m_generatedCode;
        // Children are detached while the root and all of them still exist, before the vector
        // destroys them.
        for (size_t i = 1; i < nodes.size(); ++i) nodes.front()->RemoveChild(nodes[i].get());
    }
    Fwd::Shader::ReleaseDefaultUberShader();
}

} // namespace
