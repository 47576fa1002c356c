// The generator's text for a few trees against checked-in texts (stored
// shaders are recognised by this exact text), the kind table, the
// combination texts, and the structural change test as a table of edits.

#include "MeshingTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace TessTest;

namespace {

// Compares with tests/data/meshing/<name>; on a difference the actual text
// is written beside the test binary for inspection.
void MeshingExpectText(const std::string& actual, const std::string& name)
{
    const std::string expected = ReadTestData("meshing/" + name);
    if (actual != expected) {
        // The relative name puts the dump in the working directory. Binary mode keeps the line
        // ends exactly as generated, so the dump can be compared with the stored text byte for
        // byte, which is how the test itself compares.
        std::ofstream("meshing-actual-" + name, std::ios::binary) << actual;
        // The first differing position helps more than two long texts.
        size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
        // When one text is a prefix of the other, the position equals the shorter length. substr
        // accepts that and gives an empty string: "abc" against "abcd" reports byte 3, actual ""
        // and expected "d". The failure is not fatal, so the caller's remaining checks still run.
        ADD_FAILURE() << name << " differs at byte " << at << ": actual \"" << actual.substr(at, 80) << "\" expected \""
                      << expected.substr(at, 80) << "\"";
    }
}

} // namespace

TEST(ProceduralShaderGeneratorTest, EmptyTreeGivesTheCompleteSkeleton)
{
    MeshingTree tree;
    Fwd::ProceduralShaderGenerator generator;
    MeshingExpectText(tree.Generate(generator), "generated-empty.txt");
    EXPECT_TRUE(generator.GetRecords().empty());
    // The grid form of the input position (marching-cubes callers).
    const std::string grid = tree.Generate(generator, true, false);
    EXPECT_NE(grid.find("#define OCTREE_FUNCTIONS_ENABLED\n"), std::string::npos);
    // The input runs from -1 to 1 and is scaled to 0 to 1 first: -1 gives 0, 0 gives 0.5 and 1
    // gives 1. The fourth component of 1 lets the matrix's translation take part. Both lines are
    // searched as one string, so their order and their being adjacent are checked too.
    EXPECT_NE(grid.find("\tfloat3 pos = mul(float4(originalInputPos.xyz* 0.5 + 0.5,1.0f),GridToWorldTransform).xyz;\n"
                        "\tfloat3 particleSamplePos = originalInputPos* 0.5 + 0.5; \n"),
              std::string::npos);
}

// Primitives count for themselves (Primitive0, Primitive1), while the fractal and the cells draw
// from one counter. The cells node is the first of its kind here and is still Cells1, with the
// colour name FractalColour1.
TEST(ProceduralShaderGeneratorTest, PrimitivesFractalAndCellsShareCounters)
{
    MeshingTree tree;
    // Subtract is chosen on purpose although the node comes first: the record must show replace
    // instead, which a node already set to replace could not prove.
    auto& sphere = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgSubtract);
    sphere.m_affectColour = 1;
    auto& box = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox, Fwd::kCsgSmoothUnion);
    // The fill mode and the always-enabled flag both shape the generated code, as the structural
    // edits further down show, so a change in how either is written appears in the stored text.
    box.m_fillMode = Fwd::MeshingPrimitiveNode::kShell;
    box.m_alwaysEnabled = 1;
    tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kFractal).m_csgMode = Fwd::kCsgUnion;
    tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kCells).m_csgMode = Fwd::kCsgIntersection;
    Fwd::ProceduralShaderGenerator generator;
    MeshingExpectText(tree.Generate(generator), "generated-primitives-fractal-cells.txt");

    const auto& records = generator.GetRecords();
    // This has to be fatal. The loop below runs over the records but also indexes the expected
    // table, which has four rows, so a fifth record would read past its end.
    ASSERT_EQ(records.size(), 4u);
    const struct {
        int32_t kind, csgMode;
        const char* transform;
        const char* colour;
    } expected[] = {
            // The first node replaces whatever its own mode.
            {Fwd::kMeshingKindPrimitive, Fwd::kCsgReplace, "Primitive0Transform", "PrimitiveColour0"},
            {Fwd::kMeshingKindPrimitive, Fwd::kCsgSmoothUnion, "Primitive1Transform", "PrimitiveColour1"},
            {Fwd::kMeshingKindFractal, Fwd::kCsgUnion, "Fractal0Transform", "FractalColour0"},
            {Fwd::kMeshingKindCells, Fwd::kCsgIntersection, "Cells1Transform", "FractalColour1"},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].kind, expected[i].kind) << i;
        EXPECT_EQ(records[i].csgMode, expected[i].csgMode) << i;
        // The numbers are positions in the record's list of names: 0 is the transform and 11 the
        // colour. Reordering that list breaks these checks even if the generated text stays the
        // same.
        EXPECT_EQ(records[i].Name(0), expected[i].transform) << i;
        EXPECT_EQ(records[i].Name(11), expected[i].colour) << i;
    }
}

