// Shading-node trees: the text they generate (declarations named in tree
// order, one function per stage, the statement forms), when they generate
// it again, and what a material node hands the renderer.
#include "ShadingTestNode.h"

#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/rigs/MappingNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;
using Tessarine::Fwd::MaterialNode;
using Tessarine::Fwd::MaterialShadingState;
using Tessarine::Fwd::ShadingBaseNode;
using Tessarine::TessarineResource::MaterialParameters;

namespace {

// The signature shared by all three stage functions, compared character for character, so a change
// of a parameter or space in the generator has to be repeated here. The inout parameters are the
// ones a statement can write back to the caller; localPosition and viewPosition are inputs only.
const std::string kHead = "(inout float3 worldPosition, float3 localPosition, float3 viewPosition, inout float2 uv, "
                          "inout float3 worldNormal, inout float4 colour) {\n";

// Builds the expected text of one stage function. An empty body still gives a header and a closing
// brace, because a stage without statements keeps its function in the generated text.
std::string Function(const char* name, const std::string& body)
{
    return std::string("void ") + name + kHead + body + "}\n";
}

// Pins the whole generated text for a single node. The node's defaults matter here: pixel stage,
// world position as the coordinate, and plain replacement of the whole colour.
TEST(ShadingNodeTest, OneNodeDeclaresItsVariablesAndWritesOneStatementAtItsStage)
{
    ShadingTestNode node;
    node.m_codeDirty = 1;
    EXPECT_TRUE(node.GenerateShadingCode());
    // The number behind each name comes from one counter shared by all prefixes: the transform
    // takes 0, the level 1 and the blend amount 2.
    const std::string statement =
        "\tcolour = float4(TestLevel1, mul(float4(worldPosition.xyz,1.0f),TestTransform0).x, 0.0f, 1.0f);\n";
    // BlendAmount2 is declared although a replacing statement does not use it, so the declarations
    // do not depend on the blend mode.
    EXPECT_EQ(node.GetGeneratedCode(), "float4x4 TestTransform0;\nfloat TestLevel1;\nfloat BlendAmount2;\n" +
                                           Function("EvaluateVertexShadingNodes", "") +
                                           Function("EvaluateTessellationShadingNodes", "") +
                                           Function("EvaluatePixelShadingNodes", statement));
    EXPECT_FALSE(node.IsCodeDirty());

    // Same tree, same text: nothing to replace.
    node.m_codeDirty = 1;
    // The return value tells whether the text differs from the previous one, not whether
    // generation ran. A set dirty flag alone therefore does not give true.
    EXPECT_FALSE(node.GenerateShadingCode());

    // The vertex stage: the statement moves, the declarations stay.
    node.m_shaderStage = ShadingBaseNode::kVertexStage;
    // The flag is not set again before this generation: GenerateShadingCode composes the text
    // whatever the flag says.
    node.m_mappingType = ShadingBaseNode::kTextureCoordinate;
    EXPECT_TRUE(node.GenerateShadingCode());
    // A texture coordinate has two components, so it is padded with z = 0 and w = 1 before the
    // multiplication; w = 1 lets the transform's translation take effect.
    const std::string moved = "\tcolour = float4(TestLevel1, mul(float4(uv.xy,0,1.0f),TestTransform0).x, 0.0f, 1.0f);\n";
    EXPECT_EQ(node.GetGeneratedCode(), "float4x4 TestTransform0;\nfloat TestLevel1;\nfloat BlendAmount2;\n" +
                                           Function("EvaluateVertexShadingNodes", moved) +
                                           Function("EvaluateTessellationShadingNodes", "") +
                                           Function("EvaluatePixelShadingNodes", ""));
}

// Each test node takes three names from the shared counter, depth first: root 0 to 2, a 3 to 5, b
// 6 to 8 and c 9 to b. The number is written in hexadecimal, so c's level is number 10, written a,
// and its amount is number 11, written b.
TEST(ShadingNodeTest, NamesCountOnThroughTheTreeInHexadecimal)
{
    // root -> a -> b, root -> c: tree order root, a, b, c.
    ShadingTestNode root, a, b, c;
    root.AddChild(&a);
    a.AddChild(&b);
    root.AddChild(&c);
    root.GenerateShadingCode();
    EXPECT_EQ(a.m_transformName, "TestTransform3");
    EXPECT_EQ(b.m_transformName, "TestTransform6");
    EXPECT_EQ(c.m_transformName, "TestTransform9");
    EXPECT_EQ(c.m_levelName, "TestLevela"); // the eleventh name
    EXPECT_EQ(c.m_amountName, "BlendAmountb");
    const std::string& text = root.GetGeneratedCode();
    // The last declaration of a comes before the first of b: declarations are grouped by node, not
    // by type.
    EXPECT_LT(text.find("float BlendAmount5;"), text.find("float4x4 TestTransform6;"));
    // Every node's statement, in tree order, in the pixel function.
    const size_t pixel = text.find("EvaluatePixelShadingNodes");
    // The comma in the search text picks out the use inside a statement, since a declaration ends
    // its name with a semicolon.
    EXPECT_LT(pixel, text.find("TestLevel4,"));
    EXPECT_LT(text.find("TestLevel4,"), text.find("TestLevel7,"));
    EXPECT_LT(text.find("TestLevel7,"), text.find("TestLevela,"));

    // A dirty grandchild makes the tree dirty; generating clears it.
    EXPECT_FALSE(root.IsCodeDirty());
    // The flag is set on b only, two levels below the root, so IsCodeDirty has to look through the
    // whole subtree.
    b.m_codeDirty = 1;
    EXPECT_TRUE(root.IsCodeDirty());
    b.m_blendMode = ShadingBaseNode::kAdd;
    EXPECT_TRUE(root.GenerateShadingCode());
    EXPECT_FALSE(root.IsCodeDirty());
    // Numbering starts again from zero at each generation, so b is still TestLevel7 and only its
    // operator has changed.
    EXPECT_NE(root.GetGeneratedCode().find("\tcolour += float4(TestLevel7"), std::string::npos);
}

// Calls ComposeStatement directly with V for the value and A for the blend amount, so the operator
// and the target can be read without any generated names.
TEST(ShadingNodeTest, StatementsFollowTheBlendModeAndTheOutputChannel)
{
    // Channel comes before mode in each row. Mode 0 ignores the amount, and modes 3 to 6 use it as
    // the lerp weight. Mode 7 screens: colour 0.5 with V = 0.5 and A = 1 gives 1 - 0.5 * 0.5 =
    // 0.75, and A = 0 leaves the colour as it was. An unknown mode writes nothing, while an
    // unknown channel falls back to the whole colour. The position and normal rows need a
    // temporary, and their braces keep its name from clashing when several nodes write to the same
    // function.
    struct Case {
        int32_t channel, mode;
        const char* expected;
    } cases[] = {
        {0, 0, "\tcolour = V;\n"},
        {1, 1, "\tcolour.xyz += V * A;\n"},
        {2, 2, "\tcolour.w -= V * A;\n"},
        {4, 3, "\tuv.xy = lerp(uv.xy, uv.xy * V, A);\n"},
        {0, 4, "\tcolour = lerp(colour, V, A);\n"},
        {0, 5, "\tcolour = lerp(colour, max(colour, V), A);\n"},
        {0, 6, "\tcolour = lerp(colour, min(colour, V), A);\n"},
        {0, 7, "\tcolour = 1.0f - (1.0f-colour) * (1.0f-(V * A));\n"},
        {0, 8, ""},
        {9, 0, "\tcolour = V;\n"},
        {5, 1, "{\n    float aaa = V;\n\tfloat3 posOffset = worldNormal * aaa;\n\tworldPosition.xyz += posOffset * A;\n}\n"},
        {3, 4, "{\n    float aaa = V;\n\tfloat3 nrmOffset = normalize(ddx_fine(worldPosition)) * ddx_fine(aaa)*10.0f + "
               "normalize(ddy_fine(worldPosition)) * ddy_fine(aaa)*10.0f;\n\tworldNormal.xyz = lerp(worldNormal.xyz, "
               "nrmOffset, A);\n\tworldNormal = normalize(worldNormal); \n}\n"},
    };
    ShadingTestNode node;
    // One node serves all rows, because the channel and mode are read at the time of the call and
    // no generation is needed in between.
    for (const Case& c : cases) {
        node.m_outputChannel = c.channel;
        node.m_blendMode = c.mode;
        EXPECT_EQ(node.ComposeStatement("V", "A"), c.expected) << c.channel << " " << c.mode;
    }
}

TEST(ShadingNodeTest, AMaterialTakesTheTreeOfItsLastShadingChild)
{
    MaterialNode material;
    // Without a shading child, initialising succeeds and leaves both the code and the root null,
    // so users of the parameters have to accept null.
    material.Initialise(nullptr);
    EXPECT_EQ(material.m_parameters.m_shadingCode, nullptr);
    EXPECT_EQ(material.m_parameters.m_shadingRoot, nullptr);

    ShadingTestNode first, second;
    // Gives the first child a target that the second does not write, so colour.w in the material's
    // text would show that the first child had been used.
    first.m_outputChannel = ShadingBaseNode::kColourAlpha;
    material.AddChild(&first);
    material.AddChild(&second);
    // Initialised again now that there are children. The last one becomes the root on its own;
    // sibling trees are not joined.
    material.Initialise(nullptr);
    EXPECT_EQ(material.m_parameters.m_shadingRoot, &second);
    ASSERT_NE(material.m_parameters.m_shadingCode, nullptr);
    EXPECT_EQ(std::string(material.m_parameters.m_shadingCode), second.GetGeneratedCode());
    EXPECT_EQ(std::string(material.m_parameters.m_shadingCode).find("colour.w"), std::string::npos);

    MaterialShadingState state;
    material.FillShadingState(state);
    EXPECT_EQ(state.m_generatedCode, material.m_parameters.m_shadingCode);
    EXPECT_EQ(state.m_shadingRoot, &second);

    // An unchanged tree is not generated again; a changed one is.
    const std::string before = second.GetGeneratedCode();
    // Writing the member directly does not set the dirty flag, so the update below keeps the old
    // text. Code that changes a setting has to set m_codeDirty as well.
    second.m_blendMode = ShadingBaseNode::kMax;
    material.UpdateShadingCode();
    EXPECT_EQ(second.GetGeneratedCode(), before);
    second.m_codeDirty = 1;
    // With the flag set, the update regenerates the tree and the material's own code pointer leads
    // to the new text.
    material.UpdateShadingCode();
    EXPECT_NE(std::string(material.m_parameters.m_shadingCode).find("max(colour"), std::string::npos);
}

TEST(ShadingNodeTest, TheDrawingStateTakesTheMaterialValuesWithDivisorsKeptFromZero)
{
    MaterialNode material;
    MaterialParameters& p = material.m_parameters;
    // Sets an envelope's default and evaluates it at time zero, so that the current value is in
    // place before FillShadingState reads it.
    auto set = [&](MaterialParameters::EnvelopeIndex i, float v) {
        p.GetEnvelope(i).SetDefault(v);
        p.GetEnvelope(i).Evaluate(0.0f);
    };
    set(MaterialParameters::kColourR, 0.5f);
    set(MaterialParameters::kColourG, 0.25f);
    set(MaterialParameters::kBrightness, 2.0f);
    set(MaterialParameters::kAlpha, 0.5f);
    set(MaterialParameters::kColourA, 0.5f);
    set(MaterialParameters::kMetallicness, 1.5f);
    set(MaterialParameters::kRoughness, 0.0f);
    set(MaterialParameters::kSpecularity, -3.0f);
    set(MaterialParameters::kNormalMapStrength, 0.0f);
    *p.FindMode("Lit") = 1;
    *p.FindMode("Backface Cull Mode") = 7;
    MaterialShadingState s;
    material.FillShadingState(s);
    // Brightness multiplies red, green and blue: 0.5 * 2 = 1 and 0.25 * 2 = 0.5. Blue was left at
    // its default of 1 and becomes 2, so the product is not clamped to 1. Alpha is the product of
    // the two alpha values, 0.5 * 0.5 = 0.25, without brightness.
    EXPECT_FLOAT_EQ(s.m_colour[0], 1.0f);
    EXPECT_FLOAT_EQ(s.m_colour[1], 0.5f);
    EXPECT_FLOAT_EQ(s.m_colour[2], 2.0f);
    EXPECT_FLOAT_EQ(s.m_colour[3], 0.25f);
    // Metallicness is cut from 1.5 to 1 and specularity raised from -3 to 0. Roughness and normal
    // map strength stop at small minimums instead of zero.
    EXPECT_FLOAT_EQ(s.m_metallicness, 1.0f);
    EXPECT_FLOAT_EQ(s.m_roughness, MaterialNode::kMinRoughness);
    EXPECT_FLOAT_EQ(s.m_specularity, 0.0f);
    EXPECT_FLOAT_EQ(s.m_normalMapStrength, MaterialNode::kMinNormalMapStrength);
    EXPECT_EQ(s.m_lit, 1);
    // The cull mode of 7 is limited to index 2.
    EXPECT_EQ(s.m_cullIndex, 2);

    set(MaterialParameters::kRoughness, 0.7f);
    set(MaterialParameters::kSpecularity, 5.0f);
    // Refilling the same state overwrites the earlier values. Roughness within its range passes
    // unchanged, and specularity has an upper limit of 0.5, not 1.
    material.FillShadingState(s);
    EXPECT_FLOAT_EQ(s.m_roughness, 0.7f);
    EXPECT_FLOAT_EQ(s.m_specularity, 0.5f);
}

TEST(ShadingNodeTest, TheDrawingStateTakesTheMaterialsTexturesLinksAndMapping)
{
    // Each texture input, the drawing slot it fills.
    const struct {
        int32_t input;
        MaterialShadingState::TextureSlot slot;
    } cases[] = {
        {MaterialParameters::kColourTextureInput, MaterialShadingState::kColourTexture},
        {MaterialParameters::kDiffuseTextureInput, MaterialShadingState::kDiffuseTexture},
        {MaterialParameters::kNormalMapInput, MaterialShadingState::kNormalMap},
        {MaterialParameters::kSpecularMapInput, MaterialShadingState::kSpecularTexture},
        {MaterialParameters::kDisplacementMapInput, MaterialShadingState::kDisplacementTexture},
        {MaterialParameters::kRoughnessMapInput, MaterialShadingState::kRoughnessTexture},
        {MaterialParameters::kAlphaMapInput, MaterialShadingState::kTransparencyTexture},
        {MaterialParameters::kMetallicnessMapInput, MaterialShadingState::kMetallicnessTexture},
        {MaterialParameters::kEmissivenessMapInput, MaterialShadingState::kEmissivenessTexture},
    };
    // The texture is never created on a device; only its pointer is compared, so the test runs
    // without a GPU.
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> pictureTexture(new Tessarine::D3D11::Texture());
    Tessarine::D3D11::Texture* picture = pictureTexture.Get();
    ShadingTestNode source;
    for (const auto& c : cases) {
        // A new material for each row keeps the texture of the previous row from filling a second
        // slot.
        MaterialNode material;
        MaterialParameters& p = material.m_parameters;
        p.SetTexture(c.input, picture);
        MaterialShadingState s;
        material.FillShadingState(s);
        // Goes through all slots, not just the expected one, so a texture that also reached a
        // wrong slot is caught.
        for (int32_t k = 0; k < MaterialShadingState::kTextureSlotCount; ++k) {
            EXPECT_EQ(s.m_textures[k], k == c.slot ? picture : nullptr) << c.input << ", slot " << k;
            EXPECT_EQ(s.m_textureNodes[k], nullptr) << c.input << ", slot " << k;
        }
        // A linked node goes with the texture; it replaces it when drawn.
        p.m_textureInputs[size_t(c.input)]->AddLink(&source);
        material.FillShadingState(s);
        EXPECT_EQ(s.m_textures[c.slot], picture) << c.input;
        // The state receives the material's input, not the node linked to it, and does so only
        // once the input has a link; before that the entry was null.
        EXPECT_EQ(s.m_textureNodes[c.slot], p.m_textureInputs[size_t(c.input)].get()) << c.input;
    }

    // A linked mapping node switches the mapping on with its UV transform.
    MaterialNode material;
    Tessarine::Scenegraph::MappingNode mapping;
    mapping.m_mappingType = Tessarine::Scenegraph::MappingNode::kSpherical;
    mapping.m_sourceChannel = 1;
    // A translation of 4 comes back as -4 in the fourth row below, since the state holds the
    // inverse of the mapping node's world matrix.
    mapping.m_worldMatrix.SetTranslation(0.0f, 0.0f, 4.0f);
    mapping.m_uvScaleX.Evaluate(0.0f);
    mapping.m_uvOffsetX.SetValue(0.25f);
    MaterialShadingState s;
    material.FillShadingState(s);
    // Without a mapping node the type is 0 and the source channel is 2. The linked node uses
    // channel 1 so that its value differs from this default.
    EXPECT_EQ(s.m_mappingType, 0);
    EXPECT_EQ(s.m_mappingSourceChannel, 2);
    material.m_parameters.m_mapping.AddLink(&mapping);
    material.FillShadingState(s);
    EXPECT_EQ(s.m_mappingType, Tessarine::Scenegraph::MappingNode::kSpherical);
    EXPECT_EQ(s.m_mappingSourceChannel, 1);
    EXPECT_FLOAT_EQ(s.m_mappingTransform.m[3][2], -4.0f);
    EXPECT_FLOAT_EQ(s.m_uvOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(s.m_uvScale[0], 1.0f);
}

TEST(ShadingNodeTest, AGeometryInputYieldsItsFirstEnabledMaterial)
{
    // An empty input gives null. The shading node and the disabled material are linked ahead of
    // the enabled one, so the search has to pass over both a wrong type and a disabled node
    // instead of stopping at the first link.
    Tessarine::Scenegraph::NodeInput input("Material");
    MaterialNode off, on;
    ShadingTestNode other;
    off.m_enabled = 0;
    EXPECT_EQ(MaterialNode::FromInput(input), nullptr);
    input.AddLink(&other);
    input.AddLink(&off);
    input.AddLink(&on);
    EXPECT_EQ(MaterialNode::FromInput(input), &on);
}

} // namespace
