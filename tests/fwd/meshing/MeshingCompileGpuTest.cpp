// Every kind's declarations and fragments compile through the effect layer,
// with every CSG mode on every kind that combines; broken author code leaves
// the compiler's message in the log and the failed shader current, and is
// not compiled again each frame.

#include "MeshingTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

// A stand-in whose fragment merges a constant distance by the recorded
// mode with the colour update, so that the kind's blend-weight and colour
// names must be declared.
class MeshingCombiningStandIn : public MeshingStandInNode {
public:
    using MeshingStandInNode::MeshingStandInNode;
    // The two unnamed parameters are ignored, because the text depends on the record alone. The
    // braces keep dist local to this fragment, and the appended combination reads it under that
    // name, so it has to be declared ahead of that text.
    std::string GenerateFragment(Fwd::ProceduralShaderGenerator&, const Fwd::MeshingNodeRecord& record, bool) override
    {
        return "\t{\n\t\tfloat dist = 0.5f;\n"
               + Fwd::ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true) + "\t}\n";
    }
};

// Whether the shared noise header defines the fbm function the fbm
// fragment calls.
bool MeshingHasFbmTexture()
{
    Fwd::ShaderInclude include;
    const void* data = nullptr;
    uint32_t bytes = 0;
    // Open reports success with 0. A failure or a null pointer counts as a header without the
    // function, so the caller leaves the fbm case out instead of failing.
    if (include.Open(Tessarine::Platform::Gpu::IncludeType{}, "FastPerlinShader.h", nullptr, &data, &bytes) != 0
        || !data)
        return false;
    // The text is bounded by its byte count, not by a terminator, and the search is finished
    // before Close gives the data back.
    const bool found = std::string(static_cast<const char*>(data), bytes).find("FbmTexture") != std::string::npos;
    include.Close(data);
    return found;
}

// The first six values build real node classes; kStandIn covers the kinds that are chosen by their
// factor alone.
enum class MeshingNodeClass { kPrimitive, kGroup, kRepeat, kMirror, kInversion, kCloner, kStandIn };

struct MeshingKindCase {
    const char* name;
    MeshingNodeClass cls;
    uint32_t factor;                // stand-ins
    // When set, the test adds the kind ten times to one tree, with modes 0 to 9; otherwise once,
    // with mode 0.
    bool combines;                  // a tree per mode
    std::array<int32_t, 3> options; // stand-ins
    bool hasChildren;
};