// Records come in depth-first order, each parent before its children: outer group, inner group,
// torus, cone, cylinder, pyramid. The indices used below depend on that order.
TEST(ProceduralShaderGeneratorTest, NestedGroupsAreNumberedApart)
{
    MeshingTree tree;
    auto& outer = tree.Add<Fwd::MeshingDummyNode>(nullptr);
    auto& inner = tree.Add<Fwd::MeshingDummyNode>(&outer);
    // This mode must not reach the record, because the inner group is the first child of its
    // parent. Being first is decided within each parent, not once for the whole tree.
    inner.m_csgMode = Fwd::kCsgSubtract;
    tree.Primitive(&inner, Fwd::MeshingPrimitiveNode::kTorus, Fwd::kCsgUnion);
    tree.Primitive(&inner, Fwd::MeshingPrimitiveNode::kCone, Fwd::kCsgBlend);
    tree.Primitive(&outer, Fwd::MeshingPrimitiveNode::kCylinder, Fwd::kCsgOffset);
    // A null parent adds the node to the root, so the pyramid follows the outer group as its
    // sibling and comes last in the records.
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kPyramid, Fwd::kCsgUnionBlend);
    Fwd::ProceduralShaderGenerator generator;
    MeshingExpectText(tree.Generate(generator), "generated-nested-groups.txt");
    ASSERT_EQ(generator.GetRecords().size(), 6u);
    EXPECT_EQ(generator.GetRecords()[0].Name(0), "Dummy0Transform");
    EXPECT_EQ(generator.GetRecords()[1].Name(0), "Dummy1Transform");
    // The inner group is the first child of the outer one and its torus the
    // first of its own: both replace; the cone blends by its own mode.
    EXPECT_EQ(generator.GetRecords()[1].csgMode, Fwd::kCsgReplace);
    EXPECT_EQ(generator.GetRecords()[2].csgMode, Fwd::kCsgReplace);
    EXPECT_EQ(generator.GetRecords()[3].csgMode, Fwd::kCsgBlend);
}

// The child is visited in two passes, and each visit makes its own record and takes its own
// number. One cloner with one sphere therefore gives three records: the cloner, Primitive0 and
// Primitive1, both of the latter for the same node.
TEST(ProceduralShaderGeneratorTest, ClonerDeclaresItsChildTwice)
{
    MeshingTree tree;
    auto& cloner = tree.Add<Fwd::MeshingClonerNode>(nullptr);
    tree.Primitive(&cloner, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgUnion);
    Fwd::ProceduralShaderGenerator generator;
    const std::string text = tree.Generate(generator);
    MeshingExpectText(text, "generated-cloner.txt");
    ASSERT_EQ(generator.GetRecords().size(), 3u);
    EXPECT_EQ(generator.GetRecords()[1].Name(0), "Primitive0Transform");
    EXPECT_EQ(generator.GetRecords()[2].Name(0), "Primitive1Transform");
    // The first pass replaces, the repeated pass merges by the child's mode.
    EXPECT_EQ(generator.GetRecords()[1].csgMode, Fwd::kCsgReplace);
    EXPECT_EQ(generator.GetRecords()[2].csgMode, Fwd::kCsgUnion);
}

