// "Custom Shader Post Effect" at run time: which variables of an author's
// effect become parameter envelopes (scalars without a semantic, never the
// blend amount in any case), the technique chosen ("ApplyPostProcess", else
// the first), the envelopes' values and "Blend Amount" reaching the effect,
// the image passing unchanged without an effect or below the "Active"
// threshold, and the modifier links of a parameter surviving a rebuild
// under the same name.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/CustomShaderPostProcess.h"
#include "fwd/render/BaseShader.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Fwd::CustomShaderPostProcess;

// Compiles an effect from the test data. A failed compile is recorded with the compiler's
// messages, and the object is still returned.
Tessarine::Core::Ref<Fwd::BaseShader> CsEffect(const char* file)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData(std::string("fwd/postfx/") + file);
    EXPECT_TRUE(effect->CreateFromSource(file, source.c_str(), source.size(), nullptr, nullptr, 0))
        << effect->GetErrors();
    return effect;
}

// Keeps the node's own order, so comparing the result with a list checks the order of the
// parameters as well as their names.
std::vector<std::string> CsParameterNames(const CustomShaderPostProcess& node)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < node.GetParameterCount(); ++i) names.push_back(node.GetParameterEnvelope(i)->GetName());
    return names;
}

class CustomShaderPostProcessGpuTest : public PostEffectGpuFixture {};

TEST_F(CustomShaderPostProcessGpuTest, ScalarsWithoutASemanticBecomeEnvelopesAndReachTheEffect)
{
    auto effect = CsEffect("custom-shader-parameters.fx");
    CustomShaderPostProcess node;
    // The effect is assigned first because BuildParameters derives the envelopes from it; the
    // tests here repeat the pair after each change of effect.
    node.AssignEffect(effect.Get());
    node.BuildParameters();
    EXPECT_EQ(CsParameterNames(node), (std::vector<std::string>{"Speed", "Size", "Count", "Flag"}));
    Tessarine::Scenegraph::EnvelopeList envelopes;
    // Two fixed envelopes, then the four parameters in their own order, which puts "Flag" at index
    // 5.
    EXPECT_EQ(node.GetEnvelopes(envelopes), 6);
    EXPECT_STREQ(envelopes[0]->GetName(), "Active");
    EXPECT_STREQ(envelopes[1]->GetName(), "Blend Amount");
    EXPECT_STREQ(envelopes[5]->GetName(), "Flag");
    // New parameters start at 0, not at a default from the effect, so an untouched "Size" of 0
    // already turns the image black.
    for (int32_t i = 0; i < node.GetParameterCount(); ++i) EXPECT_EQ(node.GetParameterEnvelope(i)->GetValue(), 0.0f);

    // out = input x Size + Speed (+ 1/8 with Flag, + Count / 16), alpha = "Blend Amount".
    const std::vector<PostTexel> input = {{0.5f, 0.25f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.75f, 0.5f}};
    // In the third case the lift is 0.125 for the flag plus 2 / 16 for the count, 0.25 in total,
    // so a red of 0.5 comes out as 0.75.
    struct Case {
        const char* name;
        float speed, size, count, flag, blend;
    } cases[] = {
        {"all zero: black", 0, 0, 0, 0, 1},
        {"scaled and lifted", 0.125f, 0.5f, 0, 0, 0.75f},
        {"integer and switch parameters", 0, 1, 2, 1, 0.25f},
        {"a float written to an int truncates", 0, 1, 1.9f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node.FindParameterEnvelope("Speed")->SetValue(c.speed);
        node.FindParameterEnvelope("Size")->SetValue(c.size);
        node.FindParameterEnvelope("Count")->SetValue(c.count);
        node.FindParameterEnvelope("Flag")->SetValue(c.flag);
        node.m_blendAmount.SetValue(c.blend);
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, input, 2, 1, &replaced);
        EXPECT_TRUE(replaced);
        ASSERT_EQ(out.size(), input.size());
        // Repeats the truncation on the CPU: a count of 1.9 becomes 1 and adds 0.0625, where
        // rounding would add 0.125.
        const float lift = c.speed + (c.flag != 0 ? 0.125f : 0.0f) + 0.0625f * float(int(c.count));
        for (size_t i = 0; i < input.size(); ++i)
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(out[i][ch], input[i][ch] * c.size + lift, 1e-5f) << i << ch;
        // Alpha carries the blend amount instead of a colour, which shows the value arriving in
        // the effect separately from the parameters.
        EXPECT_NEAR(out[0][3], c.blend, 1e-6f);
    }
}

