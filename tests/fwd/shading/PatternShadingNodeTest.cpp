// The grid, gradient, noise and fractal-noise shading nodes: the text they
// generate (declarations, the function and arguments of each statement),
// and which settings change the text and which only a variable's value.
#include "support/LogCapture.h"

#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwd/shading/GradientShadingNode.h"
#include "fwd/shading/GridShadingNode.h"
#include "fwd/shading/NoiseShadingNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::Fwd;

namespace {

// The body of the pixel function of a generated text.
std::string PatternPixelBody(const std::string& text)
{
    // If the function name is absent, head is npos, the second search fails as well and the result
    // is an empty string.
    const size_t head = text.find("EvaluatePixelShadingNodes");
    const size_t open = text.find("{\n", head);
    // Skips the two characters of the opening brace and newline, then drops the last two of the
    // text, the closing brace and newline: size - (open + 2) - 2 is size - open - 4. This holds
    // only while the pixel function is the last thing in the text.
    return open == std::string::npos ? "" : text.substr(open + 2, text.size() - open - 4);
}

TEST(PatternShadingNodeTest, DefaultGridDeclaresFiveVariablesAndDrawsAtThePixelStage)
{
    GridShadingNode grid;
    ASSERT_TRUE(grid.GenerateShadingCode());
    const std::string& text = grid.GetGeneratedCode();
    // Everything before the first function is the declaration block. One counter numbers all the
    // variables, whatever their names, so the suffixes run from 0 to 4 across the five.
    EXPECT_EQ(text.substr(0, text.find("void ")),
              "float4x4 GridTransform0;\nfloat GridWidth1;\nfloat GridContrast2;\nfloat GridHardness3;\n"
              "float BlendAmount4;\n");
    // With the default blend mode and channel the statement is a plain assignment: BlendAmount4 is
    // declared above but not used here.
    EXPECT_EQ(PatternPixelBody(text), "\tcolour = EvaluateGrid1(mul(float4(worldPosition.xyz,1.0f),GridTransform0), "
                                      "GridWidth1, GridContrast2, GridHardness3);\n");
    // The vertex and tessellation functions are empty.
    EXPECT_NE(text.find("inout float4 colour) {\n}\nvoid EvaluateTessellationShadingNodes"), std::string::npos);
    EXPECT_NE(text.find("inout float4 colour) {\n}\nvoid EvaluatePixelShadingNodes"), std::string::npos);
}

TEST(PatternShadingNodeTest, AGridAwayFromThePixelStageIsLeftOutWithOneWarning)
{
    // A grid takes screen-space rates, which vertex and tessellation code
    // lack: its statement would break the whole permutation.
    for (int32_t stage : {ShadingBaseNode::kVertexStage, ShadingBaseNode::kTessellationStage}) {
        GridShadingNode grid;
        GradientShadingNode gradient;
        grid.AddChild(&gradient);
        grid.m_shaderStage = gradient.m_shaderStage = stage;
        // The capture starts before the generation, so the warning raised while the text is built
        // falls within it.
        TessTest::LogCapture log(true);
        grid.GenerateShadingCode();
        const std::string& text = grid.GetGeneratedCode();
        // The search cannot hit the child's call by accident: EvaluateGradientFunc parts from
        // EvaluateGrid at the tenth letter of the word pair, "Grad" against "Grid".
        EXPECT_EQ(text.find("EvaluateGrid"), std::string::npos) << text;
        // Only the statement is left out. The grid's variables are still declared, so they keep
        // their places in the numbering.
        EXPECT_NE(text.find("float GridHardness3;"), std::string::npos);
        EXPECT_NE(text.find("EvaluateGradientFunc("), std::string::npos) << "the gradient draws at any stage";
        EXPECT_EQ(log.Count(1), 1u) << "stage " << stage;
        EXPECT_TRUE(log.Contains("pixel stage only")) << "stage " << stage;
    }
}

TEST(PatternShadingNodeTest, ChildrenCountOnAndEachNodeWritesItsOwnCall)
{
    GridShadingNode grid;
    NoiseShadingNode noise;
    FractalNoiseShadingNode fractal;
    GradientShadingNode gradient;
    grid.AddChild(&noise);
    noise.AddChild(&fractal);
    // Names are numbered depth first, in hexadecimal: the grid takes 0 to 4, the noise 5 to 9, its
    // child the fractal a to f, and only then the gradient starts at 10, which is sixteen. The
    // gradient is the grid's second child, so the whole noise branch is counted before it.
    grid.AddChild(&gradient);
    noise.m_mappingType = ShadingBaseNode::kLocalPosition;
    // Adding is what brings the node's blend amount into its statement: the line becomes += with
    // the call multiplied by BlendAmount9.
    noise.m_blendMode = ShadingBaseNode::kAdd;
    fractal.m_mappingType = ShadingBaseNode::kViewPosition;
    // Writing the alpha alone changes the target to colour.w; the call on the right keeps its
    // form.
    fractal.m_outputChannel = ShadingBaseNode::kColourAlpha;
    gradient.m_mappingType = ShadingBaseNode::kWorldNormal;
    gradient.m_axis = 2;
    gradient.m_shaderStage = ShadingBaseNode::kVertexStage;
    grid.GenerateShadingCode();
    EXPECT_EQ(noise.m_transformName, "NoiseTransform5");
    EXPECT_EQ(fractal.m_transformName, "FractalNoiseTransforma"); // the eleventh name
    EXPECT_EQ(fractal.m_amountName, "BlendAmountf");
    EXPECT_EQ(gradient.m_transformName, "GradientTransform10");
    const std::string& text = grid.GetGeneratedCode();
    // The offset scale is declared although this node's type, Fbm, does not pass it to its call.
    // The set of declarations does not depend on the noise type, so changing the type does not
    // renumber the nodes that follow.
    EXPECT_NE(text.find("float NoiseAmount6;\nfloat NoiseIntensity7;\nfloat NoiseScale8;\nfloat BlendAmount9;\n"
                        "float4x4 FractalNoiseTransforma;\nfloat FractalNoiseThresholdb;\n"
                        "float FractalNoisePowerRampc;\nfloat FractalNoiseScaled;\nfloat FractalNoiseOffsetScalee;\n"),
              std::string::npos)
        << text;
    // The statements follow the tree order: grid, noise, fractal. The gradient is missing because
    // its stage is the vertex one; it is looked for below.
    EXPECT_EQ(PatternPixelBody(text),
              "\tcolour = EvaluateGrid1(mul(float4(worldPosition.xyz,1.0f),GridTransform0), GridWidth1, GridContrast2, "
              "GridHardness3);\n"
              "\tcolour += EvaluateNoiseFunc(mul(float4(localPosition.xyz,1.0f),NoiseTransform5), NoiseAmount6, "
              "NoiseIntensity7, NoiseScale8) * BlendAmount9;\n"
              "\tcolour.w = EvaluateFractalNoiseFbm(mul(float4(viewPosition.xyz,1.0f),FractalNoiseTransforma), "
              "FractalNoiseThresholdb, FractalNoisePowerRampc, FractalNoiseScaled, 4);\n");
    // The normal is extended with 0 where positions get 1, so the translation part of the
    // transform does not affect it. The braces and the next function's head in the expected string
    // prove that this is the only statement in the vertex function.
    EXPECT_NE(text.find("{\n\tcolour = EvaluateGradientFunc(mul(float4(worldNormal, 0.0f),GradientTransform10).z, "
                        "GradientMinPos11, GradientMaxPos12, GradientPower13);\n}\nvoid "
                        "EvaluateTessellationShadingNodes"),
              std::string::npos)
        << text;
}

TEST(PatternShadingNodeTest, TheGridFunctionFollowsDimensionAndMapping)
{
    // Dimension 0 is the case to watch: it draws one axis for a position but two for the texture
    // coordinate. Other values outside 1 to 3, such as 7 and -1, end up at three axes.
    const struct {
        int dimension, mapping;
        const char* function;
    } cases[] = {
        {0, ShadingBaseNode::kWorldPosition, "EvaluateGrid1("},
        {1, ShadingBaseNode::kWorldPosition, "EvaluateGrid1("},
        {2, ShadingBaseNode::kLocalPosition, "EvaluateGrid2("},
        {3, ShadingBaseNode::kViewPosition, "EvaluateGrid3("},
        {7, ShadingBaseNode::kWorldNormal, "EvaluateGrid3("},
        {-1, ShadingBaseNode::kWorldPosition, "EvaluateGrid3("},
        // A texture coordinate has two axes.
        {1, ShadingBaseNode::kTextureCoordinate, "EvaluateGrid1("},
        {0, ShadingBaseNode::kTextureCoordinate, "EvaluateGrid2("},
        {2, ShadingBaseNode::kTextureCoordinate, "EvaluateGrid2("},
        {3, ShadingBaseNode::kTextureCoordinate, "EvaluateGrid2("},
    };
    for (const auto& c : cases) {
        GridShadingNode grid;
        grid.m_dimension = c.dimension;
        grid.m_mappingType = c.mapping;
        grid.GenerateShadingCode();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix and leaves the arguments unchecked.
        EXPECT_EQ(PatternPixelBody(grid.GetGeneratedCode()).rfind(std::string("\tcolour = ") + c.function, 0), 0u)
            << "dimension " << c.dimension << ", mapping " << c.mapping << ": " << grid.GetGeneratedCode();
    }
}

TEST(PatternShadingNodeTest, GradientAxesAndFractalTypesAndOctavesShapeTheCall)
{
    // The axes 3 and -2 lie outside the range and fall back to x.
    const struct {
        int axis;
        const char* letter;
    } axes[] = {{0, ".x, "}, {1, ".y, "}, {2, ".z, "}, {3, ".x, "}, {-2, ".x, "}};
    for (const auto& c : axes) {
        GradientShadingNode gradient;
        gradient.m_axis = c.axis;
        gradient.GenerateShadingCode();
        // The component is taken from the transformed coordinate, so the node's transform applies
        // before the axis is chosen.
        EXPECT_EQ(PatternPixelBody(gradient.GetGeneratedCode()),
                  std::string("\tcolour = EvaluateGradientFunc(mul(float4(worldPosition.xyz,1.0f),GradientTransform0)") +
                      c.letter + "GradientMinPos1, GradientMaxPos2, GradientPower3);\n")
            << "axis " << c.axis;
    }

    // Types 2 and 3 take the offset; the octave count is written as a
    // number of 1 to 16; an unknown type draws Brownian motion.
    const struct {
        // Both ends of the octave range are covered: 0 is raised to 1 and 40 lowered to 16. A
        // negative count comes out as 16, not as 1. An unknown type still keeps its own octave
        // count, as 99 with 2 shows.
        int type, octaves;
        const char* call;
    } fractals[] = {
        {0, 4, "EvaluateFractalNoiseFbm(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, 4)"},
        {1, 1, "EvaluateFractalNoiseTurbulence(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, "
               "FractalNoiseScale3, 1)"},
        {2, 16, "EvaluateFractalNoiseRidgedMf(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, "
                "FractalNoiseOffsetScale4, 16)"},
        {3, 7, "EvaluateFractalNoiseMarble(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, "
               "FractalNoiseOffsetScale4, 7)"},
        {0, 0, "EvaluateFractalNoiseFbm(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, 1)"},
        {0, 40, "EvaluateFractalNoiseFbm(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, 16)"},
        {0, -5, "EvaluateFractalNoiseFbm(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, 16)"},
        {99, 2, "EvaluateFractalNoiseFbm(T, FractalNoiseThreshold1, FractalNoisePowerRamp2, FractalNoiseScale3, 2)"},
    };
    for (const auto& c : fractals) {
        FractalNoiseShadingNode fractal;
        fractal.m_noiseType = c.type;
        fractal.m_octaves = c.octaves;
        fractal.GenerateShadingCode();
        std::string expected = c.call;
        // T stands for the transformed coordinate. The search includes the comma because a bare T
        // also begins words such as Turbulence and Threshold; only the one letter is replaced, so
        // the comma stays.
        expected.replace(expected.find("T,"), 1, "mul(float4(worldPosition.xyz,1.0f),FractalNoiseTransform0)");
        EXPECT_EQ(PatternPixelBody(fractal.GetGeneratedCode()), "\tcolour = " + expected + ";\n")
            << "type " << c.type << ", octaves " << c.octaves;
    }
}

TEST(PatternShadingNodeTest, OctavesAndTypeChangeTheTextWhileValuesDoNot)
{
    FractalNoiseShadingNode fractal;
    ASSERT_TRUE(fractal.GenerateShadingCode());
    // This has to be a copy: a reference would follow the node's text through the later
    // generations and the last comparison would prove nothing.
    const std::string first = fractal.GetGeneratedCode();
    // Envelope values reach variables, not the text.
    for (Tessarine::Scenegraph::Envelope* envelope :
         {&fractal.m_threshold, &fractal.m_rampPower, &fractal.m_noiseScale, &fractal.m_offsetScale,
          &fractal.m_blendAmount}) {
        envelope->SetDefault(0.75f);
        // The default is evaluated at once so that the new value is the current one when the text
        // is generated.
        envelope->Evaluate(0.0f);
        // The node is marked dirty before each call, so a false result says that the new value
        // left the text the same, not that nobody had asked for it to be built.
        fractal.m_codeDirty = 1;
        EXPECT_FALSE(fractal.GenerateShadingCode()) << envelope->GetName();
    }
    // The octave count is written into the call as a number, here 5 in place of 4, so this setting
    // needs new text.
    fractal.m_octaves = 5;
    EXPECT_TRUE(fractal.GenerateShadingCode());
    fractal.m_noiseType = 1;
    EXPECT_TRUE(fractal.GenerateShadingCode());
    fractal.m_octaves = 4;
    fractal.m_noiseType = 0;
    // Both settings go back together. The result is true because the text differs from the
    // previous one, yet it equals the first: the variable numbering starts again at 0 on each
    // generation instead of running on.
    EXPECT_TRUE(fractal.GenerateShadingCode());
    EXPECT_EQ(fractal.GetGeneratedCode(), first);
}

TEST(PatternShadingNodeTest, EnvelopesFollowTheBaseListInTableOrder)
{
    auto names = [](Tessarine::Fwd::ShadingBaseNode& node) {
        Tessarine::Scenegraph::EnvelopeList list;
        const int32_t count = node.GetEnvelopes(list);
        std::string out;
        // Skips the nine envelopes at indices 0 to 8 and joins the rest in list order. The first
        // one shown, at index 9, is the blend amount; the node's own follow it. A change of order
        // fails the comparison just as a changed name does.
        for (int32_t i = 9; i < count; ++i) out += std::string(list[uint32_t(i)]->GetName()) + ";";
        return out;
    };
    GridShadingNode grid;
    GradientShadingNode gradient;
    NoiseShadingNode noise;
    FractalNoiseShadingNode fractal;
    EXPECT_EQ(names(grid), "Blend Amount;Line Width;Contrast;Hardness;");
    EXPECT_EQ(names(gradient), "Blend Amount;Min Position;Max Position;Power;");
    EXPECT_EQ(names(noise), "Blend Amount;Amount;Intensity;Noise Scale;");
    EXPECT_EQ(names(fractal), "Blend Amount;Threshold;Ramp Power;Noise Scale;Offset Scale;");
}

} // namespace