TEST(ProceduralShaderGeneratorTest, KindsAreFoundInTableOrder)
{
    // The table's order and factors as the engine's type test sees them.
    const int32_t order[] = {5, 6, 15, 16, 10, 11, 14, 12, 7, 1, 2, 20, 3, 0, 18, 19, 4, 9, 8, 13, 17};
    // The table is not indexed by kind number: the numbers 0 to 20 each occur once, but kind 5
    // stands at index 0 and kind 0 at index 13. Code that needs the entry of a kind has to search
    // for it.
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(Fwd::ProceduralShaderGenerator::kKinds[i].kind, order[i]);

    // This tree is never generated. It only holds the nodes of the table below, and each is looked
    // up by itself, so their order and parents play no part.
    MeshingTree tree;
    const struct {
        Scenegraph::BaseNode* node;
        int32_t kind; // -1: none
    } cases[] = {
            {&tree.Add<Fwd::MeshingDummyNode>(nullptr), Fwd::kMeshingKindGroup},
            {&tree.Add<Fwd::MeshingRepeatNode>(nullptr), Fwd::kMeshingKindRepeat},
            {&tree.Add<Fwd::MeshingMirrorNode>(nullptr), Fwd::kMeshingKindMirror},
            {&tree.Add<Fwd::MeshingSphericalInversionNode>(nullptr), Fwd::kMeshingKindSphericalInversion},
            {&tree.Add<Fwd::MeshingClonerNode>(nullptr), Fwd::kMeshingKindCloner},
            {&tree.Add<Fwd::MeshingPrimitiveNode>(nullptr), Fwd::kMeshingKindPrimitive},
            {&tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kVoronoi), Fwd::kMeshingKindVoronoi},
            {&tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kField), Fwd::kMeshingKindField},
            // A plain meshing node (the displacement node's case) and a Node.
            {&tree.Add<MeshingStandInNode>(nullptr, 1u), -1},
            {&tree.Add<Scenegraph::Node>(nullptr), -1},
    };
    for (const auto& c : cases) {
        const auto* info = Fwd::ProceduralShaderGenerator::FindKind(c.node);
        // A node of no kind gives a null entry. It is mapped to -1 because 0 is a real kind number
        // and could not stand for "none".
        EXPECT_EQ(info ? info->kind : -1, c.kind);
    }
    // The group is not a MeshingBaseNode; every other modelling class is.
    EXPECT_FALSE(cases[0].node->IsKindOf(Fwd::MeshingBaseNode::kTypeId));
    // Rows are picked by position here: 0 is the group and 5 the primitive. A row inserted before
    // them shifts both checks to other nodes.
    EXPECT_TRUE(cases[5].node->IsKindOf(Fwd::MeshingBaseNode::kTypeId));
    EXPECT_TRUE(tree.root.IsKindOf(Fwd::MeshingBaseRootNode::kTypeId));
}

