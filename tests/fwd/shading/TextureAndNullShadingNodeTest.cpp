// The texture, null and procedural shading nodes: the declarations and
// statements they write, where a "Normal" output goes, and what the
// procedural node does without (or with) a distance field.
#include "FwdTestSupport.h"
#include "ShadingTestNode.h"

#include "fwd/shading/NullShadingNode.h"
#include "fwd/shading/ProceduralShadingNode.h"
#include "fwd/shading/TextureShadingNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::NullShadingNode;
using Tessarine::Fwd::ProceduralShadingNode;
using Tessarine::Fwd::ShadingBaseNode;
using Tessarine::Fwd::TextureShadingNode;
using Tessarine::Scenegraph::BaseNode;

namespace {

// Returns the text from the pixel function's header to the end. This works because the pixel
// function is written last, after the vertex and tessellation functions. A missing header gives an
// empty string.
std::string SbPixelFunction(const std::string& text)
{
    const size_t start = text.find("void EvaluatePixelShadingNodes");
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Cuts out the vertex function alone, using the tessellation function's header as its end, so it
// depends on the same order of stages.
std::string SbVertexFunction(const std::string& text)
{
    const size_t start = text.find("void EvaluateVertexShadingNodes");
    const size_t end = text.find("void EvaluateTessellationShadingNodes");
    return start == std::string::npos || end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// The three node types share one counter. The texture node takes six names, 0 to 5, the null node
// two, 6 and 7, and the procedural node six, 8 to d in hexadecimal.
TEST(TextureAndNullShadingNodeTest, DeclarationsNameEveryVariableInTreeOrder)
{
    TextureShadingNode texture;
    NullShadingNode null;
    ProceduralShadingNode procedural;
    texture.AddChild(&null);
    null.AddChild(&procedural);
    texture.GenerateShadingCode();
    const std::string& text = texture.GetGeneratedCode();
    // Everything before the first function is declarations, so this compares the complete block,
    // including the types and the order within each node.
    EXPECT_EQ(text.substr(0, text.find("void ")),
              "float4x4 TextureNodeTransform0;\nfloat TextureNodeIntensity1;\nfloat TextureNodeAmount2;\n"
              "Texture2D <float4> TextureNodeTexture3;\nfloat2 TextureNodeUVScale4;\nfloat2 TextureNodeUVOffset5;\n"
              "float4x4 NullTransform6;\nfloat BlendAmount7;\n"
              "float4x4 ProceduralTransform8;\nfloat ProceduralThreshold9;\nfloat ProceduralPowerRampa;\n"
              "float ProceduralScaleb;\nfloat ProceduralOffsetScalec;\nfloat BlendAmountd;\n");
    // The texture and null nodes write their statements; the procedural one,
    // without a root, none.
    const std::string pixel = SbPixelFunction(text);
    // Two statements are expected, so the second search starts one character after the first
    // match.
    const size_t firstStatement = pixel.find("\tcolour = ");
    ASSERT_NE(firstStatement, std::string::npos);
    EXPECT_NE(pixel.find("\tcolour = ", firstStatement + 1), std::string::npos);
    EXPECT_NE(pixel.find("TextureNodeTexture3.SampleLevel"), std::string::npos);
    EXPECT_NE(pixel.find("NullTransform6"), std::string::npos);
    // Searching from the first function onwards skips the declarations: the procedural node's
    // variables are declared but no statement uses them.
    EXPECT_EQ(text.find("ProceduralTransform8", text.find("void ")), std::string::npos);
    EXPECT_EQ(text.find("BlendAmountd", text.find("void ")), std::string::npos);
    EXPECT_EQ(text.find("EvaluateDistanceFieldLinear"), std::string::npos);
}

TEST(TextureAndNullShadingNodeTest, TheTextureChannelChoosesTheValueAndTheSettingsDoNot)
{
    // The transformed coordinate is scaled first and offset afterwards: 0.5 with scale 2 and
    // offset -0.75 samples at 0.25. SampleLevel names its mip level, so it also compiles in stages
    // that have no screen derivatives, where Sample would not.
    const std::string sample = "(TextureNodeTexture3.SampleLevel(ProceduralShadingNodeLinearWrapSampler, "
                               "mul(float4(uv.xy,0,1.0f),TextureNodeTransform0).xy * TextureNodeUVScale4 + "
                               "TextureNodeUVOffset5, 0) * TextureNodeIntensity1)";
    // Channel 5 keeps the colour and forces alpha to 1. Channel 6 is a plain mean: the scalar
    // 0.333333f spreads over three components, so pure red gives about 0.333. Values on either
    // side of the range fall back to all four components. The leading space of the swizzle forms
    // is part of the compared text.
    const struct {
        int32_t channel;
        std::string expected;
    } cases[] = {
        {0, " " + sample + ".xyzw"},
        {1, " " + sample + ".x"},
        {2, " " + sample + ".y"},
        {3, " " + sample + ".z"},
        {4, " " + sample + ".w"},
        {5, "float4(" + sample + ".xyz,1.0f)"},
        {6, "dot(" + sample + ".xyz,0.333333f)"},
        {7, " " + sample + ".xyzw"},
        {-1, " " + sample + ".xyzw"},
    };
    TextureShadingNode node;
    node.m_mappingType = ShadingBaseNode::kTextureCoordinate;
    for (const auto& c : cases) {
        node.m_textureChannel = c.channel;
        // Generation comes before ValueExpression because it hands out the numbered names that the
        // expression contains.
        node.GenerateShadingCode();
        EXPECT_EQ(node.ValueExpression(), c.expected) << "channel " << c.channel;
        EXPECT_NE(SbPixelFunction(node.GetGeneratedCode()).find("\tcolour = " + c.expected + ";\n"), std::string::npos)
            << "channel " << c.channel;
    }

    // Scale, offset, intensity and a fallback texture are values, not text.
    node.m_textureChannel = TextureShadingNode::kLuminance;
    node.GenerateShadingCode();
    const std::string before = node.GetGeneratedCode();
    // All five envelopes change together. The generated text is part of the key for a shader
    // permutation, so animating these values must leave it alone or each new value would call for
    // another shader.
    for (auto* e : {&node.m_intensity, &node.m_uvScaleX, &node.m_uvScaleY, &node.m_uvOffsetX, &node.m_uvOffsetY})
        e->SetValue(3.0f);
    node.SetFallbackTexture(nullptr);
    EXPECT_FALSE(node.GenerateShadingCode());
    EXPECT_EQ(node.GetGeneratedCode(), before);
}

TEST(TextureAndNullShadingNodeTest, TheSwizzleMaskChoosesTheValue)
{
    // The normal is extended with w = 0, so the transform turns and scales it but its translation
    // has no effect.
    const std::string c = "mul(float4(worldNormal, 0.0f),NullTransform0)";
    // Masks 1 to 4 repeat one component. Mask 5 maps -1..1 to 0..1 and sets alpha to 1: a z of -1
    // becomes -1 * 0.5 + 0.5 = 0. Mask 6 normalises before doing the same. Other values, negative
    // ones included, repeat x, unlike the texture node, which falls back to all components.
    const struct {
        int32_t mask;
        std::string expected;
    } cases[] = {
        {0, c + ".xyzw"},
        {1, c + ".xxxx"},
        {2, c + ".yyyy"},
        {3, c + ".zzzz"},
        {4, c + ".wwww"},
        {5, c + ".xyzw * float4(0.5f,0.5f,0.5f,0) + float4(0.5f,0.5f,0.5f,1.0f)"},
        {6, "float4(normalize(" + c + ".xyz) * 0.5f + 0.5f, 1.0f)"},
        {7, c + ".xxxx"},
        {99, c + ".xxxx"},
        {-3, c + ".xxxx"},
    };
    NullShadingNode node;
    node.m_mappingType = ShadingBaseNode::kWorldNormal;
    // Blending brings the amount into the statement, so the test also checks the node's second
    // name, BlendAmount1.
    node.m_blendMode = ShadingBaseNode::kBlend;
    for (const auto& k : cases) {
        node.m_swizzleMask = k.mask;
        node.GenerateShadingCode();
        EXPECT_NE(SbPixelFunction(node.GetGeneratedCode())
                      .find("\tcolour = lerp(colour, " + k.expected + ", BlendAmount1);\n"),
                  std::string::npos)
            << "mask " << k.mask << "\n"
            << node.GetGeneratedCode();
    }
}

// A normal output is built from ddx_fine and ddy_fine, which exist only in pixel shaders. At
// another stage the statement would not compile, so it is moved to the pixel function and the move
// is logged.
TEST(TextureAndNullShadingNodeTest, ANormalOutputIsWrittenInThePixelFunctionWhateverItsStage)
{
    // (stage, whether the move is logged)
    const struct {
        int32_t stage;
        bool logged;
    } cases[] = {{ShadingBaseNode::kVertexStage, true},
                 {ShadingBaseNode::kTessellationStage, true},
                 {ShadingBaseNode::kPixelStage, false}};
    for (const auto& c : cases) {
        NullShadingNode node;
        node.m_outputChannel = ShadingBaseNode::kNormal;
        node.m_shaderStage = c.stage;
        // A new capture for each row, opened before the generation, keeps the counts of earlier
        // rows out.
        LogCapture log;
        node.GenerateShadingCode();
        const std::string& text = node.GetGeneratedCode();
        // The first ddx_fine in the whole text is also the first one after the pixel header, so
        // the earlier functions contain none.
        EXPECT_EQ(text.find("ddx_fine"), text.find("ddx_fine", text.find("void EvaluatePixelShadingNodes")))
            << "stage " << c.stage << "\n"
            << text;
        EXPECT_NE(SbPixelFunction(text).find("worldNormal.xyz = nrmOffset;"), std::string::npos) << c.stage;
        EXPECT_EQ(log.Count(1), c.logged ? 1u : 0u) << "stage " << c.stage;
    }

    // Other outputs stay at their own stage.
    NullShadingNode position;
    // Moving an output is particular to normals: a position offset needs no derivatives and stays
    // in the vertex function.
    position.m_outputChannel = ShadingBaseNode::kPosition;
    position.m_shaderStage = ShadingBaseNode::kVertexStage;
    position.GenerateShadingCode();
    EXPECT_NE(SbVertexFunction(position.GetGeneratedCode()).find("posOffset"), std::string::npos);
    EXPECT_EQ(SbPixelFunction(position.GetGeneratedCode()).find("posOffset"), std::string::npos);
}

// A meshing root stand-in: a node of the kind the "Procedural Root" input
// accepts.
class SbMeshingRoot : public BaseNode {
public:
    // The kind is expressed as a factor of the type id, so the id is the base node's multiplied by
    // the meshing root's prime.
    uint32_t GetTypeId() const override { return BaseNode::kTypeId * ProceduralShadingNode::kMeshingRootPrime; }
};

// A procedural node with a distance-field generator of fixed text.
class SbFieldNode : public ProceduralShadingNode {
public:
    // The field text this node returns. Giving two nodes equal or different text decides whether
    // their fields agree.
    std::string m_code;
    // The list passed to the latest generator call, kept so that the test can see which of the
    // root's children were handed over.
    std::vector<BaseNode*> m_children;
    // Counts the calls that write the field's parameters, which shows whether SetShaderParameters
    // got past the check for a root.
    int m_treeParameterWrites = 0;

protected:
    std::string GenerateDistanceFieldCode(const std::vector<BaseNode*>& children) override
    {
        m_children = children;
        return m_code;
    }
    // Leaves its arguments unused, which is why the test can pass null for the context and the
    // shader.
    void SetDistanceFieldParameters(const std::vector<BaseNode*>&, Tessarine::Fwd::RenderContext*,
                                    Tessarine::Fwd::BaseShader*) override
    {
        ++m_treeParameterWrites;
    }
};

TEST(TextureAndNullShadingNodeTest, AProceduralNodeNeedsAnEnabledRootAndItsTreeDefinesTheFieldOnce)
{
    // The code a field generator hands the nodes: a unit sphere, later a plane.
    const std::string field = ReadTestData("fwd/distance-field-sphere.fxh");
    // An empty string would be found at position 0 of any text and make the searches below
    // meaningless, so the test stops here if the data is missing.
    ASSERT_FALSE(field.empty());
    // The tree is first, then second below it, then child at the bottom. Child stands in for
    // ordinary nodes that depend on their parents passing parameters on.
    SbFieldNode first, second;
    first.m_code = second.m_code = field;
    ShadingTestNode child;
    first.AddChild(&second);
    second.AddChild(&child);

    // No root: no statement, and no parameters for the node or its children.
    first.GenerateShadingCode();
    EXPECT_EQ(first.GetGeneratedCode().find("EvaluateDistanceFieldLinear"), std::string::npos);
    // Without a root, the node returns before writing its field parameters and before going on to
    // its children, so the count of child stays 0 too.
    first.SetShaderParameters(nullptr, nullptr);
    EXPECT_EQ(first.m_treeParameterWrites, 0);
    EXPECT_EQ(child.m_parameterWrites, 0);

    // A disabled root counts as none; of several links the last enabled one.
    SbMeshingRoot off, on, shape, hidden;
    off.m_enabled = 0;
    hidden.m_enabled = 0;
    on.AddChild(&shape);
    on.AddChild(&hidden);
    // A disabled link is still a link, so FindRoot has to check the enabled state and not just
    // whether the input is empty.
    first.m_proceduralRoot.AddLink(&off);
    EXPECT_EQ(first.FindRoot(), nullptr);
    second.m_proceduralRoot.AddLink(&on);
    first.m_proceduralRoot.ClearLinks();
    first.m_proceduralRoot.AddLink(&on);
    EXPECT_EQ(first.FindRoot(), &on);

    // Two nodes of the same field: one definition, at the head of the
    // functions, and two statements of the untransformed coordinate.
    first.m_mappingType = ShadingBaseNode::kLocalPosition;
    first.GenerateShadingCode();
    const std::string& text = first.GetGeneratedCode();
    // Only shape reaches the generator: the root's disabled child is left out of the list.
    EXPECT_EQ(first.m_children, std::vector<BaseNode*>{&shape});
    const size_t definition = text.find(field);
    ASSERT_NE(definition, std::string::npos) << text;
    // Both nodes return the same text but it appears once, because HLSL does not allow a function
    // to be defined twice with the same signature.
    EXPECT_EQ(text.find(field, definition + 1), std::string::npos) << text;
    // BlendAmountb is the last name of second: first takes 0 to 5 and second 6 to b. The
    // definition follows the declarations and comes before every function that calls it.
    EXPECT_LT(text.find("float BlendAmountb;\n"), definition);
    EXPECT_LT(definition, text.find("void EvaluateVertexShadingNodes"));
    // The two nodes differ in their coordinate, local position for first and the default world
    // position for second, so each statement can be recognised. No transform is applied, although
    // one is declared.
    EXPECT_NE(text.find("\tcolour = (-EvaluateDistanceFieldLinear(float4(localPosition.xyz,1.0f)));\n"),
              std::string::npos);
    EXPECT_NE(text.find("\tcolour = (-EvaluateDistanceFieldLinear(float4(worldPosition.xyz,1.0f)));\n"),
              std::string::npos);
    // With an enabled root the same call now writes the parameters of first once and carries on
    // through second to child.
    first.SetShaderParameters(nullptr, nullptr);
    EXPECT_EQ(first.m_treeParameterWrites, 1);
    EXPECT_EQ(child.m_parameterWrites, 1);

    // A second node of another field would redefine the function: it writes
    // nothing and says so.
    second.m_code = ReadTestData("fwd/distance-field-plane.fxh");
    ASSERT_FALSE(second.m_code.empty());
    // Only second changes, while generation runs from first, which comes earlier in the tree and
    // so keeps its definition.
    second.m_codeDirty = 1;
    LogCapture log;
    first.GenerateShadingCode();
    const std::string& other = first.GetGeneratedCode();
    const std::string definition2 = "EvaluateDistanceFieldLinear(float4 p)";
    // Equal results from both ends mean that the signature occurs just once.
    EXPECT_EQ(other.find(definition2), other.rfind(definition2));
    // World position marks the statement of second; its absence shows that the node was dropped
    // and does not sample the field of first instead.
    EXPECT_EQ(other.find("(-EvaluateDistanceFieldLinear(float4(worldPosition"), std::string::npos);
    EXPECT_TRUE(log.Contains("another distance field"));
}

} // namespace