// The expected colour shares no value with the input texel, so reading the image by mistake would
// show. Its red equals the "Size" set here, which proves that parameters reach this technique too.
TEST_F(CustomShaderPostProcessGpuTest, WithoutApplyPostProcessTheFirstTechniqueRunsWithoutTheInput)
{
    auto effect = CsEffect("custom-shader-first-technique.fx");
    CustomShaderPostProcess node;
    node.AssignEffect(effect.Get());
    node.BuildParameters();
    ASSERT_EQ(CsParameterNames(node), std::vector<std::string>{"Size"});
    node.FindParameterEnvelope("Size")->SetValue(0.75f);
    const std::vector<PostTexel> out = RunFloat(node, {{0.1f, 0.2f, 0.3f, 0.4f}}, 1, 1);
    ASSERT_EQ(out.size(), 1u);
    const PostTexel expected = {0.75f, 0.25f, 0.5f, 1.0f};
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out[0][ch], expected[ch], 1e-6f) << ch;
}

TEST_F(CustomShaderPostProcessGpuTest, TheImagePassesUnchangedWithoutAnEffectOrBelowTheActiveThreshold)
{
    auto effect = CsEffect("custom-shader-parameters.fx");
    const std::vector<PostTexel> input = {{0.5f, 0.25f, 1.0f, 1.0f}};
    // One condition at a time is taken away from a working setup; the last row is the counterpart
    // that must run, with "Active" exactly on the threshold.
    struct Case {
        const char* name;
        bool withEffect;
        float active;
        bool enabled;
        bool replaced;
    } cases[] = {
        {"no effect", false, 1, true, false},
        {"active below 0.1", true, 0.099f, true, false},
        {"disabled", true, 1, false, false},
        {"active at 0.1 runs", true, 0.1f, true, true},
    };
    for (const Case& c : cases) {
        CustomShaderPostProcess node;
        node.AssignEffect(c.withEffect ? effect.Get() : nullptr);
        node.BuildParameters();
        node.m_active.SetValue(c.active);
        node.m_enabled = c.enabled;
        // Starts as the opposite of the expected answer, so the check passes only if RunFloat
        // really writes it.
        bool replaced = !c.replaced;
        const std::vector<PostTexel> out = RunFloat(node, input, 1, 1, &replaced);
        EXPECT_EQ(replaced, c.replaced) << c.name;
        if (!c.replaced) {
            // Compared exactly: an image that was passed on must not have gone through any
            // arithmetic.
            EXPECT_EQ(out, input) << c.name;
        }
    }
}

// Follows two links through two rebuilds: "Size" exists in both effects and keeps its driver,
// while "Speed" exists only in the first and goes away with its envelope.
TEST_F(CustomShaderPostProcessGpuTest, ARebuildKeepsTheLinksOfParametersWhoseNameSurvives)
{
    auto first = CsEffect("custom-shader-parameters.fx");
    auto second = CsEffect("custom-shader-first-technique.fx");
    CustomShaderPostProcess node;
    node.AssignEffect(first.Get());
    node.BuildParameters();
    // Linked by address, so the check further down can tell which driver was kept and not merely
    // that some link exists.
    Tessarine::Scenegraph::BaseModifierNode sizeDriver, speedDriver;
    node.FindParameterEnvelope("Size")->AddLink(&sizeDriver);
    node.FindParameterEnvelope("Speed")->AddLink(&speedDriver);

    node.AssignEffect(second.Get());
    node.BuildParameters();
    ASSERT_EQ(CsParameterNames(node), std::vector<std::string>{"Size"});
    // The envelope is looked up again by name after the rebuild instead of holding on to the
    // earlier pointer, which the rebuild may have made stale.
    const Tessarine::Core::NodeInput& links = node.FindParameterEnvelope("Size")->Input();
    ASSERT_EQ(links.GetNumLinks(), 1u);
    EXPECT_EQ(links.GetLink(0).m_node, &sizeDriver);

    // No effect: no parameters, nothing left linked.
    node.AssignEffect(nullptr);
    node.BuildParameters();
    EXPECT_EQ(node.GetParameterCount(), 0);
}

} // namespace