TEST(ProceduralShaderGeneratorTest, CombinationTextsByMode)
{
    // A record filled by hand is enough, since the function builds its text from the record and
    // its arguments without a tree or a generator object. The one-letter texts make it easy to see
    // where each one ends up.
    Fwd::MeshingNodeRecord record;
    record.texts[Fwd::MeshingNodeRecord::kBlendWeight] = "W";
    record.texts[Fwd::MeshingNodeRecord::kColour] = "C";
    // The custom text is pasted unchanged and no line end is added. That is why the expected text
    // of mode 6 has the closing brace on the same line, right after "sdfValue = 7;".
    record.texts[Fwd::MeshingNodeRecord::kCustomCsgCode] = "sdfValue = 7;";
    // Negative distances are inside. Mode 3 negates the new shape: sdfValue 1 and dist -2 give
    // max(1, 2) = 2, so the point is cut away. In mode 7 with W = 1, b is 0.2; two equal distances
    // of 0 give h = 0.5 and a result of -0.05, the rounded seam. Once dist exceeds sdfValue by b,
    // h is 1 and sdfValue is left as it was.
    const struct {
        int32_t mode;
        const char* text;
    } cases[] = {
            {0, "\t\tsdfValue = dist;\n"},
            {1, "\t\tsdfValue = min(sdfValue, dist);\n"},
            {2, "\t\tsdfValue = max(sdfValue, dist);\n"},
            {3, "\t\tsdfValue = max(sdfValue, -dist);\n"},
            {4, "\t\tsdfValue = lerp(sdfValue, dist, W);\n"},
            {5,
             "\t\t{\n\t\tfloat olds = sdfValue + W * 0.15f * max(-(dist-2.0f), 0.0f);\n\t\tsdfValue += min(dist - W * "
             "0.7f, 0.0f);\n\t\tsdfValue = min(olds, lerp(sdfValue, dist, W));\n\t\t}\n"},
            {6, "\t\t{\n\t\tfloat blendWeight = W;\nsdfValue = 7;\t\t}\n"},
            {7, "{\n\t\tfloat b = W * 0.2f;\n\t\tfloat h = saturate( 0.5+0.5*(dist-sdfValue) / b );\n\t\tsdfValue = "
                "lerp(dist, sdfValue, h) - b * h * (1.0f-h);\n}\n"},
            {8, "{\n\t\tfloat b = W * 0.2f;\n\t\tfloat h = saturate( 0.5+0.5*(dist+sdfValue) / b );\n\t\tsdfValue = "
                "-(lerp(dist, -sdfValue, h) - b * h * (1.0f-h));\n}\n"},
            {9, "\t\tsdfValue = sdfValue + clamp(dist, -W, W);\n"},
            {10, ""},
            {-1, ""},
    };
    for (const auto& c : cases) {
        record.csgMode = c.mode;
        // With the last argument false the colour lines are left out, even though the record has a
        // colour text. Modes outside 0 to 9 give an empty string, so they leave sdfValue
        // untouched.
        EXPECT_EQ(Fwd::ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, false), c.text) << c.mode;
    }
    record.csgMode = 1;
    // The colour follows the nearest object and keeps its own distance, apart from sdfValue. With
    // closestObjectDistance 0.3, a node at 0.1 takes over the colour and stores 0.1, and a later
    // one at 0.2 changes nothing. The factor "F" is multiplied into the colour.
    EXPECT_EQ(
            Fwd::ProceduralShaderGenerator::AppendCsgCombination(record, "F", true),
            "\t\tif((dist) < (closestObjectDistance)) { \n\t\t\t\tclosestObjectColour = C * F; closestObjectDistance = "
            "dist;\n }\n\t\tsdfValue = min(sdfValue, dist);\n");
    // A null factor drops the multiplication altogether instead of writing a factor of one. The
    // rest of the text is the same.
    EXPECT_EQ(Fwd::ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true),
              "\t\tif((dist) < (closestObjectDistance)) { \n\t\t\t\tclosestObjectColour = C; closestObjectDistance = "
              "dist;\n }\n\t\tsdfValue = min(sdfValue, dist);\n");
}

TEST(ProceduralShaderGeneratorTest, FluidAndVoronoiDeclareTheirBlendWeight)
{
    MeshingTree tree;
    // The sphere takes the first place. Without it the fluid would be first and be recorded as
    // replace, and the smooth union text searched for below would not be written.
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kFluid).m_csgMode = Fwd::kCsgSmoothUnion;
    tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kVoronoi).m_csgMode = Fwd::kCsgBlend;
    Fwd::ProceduralShaderGenerator generator;
    const std::string text = tree.Generate(generator);
    EXPECT_NE(text.find("float Fluid0CSGBlendWeight : Fluid0BLENDWEIGHT;\n"), std::string::npos);
    EXPECT_NE(text.find("float Voronoi0CSGBlendWeight : Voronoi0BLENDWEIGHT;\n"), std::string::npos);
    // No other mode writes this text: the plain blend has its operands the other way round,
    // lerp(sdfValue, dist, ...), and the smooth subtraction has -sdfValue.
    EXPECT_NE(text.find("sdfValue = lerp(dist, sdfValue, h)"), std::string::npos); // the fluid's smooth union
}