// Adds one node of the case's kind below the root and returns it as the common base type. Except
// for the group, the cases leave their node in a shared pointer, and the settings after the switch
// are applied through it.
Scenegraph::BaseNode& MeshingAddOfClass(MeshingTree& tree, const MeshingKindCase& c, int32_t mode)
{
    Fwd::MeshingBaseNode* node = nullptr;
    switch (c.cls) {
    case MeshingNodeClass::kPrimitive:
        // Ten modes wrap around the seven shapes: modes 0 to 6 take shapes 0 to 6, and modes 7, 8
        // and 9 take shapes 0, 1 and 2 again.
        node = &tree.Primitive(nullptr, mode % 7);
        break;
    case MeshingNodeClass::kGroup: {
        auto& group = tree.Add<Fwd::MeshingDummyNode>(nullptr);
        group.m_csgMode = mode;
        tree.Primitive(&group, Fwd::MeshingPrimitiveNode::kSphere);
        // The group leaves here with its mode and child already set, so the colour flag and the
        // custom code below do not reach it.
        return group;
    }
    case MeshingNodeClass::kRepeat: {
        auto& repeat = tree.Add<Fwd::MeshingRepeatNode>(nullptr);
        repeat.m_repeatMode = mode % 7;
        repeat.m_limitCount = mode % 2;
        // Together with the limit this steps through the four flag pairs: modes 0, 1, 2 and 3 give
        // limit and positive as 0 0, 1 0, 0 1 and 1 1, then the pattern repeats.
        repeat.m_positiveOnly = (mode / 2) % 2;
        node = &repeat;
        break;
    }
    case MeshingNodeClass::kMirror:
        node = &tree.Add<Fwd::MeshingMirrorNode>(nullptr);
        static_cast<Fwd::MeshingMirrorNode*>(node)->m_mirrorMode = mode;
        break;
    case MeshingNodeClass::kInversion:
        node = &tree.Add<Fwd::MeshingSphericalInversionNode>(nullptr);
        break;
    case MeshingNodeClass::kCloner:
        node = &tree.Add<Fwd::MeshingClonerNode>(nullptr);
        break;
    case MeshingNodeClass::kStandIn: {
        // A combining kind without children needs a fragment that does the combining itself, hence
        // the derived class. Both branches are lvalues, so the result is a reference to the node
        // in the tree and no copy is made.
        auto& standIn = c.combines && !c.hasChildren ? tree.Add<MeshingCombiningStandIn>(nullptr, c.factor)
                                                     : tree.Add<MeshingStandInNode>(nullptr, c.factor);
        std::copy(c.options.begin(), c.options.end(), standIn.m_options);
        node = &standIn;
        break;
    }
    }
    node->m_csgMode = mode;
    // The colour update is part of the generated text only if asked for, and the point here is to
    // have its names compiled too.
    node->m_affectColour = 1;
    // This snippet uses sdfValue, dist and blendWeight, so a kind that failed to declare one of
    // them under that name would not compile.
    if (mode == Fwd::kCsgCustomCode) node->m_customCsgCode = "\t\tsdfValue = min(sdfValue, dist) * blendWeight;\n";
    if (c.hasChildren) tree.Primitive(node, Fwd::MeshingPrimitiveNode::kSphere);
    return *node;
}

class MeshingCompileGpuTest : public MeshingHarnessGpuFixture {
protected:
    // Compiles the tree through the root's frame step; true when the
    // harness technique came out.
    bool Compiles(MeshingTree& tree)
    {
        tree.root.SetDocumentShader(m_template.Get());
        Fwd::BaseShader* shader = tree.root.PrepareGeneratedShader(false, true);
        // A failed compile still leaves a shader object in the generator, so a pointer alone does
        // not prove success; the technique has to be there as well.
        return shader && shader->GetTechnique("Run");
    }
};

