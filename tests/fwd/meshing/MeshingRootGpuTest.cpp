// The root's frame step: structural edits compile once, value edits never
// (compiles counted), stored effects are kept while the tree generates their
// text (letter case aside), the template choice, the shared quad, and the
// children's per-frame resource calls.

#include "MeshingTestSupport.h"
#include "d3d11/Texture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

using namespace TessTest;

namespace {

// Counts the root's calls on a meshing child.
class MeshingResourceCounter : public MeshingStandInNode {
public:
    MeshingResourceCounter() : MeshingStandInNode(1u) {}
    void PrepareGridResources(Fwd::RenderContext*, const Tessarine::Core::Matrix44&, int32_t width, int32_t, int32_t,
                              int32_t, int32_t) override
    {
        ++m_prepared;
        // Of the five sizes and indices passed in, only the first is kept, so a test can tell that
        // the root's arguments arrive in order. It stays 0 on a child that was never prepared.
        m_width = width;
    }
    void ReleaseGridResources() override { ++m_released; }
    int m_prepared = 0, m_released = 0, m_width = 0;
};

// Tests drive the root through Frame, which returns the shader in use or null, and then read the
// generator's compile count. The count belongs to one root's generator, so each case builds its
// own tree to start from zero.
class MeshingRootGpuTest : public MeshingHarnessGpuFixture {
protected:
    // One frame's compile step of the root with the harness template.
    Fwd::BaseShader* Frame(MeshingTree& tree)
    {
        // Set again on every frame, so the tests also rely on the same template pointer not
        // counting as a change: two frames in a row must give one compile.
        tree.root.SetDocumentShader(m_template.Get());
        return tree.root.PrepareGeneratedShader(false, true);
    }
};

TEST_F(MeshingRootGpuTest, StructuralEditsCompileOnceAndValueEditsNever)
{
    // The root's children are, in order, the sphere, the group (box, then torus) and the mirror
    // (holding a cone). The pointers let each case's edit reach the node it changes.
    struct Fixture {
        MeshingTree tree;
        Fwd::MeshingPrimitiveNode* sphere;
        Fwd::MeshingDummyNode* group;
        Fwd::MeshingPrimitiveNode* box;
        Fwd::MeshingMirrorNode* mirror;
        Fixture()
        {
            sphere = &tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
            group = &tree.Add<Fwd::MeshingDummyNode>(nullptr);
            group->m_csgMode = Fwd::kCsgUnion;
            box = &tree.Primitive(group, Fwd::MeshingPrimitiveNode::kBox);
            // The torus is the group's child 1 after the box at 0, so the reorder case's Swap(0,
            // 1) exchanges exactly these two.
            tree.Primitive(group, Fwd::MeshingPrimitiveNode::kTorus, Fwd::kCsgSubtract);
            mirror = &tree.Add<Fwd::MeshingMirrorNode>(nullptr);
            tree.Primitive(mirror, Fwd::MeshingPrimitiveNode::kCone);
        }
    };
    const struct {
        const char* what;
        // Further compiles expected over the two frames after the edit, not counting the one that
        // built the tree.
        uint32_t compiles;
        std::function<void(Fixture&)> edit;
    } cases[] = {
            {"add", 1, [](Fixture& f) { f.tree.Primitive(f.mirror, 2); }},
            {"remove", 1, [](Fixture& f) { f.tree.root.RemoveChild(f.mirror); }},
            {"reorder", 1, [](Fixture& f) { f.group->m_children.Swap(0, 1); }},
            {"disable", 1, [](Fixture& f) { f.sphere->m_enabled = 0; }},
            {"CSG mode", 1, [](Fixture& f) { f.mirror->m_csgMode = Fwd::kCsgSmoothSubtract; }},
            {"mirror mode", 1, [](Fixture& f) { f.mirror->m_mirrorMode = 8; }},
            {"affect colour", 1, [](Fixture& f) { f.box->m_affectColour = 1; }},
            {"always enabled", 1, [](Fixture& f) { f.box->m_alwaysEnabled = 1; }},
            // The record names the node, so a replacement regenerates; the text
            // comes out the same and nothing is compiled.
            {"replace by an equal node", 0,
             [](Fixture& f) {
                 // The mirror was the root's last child, so a new one added at the end takes the
                 // same place, and with the same cone below it the generated text does not change.
                 f.tree.root.RemoveChild(f.mirror);
                 auto& mirror = f.tree.Add<Fwd::MeshingMirrorNode>(nullptr);
                 f.tree.Primitive(&mirror, Fwd::MeshingPrimitiveNode::kCone);
             }},
            {"move", 0, [](Fixture& f) { f.box->m_worldMatrix = MeshingTransform(2, 1, 3, 4, 5); }},
            {"blend weight", 0, [](Fixture& f) { f.mirror->m_csgBlendWeight.SetValue(0.1f); }},
            {"colour", 0, [](Fixture& f) { f.box->m_materialColour[2] = 0.0f; }},
            {"time bar", 0, [](Fixture& f) { f.box->SetStartTime(300); }},
            {"size", 0, [](Fixture& f) { f.box->m_boxBevelRadius.SetValue(0.3f); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_NE(Frame(f.tree), nullptr) << c.what;
        // The second frame has no edit before it and must not compile, which is why the count
        // below is 1 and not 2.
        ASSERT_NE(Frame(f.tree), nullptr) << c.what;
        const uint32_t before = f.tree.root.GetGenerator().GetCompileCount();
        EXPECT_EQ(before, 1u) << c.what;
        c.edit(f);
        Frame(f.tree);
        // The first frame after the edit picks it up; this one shows that the change is not seen
        // as new again. For "add" the count goes 1, 2, 2, a difference of 1; for "move" it stays
        // 1, a difference of 0.
        Frame(f.tree);
        EXPECT_EQ(f.tree.root.GetGenerator().GetCompileCount() - before, c.compiles) << c.what;
    }
}

TEST_F(MeshingRootGpuTest, StoredEffectsAreKeptWhileTheTextMatches)
{
    MeshingTree source;
    source.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    source.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kTorus, Fwd::kCsgUnion);
    ASSERT_NE(Frame(source), nullptr);
    Fwd::ProceduralShaderGenerator& stored = source.root.GetGenerator();
    const std::string text = stored.GetShaderText();
    // Copies the compiled effect out of the source tree's shader, so the cases below can hand it
    // to other roots as if it had been loaded from storage.
    const std::vector<uint8_t> bytes(stored.GetShader()->GetCompiledEffect(),
                                     stored.GetShader()->GetCompiledEffect()
                                             + stored.GetShader()->GetCompiledEffectSize());
    ASSERT_FALSE(bytes.empty());
    std::string upper = text;
    // Goes through unsigned char because toupper is undefined for negative values other than EOF,
    // which a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });

    const struct {
        const char* what;
        std::string storedText;
        std::vector<uint8_t> storedBytes;
        uint32_t compiles;
    } cases[] = {
            {"the same text", text, bytes, 0},
            {"the text in other letter case", upper, bytes, 0},
            {"another text", text + "// older\n", bytes, 1},
            // Bytes that make no effect leave no shader: the tree's text is
            // compiled at once, as if nothing had been stored.
            {"bytes that make no effect", text, {1, 2, 3, 4}, 1},
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kTorus, Fwd::kCsgUnion);
        tree.root.SetPrecompiledShader(c.storedText.c_str(), c.storedBytes.data(), c.storedBytes.size());
        Fwd::ProceduralShaderGenerator& generator = tree.root.GetGenerator();
        Fwd::BaseShader* installed = generator.GetShader();
        // The effect is created on installing, before any frame, and the text is not compared yet.
        // So "another text" has a shader here too, and only the four-byte case has none.
        EXPECT_EQ(installed != nullptr, c.storedBytes == bytes) << c.what;
        Fwd::BaseShader* shader = Frame(tree);
        EXPECT_EQ(generator.GetCompileCount(), c.compiles) << c.what;
        // A kept effect must be the very object installed, not an equal one. With the four bytes,
        // installed is null and the frame returns a new shader, so both sides are false.
        EXPECT_EQ(shader == installed, c.compiles == 0) << c.what;
        ASSERT_NE(shader, nullptr) << c.what;
        EXPECT_NE(shader->GetTechnique("Run"), nullptr) << c.what;
        // Installing the same text again keeps the current shader.
        tree.root.SetPrecompiledShader(c.storedText.c_str(), bytes.data(), bytes.size());
        if (c.compiles == 0) {
            EXPECT_EQ(generator.GetShader(), installed) << c.what;
        }
    }
}

TEST_F(MeshingRootGpuTest, TemplatesAndTheSharedQuad)
{
    // Starts capturing before the first frame, so that a message about the absent template would
    // be caught.
    LogCapture log;
    MeshingTree a;
    a.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    // No template at all: nothing renders, nothing is logged.
    EXPECT_EQ(a.root.PrepareGeneratedShader(false, true), nullptr);
    EXPECT_EQ(a.root.GetGenerator().GetCompileCount(), 0u);
    EXPECT_TRUE(log.Records().empty());
    // The document's template is used once set.
    a.root.SetDocumentShader(m_template.Get());
    EXPECT_NE(a.root.PrepareGeneratedShader(false, true), nullptr);
    EXPECT_EQ(a.root.GetGenerator().GetTemplateShader(), m_template.Get());
    // A template change recompiles once.
    auto other = MeshingTemplate("meshing/distance-harness.fx");
    a.root.SetDocumentShader(other.Get());
    a.root.PrepareGeneratedShader(false, true);
    a.root.PrepareGeneratedShader(false, true);
    // The new template object is adopted even though the count below is still the 1 from the first
    // frame with m_template.
    EXPECT_EQ(a.root.GetGenerator().GetTemplateShader(), other.Get());
    // The same text in front of an equal template: nothing new to compile.
    EXPECT_EQ(a.root.GetGenerator().GetCompileCount(), 1u);

    // Every root holds the one quad.
    MeshingTree b;
    // Checked first, since two null pointers would pass the comparison that follows.
    ASSERT_NE(a.root.GetQuadGeometry(), nullptr);
    EXPECT_EQ(a.root.GetQuadGeometry(), b.root.GetQuadGeometry());
    EXPECT_NE(a.root.GetGeometry(), nullptr);
}

TEST_F(MeshingRootGpuTest, ChildrenPrepareInRangeAndReleaseAlways)
{
    MeshingTree tree;
    auto& inRange = tree.Add<MeshingResourceCounter>(nullptr);
    auto& disabled = tree.Add<MeshingResourceCounter>(nullptr);
    disabled.m_enabled = 0;
    auto& later = tree.Add<MeshingResourceCounter>(nullptr);
    // Starting at 500 puts this child outside the frame's time, which must keep it from being
    // prepared but not from being released.
    later.SetStartTime(500);
    auto& nested = tree.Add<MeshingResourceCounter>(&inRange);
    tree.Add<Fwd::MeshingDummyNode>(nullptr); // not a meshing node: no calls
    tree.root.PrepareChildResources(m_context.get(), Tessarine::Core::Matrix44(), 32, 16, 8, 0, 1);
    // The release does not look at the time range, so a node's ReleaseGridResources has to cope
    // with never having been prepared, as happens to the later child here.
    tree.root.ReleaseChildResources();
    EXPECT_EQ(inRange.m_prepared, 1);
    EXPECT_EQ(inRange.m_width, 32);
    EXPECT_EQ(disabled.m_prepared, 1); // enabled or not, in range
    EXPECT_EQ(later.m_prepared, 0);
    EXPECT_EQ(nested.m_prepared, 0); // direct children only
    for (auto* node : {&inRange, &disabled, &later}) EXPECT_EQ(node->m_released, 1);
    EXPECT_EQ(nested.m_released, 0);
}

} // namespace

namespace {

// Needs no tree or root: a generator on its own supplies the texture. The fixture is visible here
// because all unnamed namespaces in one translation unit are the same namespace.
TEST_F(MeshingRootGpuTest, NeutralTextureStandsInForMissingOnes)
{
    Fwd::ProceduralShaderGenerator generator;
    D3D11::Texture* texture = generator.GetNeutralTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 1u);
    EXPECT_EQ(texture->GetHeight(), 1u);
    EXPECT_EQ(generator.GetNeutralTexture(), texture); // made once
    // Reads the texel back from the GPU, so its contents are checked as well as its size: one
    // texel of four bytes, all zero.
    const std::vector<uint8_t> texel = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
    ASSERT_EQ(texel.size(), 4u);
    EXPECT_EQ(texel, (std::vector<uint8_t>{0, 0, 0, 0}));
}

} // namespace