// Three nodes are passed over, each for a different reason: no data, no kind, and disabled. None
// of them may use up the first place or a number.
TEST(ProceduralShaderGeneratorTest, SkippedNodesLeaveTheNextOneFirst)
{
    MeshingTree tree;
    auto& empty = tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kParticleBlobs);
    empty.m_hasData = false;
    tree.Add<MeshingStandInNode>(nullptr, 1u); // no kind
    auto& hidden = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    hidden.m_enabled = 0;
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgSubtract);
    // This second subtracting sphere is the control: it has the same settings as the one before it
    // and must keep its mode, which shows that only the place in the list turns the other into a
    // replace.
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgSubtract);
    Fwd::ProceduralShaderGenerator generator;
    tree.Generate(generator);
    ASSERT_EQ(generator.GetRecords().size(), 2u);
    EXPECT_EQ(generator.GetRecords()[0].csgMode, Fwd::kCsgReplace);
    // The hidden sphere took no number, otherwise this name would be Primitive1Transform.
    EXPECT_EQ(generator.GetRecords()[0].Name(0), "Primitive0Transform");
    EXPECT_EQ(generator.GetRecords()[1].csgMode, Fwd::kCsgSubtract);
}

TEST(ProceduralShaderGeneratorTest, RepeatFragmentsByModeAndFlags)
{
    // The mode selects the axes: 0 is x, 3 is xy, 4 is yz, 6 is xyz, and 7 writes no repeat code.
    // The type of size follows from that, from float to float3. A limit adds the repeat count, and
    // positive-only changes the lower bound from -repeatCount to 0.
    const struct {
        int32_t mode, limit, positive;
        std::vector<const char*> lines; // each must appear; "-" lines must not
    } cases[] = {
            {0,
             0,
             0,
             {"\t\tfloat size = Dummy0RepeatSize.x; float halfSize = size * 0.5f;\n",
              "\t\tpos.x = GLSLMod(pos.x + halfSize, size) - halfSize;\n", "-repeatCount"}},
            {3,
             1,
             0,
             {"\t\tfloat2 size = Dummy0RepeatSize.xy; float2 halfSize = size * 0.5f;\n",
              "\t\tfloat2 repeatCount = Dummy0RepeatCount.xy;\n", "\t\tfloat2 cnt = floor((pos.xy + halfSize)/size);\n",
              "\t\tpos.xy = (cnt > repeatCount) ? (pos.xy + size*(cnt - repeatCount)) : ( cnt < -repeatCount ? "
              "pos.xy + size*(cnt+repeatCount) : pos.xy);\n"}},
            {6,
             1,
             1,
             {"\t\tfloat3 size = Dummy0RepeatSize.xyz;",
              "\t\tpos.xyz = (cnt > repeatCount) ? (pos.xyz + size*(cnt - repeatCount)) : ( cnt < 0 ? pos.xyz + "
              "size*(cnt) : pos.xyz);\n"}},
            {4,
             0,
             1,
             {"\t\tpos.yz = pos.yz > 0 ? (GLSLMod(pos.yz + halfSize, size) - halfSize) : pos.yz;\n",
              "-GLSLMod(pos.yz + halfSize, size) - halfSize;\n"}},
            {7, 0, 0, {"-size", "\t\tfloat dist = sdfValue;\n"}},
    };
    for (const auto& c : cases) {
        // A new tree for each row keeps the repeat node at number 0, which the expected names such
        // as Dummy0RepeatSize rely on.
        MeshingTree tree;
        auto& repeat = tree.Add<Fwd::MeshingRepeatNode>(nullptr);
        repeat.m_repeatMode = c.mode;
        repeat.m_limitCount = c.limit;
        repeat.m_positiveOnly = c.positive;
        Fwd::ProceduralShaderGenerator generator;
        const std::string text = tree.Generate(generator);
        for (const char* line : c.lines) {
            // The leading minus is only a marker and is skipped before the search, so a wanted
            // line cannot itself begin with one. The search is case-sensitive: "-size" in the row
            // for mode 7 forbids the local variable size, while a name containing RepeatSize would
            // not count.
            if (line[0] == '-') EXPECT_EQ(text.find(line + 1), std::string::npos) << c.mode << ": " << line;
            else EXPECT_NE(text.find(line), std::string::npos) << c.mode << ": " << line;
        }
    }
}

