// The structural settings of the sampled, noise and point kinds as the
// change test sees them: after one compile of a tree holding every such
// kind, each structural edit asks for a recompile (and undoing it does
// not), while values, textures, transforms and time ranges never do.
#include "MeshingKindsTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/meshing/MeshingFieldNode.h"
#include "fwd/meshing/MeshingHeightMapNode.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingObjectNode.h"
#include "fwd/meshing/MeshingPyroclasticNode.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwd/particles/ParticleGPUNode.h"

#include <functional>

using namespace TessTest;

namespace {

// Adds nothing to the shared fixture but a suite name of its own; the template shader, the
// time-range helper and CompileTree all come from the base.
class MeshingKindKeysGpuTest : public MeshingKindsFixture {};

// Everything is measured against one compile. The structural edits are only put to NeedsRecompile
// and never compiled, so the generator keeps the key of the first tree, and each undo has to lead
// back to exactly that key.
TEST_F(MeshingKindKeysGpuTest, StructuralSettingsRecompileAndValuesNever)
{
    Fwd::MeshingRootNode root;
    Fwd::MeshingFractalNode fractal;
    Fwd::MeshingCellsNode cells;
    Fwd::MeshingFbmNode fbm;
    Fwd::MeshingPyroclasticNode pyro;
    Fwd::MeshingTextureMapNode textureMap;
    Fwd::MeshingEditableNode editable;
    Fwd::MeshingHeightMapNode heightMap;
    Fwd::MeshingObjectNode object;
    Fwd::MeshingFieldNode field;
    Fwd::MeshingVoronoiNode voronoi;
    Fwd::ParticleGPUNode particles;
    // The particle node stays out of the tree on purpose: it is reached only through the Voronoi
    // node's input link, which one of the edits below makes and clears. The wide time range keeps
    // the tree's nodes active whatever the time is.
    for (Scenegraph::BaseNode* node : std::initializer_list<Scenegraph::BaseNode*>{
                 &fractal, &cells, &fbm, &pyro, &textureMap, &editable, &heightMap, &object, &field, &voronoi}) {
        AlwaysInRange(*node);
        root.AddChild(node);
    }
    // Starts at the highest count that is written, so that 5 changes the key later while 40,
    // written as 16 again, does not.
    fractal.m_octaves = 16;
    // The undo of the code edit assigns this same text again, so the two strings must stay
    // identical.
    editable.m_code = "\t\tsdfValue = min(sdfValue, length(localPos) - param0);\n";
    heightMap.m_heightMapCsgMode = Fwd::kCsgUnion;
    ASSERT_TRUE(CompileTree(root));
    // The Voronoi node has neither particles nor points: it is left out.
    EXPECT_EQ(root.GetGenerator().GetRecords().size(), 9u);
    // Kept to prove at the end that the value edits led to no further compile.
    const uint32_t compiles = root.GetGenerator().GetCompileCount();

    // The functions capture the nodes by reference and must run while those are alive. An undo
    // writes the old value outright, it does not toggle.
    struct Edit {
        const char* name;
        std::function<void()> apply, undo;
    };
    // Where nothing was set above, the undo value must equal the node's initial value, such as 4
    // octaves for the fbm node or 1 for the field's enabled flag. If such a default changes, the
    // query after the undo fails.
    const Edit structural[] = {
            {"fractal noise type", [&] { fractal.m_noiseType = 2; }, [&] { fractal.m_noiseType = 0; }},
            {"fractal octaves", [&] { fractal.m_octaves = 5; }, [&] { fractal.m_octaves = 16; }},
            {"cells affect colour", [&] { cells.m_affectColour = 1; }, [&] { cells.m_affectColour = 0; }},
            {"cells CSG mode", [&] { cells.m_csgMode = Fwd::kCsgSubtract; }, [&] { cells.m_csgMode = 0; }},
            {"fbm octaves", [&] { fbm.m_octaves = 6; }, [&] { fbm.m_octaves = 4; }},
            {"fbm mode", [&] { fbm.m_displacementMode = 1; }, [&] { fbm.m_displacementMode = 0; }},
            {"fbm always enabled", [&] { fbm.m_alwaysEnabled = 1; }, [&] { fbm.m_alwaysEnabled = 0; }},
            {"pyroclastic octaves", [&] { pyro.m_octaves = 1; }, [&] { pyro.m_octaves = 4; }},
            {"editable code", [&] { editable.m_code += "\t\tsdfValue += param1;\n"; },
             [&] { editable.m_code = "\t\tsdfValue = min(sdfValue, length(localPos) - param0);\n"; }},
            {"height map wrap u", [&] { heightMap.m_clampU = 1; }, [&] { heightMap.m_clampU = 0; }},
            {"height map wrap v", [&] { heightMap.m_clampV = 1; }, [&] { heightMap.m_clampV = 0; }},
            {"height map own CSG mode", [&] { heightMap.m_heightMapCsgMode = Fwd::kCsgIntersection; },
             [&] { heightMap.m_heightMapCsgMode = Fwd::kCsgUnion; }},
            {"object fill mode", [&] { object.m_fillMode = 1; }, [&] { object.m_fillMode = 0; }},
            {"object colour volume", [&] { object.m_generateColours = 1; }, [&] { object.m_generateColours = 0; }},
            {"object uv volume", [&] { object.m_generateUvs = 1; }, [&] { object.m_generateUvs = 0; }},
            {"field disabled", [&] { field.m_enabled = 0; }, [&] { field.m_enabled = 1; }},
            {"Voronoi linked to particles", [&] { voronoi.m_particleNodeInput.AddLink(&particles); },
             [&] { voronoi.m_particleNodeInput.ClearLinks(); }},
    };
    // An undo that misses the compiled state would also spoil the rows after it, so the first name
    // reported is the one to look at.
    for (const Edit& edit : structural) {
        edit.apply();
        EXPECT_TRUE(root.GetGenerator().NeedsRecompile(m_template, &root)) << edit.name;
        edit.undo();
        EXPECT_FALSE(root.GetGenerator().NeedsRecompile(m_template, &root)) << edit.name;
    }

    // One white texel is enough, because only the act of assigning a texture is tested, not what
    // it holds.
    const uint32_t white = 0xFFFFFFFFu;
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, &white, 4, Gpu::FORMAT_R8G8B8A8_UNORM,
                                false, Gpu::FORMAT_UNKNOWN));
    // These edits are not undone but pile up, so the last query covers all of them together. The
    // final one shrinks the cells' range to -100000 .. -99999, which takes the node out of range
    // at time 0.
    const std::function<void()> values[] = {
            [&] { fractal.m_gain.SetValue(0.9f); },
            [&] { fractal.m_octaves = 40; }, // still written as 16
            [&] { fractal.m_animationTime = 3.0f; },
            [&] { cells.m_jitter.SetValue(0.25f); },
            [&] { fbm.m_colour1[0] = 0.5f; },
            [&] { pyro.m_blobSize.SetValue(7.0f); },
            [&] { textureMap.m_colourTexture = texture; },
            [&] { editable.m_param0.SetValue(2.0f); },
            [&] { heightMap.m_texture = texture; },
            [&] { heightMap.m_heightScale.SetValue(3.0f); },
            [&] { object.m_sdfWidth = 16; },
            [&] { object.m_materialColour[1] = 0.25f; },
            [&] { field.m_worldMatrix.SetTranslation(1.0f, 2.0f, 3.0f); },
            [&] { cells.m_endTime = cells.m_startTime + 1; },
    };
    for (const auto& change : values) {
        change();
        EXPECT_FALSE(root.GetGenerator().NeedsRecompile(m_template, &root));
    }
    // With no recompile due, CompileTree only confirms that the existing effect is there, and the
    // count stays as it was.
    EXPECT_TRUE(CompileTree(root));
    EXPECT_EQ(root.GetGenerator().GetCompileCount(), compiles);

    // Octave counts are loop counts of the generated code: a document's
    // huge value is written as 16 for the fbm and pyroclastic nodes too.
    fbm.m_octaves = pyro.m_octaves = 1000000;
    // This call does compile, since the written count of both nodes goes from 4 to 16.
    ASSERT_TRUE(CompileTree(root));
    // Records are matched by node address, not by position; for these two kinds option1 carries
    // the octave count.
    for (const Fwd::MeshingNodeRecord& record : root.GetGenerator().GetRecords()) {
        if (record.node == &fbm || record.node == &pyro) {
            EXPECT_EQ(record.option1, 16);
        }
    }
}

} // namespace