TEST_F(MeshingCompileGpuTest, EveryKindAndEveryModeCompiles)
{
    using F = MeshingNodeClass;
    namespace K = Fwd::MeshingKindFactor;
    // Some kinds appear more than once because their options lead to different text: the object
    // volume with and without its extra volumes, Voronoi of particles and of points, pyroclastic
    // with three octaves and with one.
    const MeshingKindCase cases[] = {
            {"primitive", F::kPrimitive, 0, true, {}, false},
            {"group", F::kGroup, 0, true, {}, false},
            {"repeat", F::kRepeat, 0, true, {}, true},
            {"mirror", F::kMirror, 0, true, {}, true},
            {"spherical inversion", F::kInversion, 0, true, {}, true},
            {"cloner", F::kCloner, 0, true, {}, true},
            {"fluid", F::kStandIn, K::kFluid, true, {}, true},
            {"fractal", F::kStandIn, K::kFractal, true, {0, 1, 4}, false},
            {"cells", F::kStandIn, K::kCells, true, {}, false},
            {"height map", F::kStandIn, K::kHeightMap, true, {}, false},
            {"object volume", F::kStandIn, K::kObjectVolume, true, {1, 1, 1}, false},
            {"object volume without colour or uv volumes", F::kStandIn, K::kObjectVolume, true, {0, 0, 0}, false},
            {"reaction-diffusion", F::kStandIn, K::kReactionDiffusion, true, {0, 0, 1}, false},
            {"melt", F::kStandIn, K::kMelt, true, {}, false},
            {"particle blobs", F::kStandIn, K::kParticleBlobs, true, {}, false},
            {"particle shapes", F::kStandIn, K::kParticleShapes, true, {0, 2, 0}, false},
            {"Voronoi of particles", F::kStandIn, K::kVoronoi, true, {0, 1, 0}, false},
            {"Voronoi of points", F::kStandIn, K::kVoronoi, true, {0, 0, 0}, false},
            {"field", F::kStandIn, K::kField, true, {}, false},
            {"pyroclastic", F::kStandIn, K::kPyroclastic, false, {0, 3, 0}, false},
            {"pyroclastic of one octave", F::kStandIn, K::kPyroclastic, false, {0, 1, 0}, false},
            {"texture map", F::kStandIn, K::kTextureMap, false, {}, false},
            {"editable", F::kStandIn, K::kEditable, false, {}, false},
            {"fbm", F::kStandIn, K::kFbm, false, {0, 4, 0}, false},
    };
    const bool fbm = MeshingHasFbmTexture();
    for (const auto& c : cases) {
        if (std::string(c.name) == "fbm" && !fbm) continue; // the noise header has no FbmTexture yet
        MeshingTree tree;
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox);
        // The box added before this loop gives the first added node an earlier distance to combine
        // with. A combining kind then puts all ten modes into a single effect, which is compiled
        // once after the loop.
        for (int32_t mode = 0; mode < (c.combines ? 10 : 1); ++mode) {
            auto& node = MeshingAddOfClass(tree, c, mode);
            // The cast is valid because a kStandIn case returns a MeshingStandInNode or a class
            // derived from it. The code names param0 to param2, so those declarations are compiled
            // too.
            if (c.cls == F::kStandIn && std::string(c.name) == "editable")
                static_cast<MeshingStandInNode&>(node).m_code =
                        "\t\tsdfValue = min(sdfValue, length(localPos) - param0 "
                        "* param1 + param2);\n";
        }
        // The streamed text is evaluated only on failure and after the compile, so the errors it
        // prints belong to this tree. The null check covers a generator that has no shader.
        EXPECT_TRUE(Compiles(tree)) << c.name << ": "
                                    << (tree.root.GetGenerator().GetShader()
                                                ? tree.root.GetGenerator().GetShader()->GetErrors()
                                                : std::string("no shader"));
    }
}

// The same checks run for both places where an author can write code. The stray "(;" is a syntax
// error, so the failure does not depend on which names are declared.
TEST_F(MeshingCompileGpuTest, BrokenAuthorCodeStaysCurrentWithoutRetries)
{
    const struct {
        const char* what;
        bool editable;
    } cases[] = {{"custom CSG code", false}, {"editable code", true}};
    for (const auto& c : cases) {
        MeshingTree tree;
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        if (c.editable) {
            tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kEditable).m_code =
                    "\t\tsdfValue = nonsense(;\n";
        } else {
            // The broken code sits on the second sphere, since a first node replaces the value
            // instead of combining with it.
            auto& node = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgCustomCode);
            node.m_customCsgCode = "\t\tsdfValue = nonsense(;\n";
        }
        // Capturing has to start before the compile, or the message would already be gone.
        LogCapture log;
        EXPECT_FALSE(Compiles(tree)) << c.what;
        Fwd::ProceduralShaderGenerator& generator = tree.root.GetGenerator();
        // Asserted, not expected, because the following lines dereference the shader.
        ASSERT_NE(generator.GetShader(), nullptr) << c.what;
        EXPECT_FALSE(generator.GetShader()->GetErrors().empty()) << c.what;
        EXPECT_TRUE(log.Contains("Shader.")) << c.what;
        // The next frames find the failed shader current and compile nothing.
        const uint32_t compiles = generator.GetCompileCount();
        Fwd::BaseShader* failed = generator.GetShader();
        // Each frame must still report failure. The unchanged count shows that nothing was
        // compiled again, and the unchanged pointer that the failed shader was not replaced.
        for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(Compiles(tree)) << c.what;
        EXPECT_EQ(generator.GetCompileCount(), compiles) << c.what;
        EXPECT_EQ(generator.GetShader(), failed) << c.what;
        // And nothing is set on a shader without its variables.
        generator.SetNodeParameters(m_context.get(), &tree.root, nullptr);
    }
}

} // namespace