TEST(ProceduralShaderGeneratorTest, StructuralEditsAreDetectedAndValueEditsAreNot)
{
    // Each edit on a fresh tree (sphere, group with a box, repeat with a
    // torus, cloner with a cone) after its code was generated.
    struct Fixture {
        // The pointers below refer to nodes of this tree. The torus has none because no edit
        // touches it.
        MeshingTree tree;
        Fwd::MeshingPrimitiveNode* sphere;
        Fwd::MeshingDummyNode* group;
        Fwd::MeshingPrimitiveNode* box;
        Fwd::MeshingRepeatNode* repeat;
        Fwd::MeshingClonerNode* cloner;
        Fwd::MeshingPrimitiveNode* cone;
        Fixture()
        {
            // The order matters to the edits: the root's children are sphere 0, group 1, repeat 2
            // and cloner 3. "Reorder" swaps the first two, and "remove the last child" relies on
            // the cloner being last.
            sphere = &tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
            group = &tree.Add<Fwd::MeshingDummyNode>(nullptr);
            box = &tree.Primitive(group, Fwd::MeshingPrimitiveNode::kBox);
            repeat = &tree.Add<Fwd::MeshingRepeatNode>(nullptr);
            tree.Primitive(repeat, Fwd::MeshingPrimitiveNode::kTorus);
            cloner = &tree.Add<Fwd::MeshingClonerNode>(nullptr);
            cone = &tree.Primitive(cloner, Fwd::MeshingPrimitiveNode::kCone);
        }
    };
    // An edit is structural when it alters what the generated code would say. A first child's mode
    // is ignored, so changing it is not, but the cloned cone's mode is used by the second pass and
    // therefore counts. Positions, sizes, colours and blend weights are values and must not cause
    // new code.
    const struct {
        const char* what;
        bool structural;
        std::function<void(Fixture&)> edit;
    } cases[] = {
            {"nothing", false, [](Fixture&) {}},
            {"add a child", true, [](Fixture& f) { f.tree.Primitive(f.group, 2); }},
            {"add a node of no kind", false, [](Fixture& f) { f.tree.Add<Scenegraph::Node>(f.group); }},
            {"remove the last child", true, [](Fixture& f) { f.tree.root.RemoveChild(f.cloner); }},
            {"reorder", true, [](Fixture& f) { f.tree.root.m_children.Swap(0, 1); }},
            {"disable a child", true, [](Fixture& f) { f.box->m_enabled = 0; }},
            {"CSG mode", true, [](Fixture& f) { f.repeat->m_csgMode = 3; }},
            {"CSG mode of the first node", false, [](Fixture& f) { f.sphere->m_csgMode = 3; }},
            {"CSG mode of a group's first child", false, [](Fixture& f) { f.box->m_csgMode = 3; }},
            {"CSG mode of a cloned child", true, [](Fixture& f) { f.cone->m_csgMode = 3; }},
            {"group CSG mode", true, [](Fixture& f) { f.group->m_csgMode = 7; }},
            {"shape", true, [](Fixture& f) { f.box->m_primitiveType = 6; }},
            {"fill mode", true, [](Fixture& f) { f.cone->m_fillMode = 1; }},
            {"repeat mode", true, [](Fixture& f) { f.repeat->m_repeatMode = 6; }},
            {"repeat limit", true, [](Fixture& f) { f.repeat->m_limitCount = 1; }},
            {"affect colour", true, [](Fixture& f) { f.sphere->m_affectColour = 1; }},
            {"always enabled", true, [](Fixture& f) { f.cone->m_alwaysEnabled = 1; }},
            {"custom code", true, [](Fixture& f) { f.box->m_customCsgCode = "sdfValue = dist;"; }},
            {"replace by the same kind", true,
             [](Fixture& f) {
                 // The next line still reads the removed sphere's settings, so removal has to
                 // leave the node alive.
                 f.tree.root.RemoveChild(f.sphere);
                 f.tree.Primitive(nullptr, f.sphere->m_primitiveType, f.sphere->m_csgMode);
                 // The new sphere is added at the end, and the swaps carry it to the front: group,
                 // repeat, cloner, new becomes new, group, repeat, cloner. Kinds, modes and order
                 // then match the old tree, yet a change is expected, so a record must stand for
                 // one particular node and not just for its settings.
                 for (uint32_t i = f.tree.root.GetNumChildren() - 1; i > 0; --i) f.tree.root.m_children.Swap(i, i - 1);
             }},
            {"move", false, [](Fixture& f) { f.box->m_worldMatrix.m[3][0] = 4.0f; }},
            {"blend weight", false, [](Fixture& f) { f.box->m_csgBlendWeight.SetValue(0.25f); }},
            {"colour", false, [](Fixture& f) { f.box->m_materialColour[0] = 0.5f; }},
            {"size", false, [](Fixture& f) { f.box->m_boxSizeX.SetValue(3.0f); }},
            {"time bar", false, [](Fixture& f) { f.box->SetStartTime(500); }},
            {"clone count", false, [](Fixture& f) { f.cloner->m_numRepeats.SetValue(0.5f); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        Fwd::ProceduralShaderGenerator generator;
        // The records made here are the state the edit is compared with, so this has to come
        // before the edit.
        f.tree.Generate(generator);
        c.edit(f);
        uint32_t index = 0;
        // The walk advances index past each record it matches. Removing the last child leaves
        // nothing to mismatch: the walk ends after 5 records (sphere, group, box, repeat, torus)
        // while 8 exist, as the cloner and its twice-declared cone are gone. Only the count
        // reveals that. The call must stand on the left of the || because it sets index.
        const bool changed =
                generator.HasTreeChanged(&f.tree.root, index, true) || index != generator.GetRecords().size();
        EXPECT_EQ(changed, c.structural) << c.what;
    }
}

TEST(ProceduralShaderGeneratorTest, DeclarationsFollowTheKindsSettings)
{
    namespace K = Fwd::MeshingKindFactor;
    // The same option slot means different things by kind. For the object volume, the second and
    // third switch on the colour and the UV texture; for reaction-diffusion, the third adds the
    // colour texture; for Voronoi, the second replaces the 3D texture with a structured buffer.
    const struct {
        uint32_t factor;
        // An empty list in a row leaves all three options at zero.
        std::array<int32_t, 3> options;
        std::vector<const char*> lines; // "-" lines must not appear
    } cases[] = {
            {K::kObjectVolume,
             {0, 1, 1},
             {"Texture3D <float> SDF0Texture : SDF0TEXTURE;\n",
              "Texture3D <float4> SDF0ColourTexture : SDF0COLOURTEXTURE;\n",
              "Texture3D <float2> SDF0UvTexture : SDF0UVTEXTURE;\n"}},
            {K::kObjectVolume,
             {0, 0, 0},
             {"Texture3D <float> SDF0Texture : SDF0TEXTURE;\n", "-SDF0ColourTexture", "-SDF0UvTexture"}},
            {K::kReactionDiffusion,
             {0, 0, 1},
             {"Texture3D <float2> ReactionDiffusion0Texture : ReactionDiffusion0TEXTURE;\n",
              "Texture3D <float> ReactionDiffusion0ColourTexture : ReactionDiffusion0TEXTURE;\n",
              "uint SDFEnabled0 : ReactionDiffusion0ENABLED;\n"}},
            {K::kMelt, {}, {"Texture3D <float> Melt0Texture : Melt0TEXTURE;\n", "-<float2>"}},
            {K::kVoronoi,
             {0, 1, 0},
             {"StructuredBuffer <float4> Voronoi0Buffer : Voronoi0BUFFER;\n", "-Texture3D <float4>"}},
            {K::kVoronoi,
             {},
             {"Texture3D <float4> Voronoi0Buffer : Voronoi0BUFFER;\n",
              "uint Voronoi0NumParticles : Voronoi0BUFFERSIZE;\n"}},
            {K::kParticleShapes, {}, {"Texture3D <uint2> Particle0Buffer : Particle0BUFFER;\n", "-Particle0Transform"}},
            {K::kParticleBlobs,
             {},
             {"Texture3D <float> Particle0Buffer : Particle0DISTANCETEXTURE;\n", "-Particle0IndexBuffer"}},
            {K::kTextureMap,
             {},
             {"float TextureNode0BlendWeight : TextureNode0BLENDWEIGHT;\n",
              "uint TextureNodeEnabled0 : TextureNode0ENABLED;\n"}},
            {K::kEditable, {}, {"float EditableParam2_0 : Editable0EDITABLEPARAM2;\n"}},
            {K::kField,
             {},
             {"Texture3D <float4> Field0FieldTexture : Field0FIELDTEXTURE;\n",
              "float4 FractalColour0 : Field0COLOUR;\n"}},
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        // The node is alone in its tree, so its number is 0 in every expected name.
        auto& node = tree.Add<MeshingStandInNode>(nullptr, c.factor);
        std::copy(c.options.begin(), c.options.end(), node.m_options);
        Fwd::ProceduralShaderGenerator generator;
        const std::string text = tree.Generate(generator);
        for (const char* line : c.lines) {
            // Forbidden text is searched for in the whole shader, not just in this node's
            // declarations. "-<float2>" for the melt therefore also fails if the common skeleton
            // ever contains that text.
            if (line[0] == '-') EXPECT_EQ(text.find(line + 1), std::string::npos) << c.factor << ": " << line;
            else EXPECT_NE(text.find(line), std::string::npos) << c.factor << ": " << line;
        }
    }
    // The primitive's size takes the type of its shape.
    const struct {
        int32_t shape;
        const char* line;
    } sizes[] = {{2, "float PrimitiveSize0 : Primitive0SIZE;\n"},  {1, "float2 PrimitiveSize0 : Primitive0SIZE;\n"},
                 {4, "float2 PrimitiveSize0 : Primitive0SIZE;\n"}, {6, "float2 PrimitiveSize0 : Primitive0SIZE;\n"},
                 {0, "float4 PrimitiveSize0 : Primitive0SIZE;\n"}, {3, "float4 PrimitiveSize0 : Primitive0SIZE;\n"},
                 {5, "float4 PrimitiveSize0 : Primitive0SIZE;\n"}, {11, "float4 PrimitiveSize0 : Primitive0SIZE;\n"}};
    // Shape 2 needs one number, shapes 1, 4 and 6 need two, and shapes 0, 3, 5 and 11 take four.
    // The search cannot confuse them: "float PrimitiveSize0" is not found inside "float2
    // PrimitiveSize0", since the digit stands before the space.
    for (const auto& s : sizes) {
        MeshingTree tree;
        tree.Primitive(nullptr, s.shape);
        Fwd::ProceduralShaderGenerator generator;
        EXPECT_NE(tree.Generate(generator).find(s.line), std::string::npos) << s.shape;
    }
}
