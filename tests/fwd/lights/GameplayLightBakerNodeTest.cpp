// The light baker's run-time node: a baked object of three layers becomes
// three object nodes below the baker (one a layer) and goes again when
// cleared; the scene root's visible object nodes give the bounds, the
// bake volume and the scan grid, and a root without any leaves nothing to
// bake. A gameplay renderer beside the baker receives its progress, and
// "Restart Bake" starts the light over on the same scan.
#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/Texture.h"
#include "fwd/lights/GameplayLightBaker.h"
#include "fwd/lights/GameplayRendererNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

using Handler = Tessarine::Fwd::ObjectLoaderHandler;

// A gameplay renderer that keeps the text queued on it.
class TextRecorder : public Tessarine::Gameplay::GameplayRendererNode {
public:
    // DrawText fills this by aggregate initialisation, so the field order here must match the
    // order of the values it pushes.
    struct Line {
        float m_x, m_y, m_size;
        float m_colour[4];
        std::string m_text;
    };
    // Shapes leave no trace, so a test that counts m_lines sees only what went through DrawText.
    void DrawBox(const float*, bool, const Tessarine::Core::Matrix44&) override {}
    void DrawSphere(const float*, bool, const Tessarine::Core::Matrix44&) override {}
    void DrawCylinder(const float*, bool, const Tessarine::Core::Matrix44&) override {}
    void DrawLines(const float*, uint32_t, const float*, const Tessarine::Core::Matrix44&) override {}
    // The text is copied into a string, so a recorded line stays valid after the caller's buffer
    // is gone. Lines pile up in call order until a test clears m_lines.
    void DrawText(const float position[2], float size, const float colour[4], const char* text) override
    {
        m_lines.push_back({position[0], position[1], size, {colour[0], colour[1], colour[2], colour[3]}, text});
    }
    void PrintText(const char*) override {}
    Handler* GetObjectLoaderHandler() override { return nullptr; }

    std::vector<Line> m_lines;
};

// Each test gets its own loader handler, made after the base fixture is up and given up before it
// goes down. Objects that a test makes are its own to release, which is why the tests end with a
// ReleaseObject for each handle and a Release for each object.
class GameplayLightBakerNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Handler();
        // The handler is given the address of a fixture member, which outlives the Release in
        // TearDown because members are destroyed only after TearDown has run.
        m_handler->SetImportProperties(&m_properties);
    }
    void TearDown() override
    {
        // This comes before the base TearDown, so the handler's reference is dropped while the
        // base fixture is still set up.
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    // An object of empty layers, each with a box of bounds.
    Tessarine::TessarineResource::Object* MakeObject(const std::vector<std::array<float, 6>>& boxes)
    {
        Tessarine::TessarineResource::Object* object = m_handler->CreateObject();
        for (const auto& box : boxes) {
            Tessarine::TessarineResource::ObjectLayer* layer = m_handler->CreateObjectLayer(object);
            for (int k = 0; k < 3; ++k) {
                // A box is laid out as minimum x, y, z and then maximum x, y, z: {-4, 0, -1, 4, 2,
                // 1} gives the minimum (-4, 0, -1) and the maximum (4, 2, 1).
                layer->m_boundsMin[k] = box[size_t(k)];
                layer->m_boundsMax[k] = box[size_t(k) + 3];
            }
            object->AddLayer(layer);
        }
        return object;
    }

    Handler* m_handler = nullptr;
    Tessarine::TessarineResource::ObjectImportProperties m_properties;
};

TEST_F(GameplayLightBakerNodeGpuTest, ABakedObjectOfThreeLayersBecomesThreeNodesBelowTheBaker)
{
    Tessarine::TessarineResource::Object* object = MakeObject({{0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2}, {1, 1, 1, 3, 3, 3}});
    const Handler::ObjectHandle handle = m_handler->AddObject(object, "level");
    {
        // The baker lives in an inner scope so that it is destroyed before the handle and the
        // object are released below.
        Fwd::GameplayLightingNode baker;
        baker.SetBakedObject(m_handler, object);
        ASSERT_EQ(baker.GetBakedItems().size(), 3u);
        ASSERT_EQ(baker.GetNumChildren(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const Fwd::GameplayLightingNode::BakedObjectItem& item = baker.GetBakedItems()[i];
            EXPECT_EQ(baker.GetChild(i), item.m_node.get());
            EXPECT_TRUE(item.m_node->HasParent(&baker));
            EXPECT_EQ(item.m_source, nullptr);
            // The nodes follow the order of the layers: node i shows layer i of the same object.
            EXPECT_EQ(item.m_node->GetCurrentLayer(), object->m_layers[i].get()) << i;
        }
        // Initialising keeps the nodes when the layer count matches.
        const Fwd::ObjectNode* first = baker.GetBakedItems()[0].m_node.get();
        // Comparing the node's address before and after the call tells nodes that were kept from
        // nodes rebuilt with equal contents.
        baker.Initialise(nullptr);
        EXPECT_EQ(baker.GetBakedItems()[0].m_node.get(), first);
        EXPECT_EQ(baker.GetBakedObject(), object);

        // A null object is the way to clear: the items, the child nodes and the remembered object
        // all go together.
        baker.SetBakedObject(nullptr, nullptr);
        EXPECT_TRUE(baker.GetBakedItems().empty());
        EXPECT_EQ(baker.GetNumChildren(), 0u);
        EXPECT_EQ(baker.GetBakedObject(), nullptr);
    }
    m_handler->ReleaseObject(handle);
    object->Release();
}

TEST_F(GameplayLightBakerNodeGpuTest, TheRootsVisibleObjectsGiveTheBoundsAndTheScanGrid)
{
    // A level four times as wide as deep, and an invisible object far away.
    Tessarine::TessarineResource::Object* level = MakeObject({{-4, 0, -1, 4, 2, 1}});
    Tessarine::TessarineResource::Object* far = MakeObject({{100, 100, 100, 101, 101, 101}});
    const Handler::ObjectHandle levelHandle = m_handler->AddObject(level, "level");
    const Handler::ObjectHandle farHandle = m_handler->AddObject(far, "far");
    {
        Tessarine::Scenegraph::BaseNode root, group;
        Fwd::ObjectNode visible, hidden;
        visible.SetObject(m_handler, m_handler->AcquireObject(level));
        // The move shifts the level's x range from -4..4 to -3..5, so the bounds expected below
        // hold only if the node's world matrix is applied to the layer's box.
        visible.m_world.SetTranslation(1, 0, 0);
        hidden.SetObject(m_handler, m_handler->AcquireObject(far));
        // If this object were counted, the upper bounds would reach 101 instead of 5, 2 and 1.
        hidden.m_visible.SetValue(0.0f);
        root.AddChild(&group);
        // The visible node hangs below a group and not directly below the root, so finding it
        // takes a search deeper than the root's own children.
        group.AddChild(&visible);
        root.AddChild(&hidden);
        Fwd::GameplayLightingNode baker;
        root.AddChild(&baker);

        baker.TakeSceneRoot(&root);
        ASSERT_EQ(baker.GetBakeObjects().size(), 1u);
        EXPECT_EQ(baker.GetBakeObjects()[0], &visible);
        const float expectedMin[3] = {-3, 0, -1}, expectedMax[3] = {5, 2, 1};
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(baker.GetBoundsMin()[k], expectedMin[k]);
            EXPECT_FLOAT_EQ(baker.GetBoundsMax()[k], expectedMax[k]);
        }
        // A cube about the centre, half the largest extent plus 0.2.
        EXPECT_FLOAT_EQ(baker.GetBakeVolumeMin()[0], -3.2f);
        // The bounds measure 8 x 2 x 2 about the centre (1, 1, 0), so the half size is 8 / 2 + 0.2
        // = 4.2. That gives 1 - 4.2 = -3.2 in x, 1 + 4.2 = 5.2 in y and 0 - 4.2 = -4.2 in z.
        EXPECT_FLOAT_EQ(baker.GetBakeVolumeMax()[1], 5.2f);
        EXPECT_FLOAT_EQ(baker.GetBakeVolumeMin()[2], -4.2f);
        // The grid follows the shape of the floor plan: 8 wide by 2 deep is 4 to 1, and so is 16 x
        // 4, which makes 64 cells.
        EXPECT_EQ(baker.m_scanColumns, 16u);
        EXPECT_EQ(baker.m_scanRows, 4u);
        EXPECT_TRUE(baker.IsBaking());
        // With objects still present, clearing this flag alone is enough to stop the bake.
        baker.m_bakeActive = false;
        EXPECT_FALSE(baker.IsBaking());

        // A root without visible objects leaves the bounds inverted.
        Tessarine::Scenegraph::BaseNode empty;
        baker.TakeSceneRoot(&empty);
        // The flag was cleared above and is set again here, so that IsBaking can be false only
        // because of the empty root.
        baker.m_bakeActive = true;
        EXPECT_TRUE(baker.GetBakeObjects().empty());
        EXPECT_GT(baker.GetBoundsMin()[0], baker.GetBoundsMax()[0]);
        EXPECT_FALSE(baker.IsBaking());
        EXPECT_EQ(baker.GetLightmapTexture(), nullptr);
        // The nodes are locals destroyed in reverse order, the root last. Unlinking them first
        // keeps a parent from holding children that are already gone.
        root.ClearChildren();
        group.ClearChildren();
    }
    m_handler->ReleaseObject(levelHandle);
    m_handler->ReleaseObject(farHandle);
    level->Release();
    far->Release();
}

TEST_F(GameplayLightBakerNodeGpuTest, TheProgressShowsOnTheRenderersTextAndARestartKeepsTheScan)
{
    Tessarine::TessarineResource::Object* level = MakeObject({{-4, 0, -1, 4, 2, 1}});
    const Handler::ObjectHandle levelHandle = m_handler->AddObject(level, "level");
    {
        Tessarine::Scenegraph::BaseNode root;
        Fwd::ObjectNode visible;
        visible.SetObject(m_handler, m_handler->AcquireObject(level));
        TextRecorder renderer;
        Fwd::GameplayLightingNode baker;
        root.AddChild(&visible);
        root.AddChild(&renderer);
        root.AddChild(&baker);
        // The size is set before the restart further down, which creates the light map whose width
        // and height are checked against these values.
        baker.m_lightmapWidth = 8;
        baker.m_lightmapHeight = 4;
        baker.TakeSceneRoot(&root);
        // The "/ 64" in the progress texts below is this product.
        ASSERT_EQ(baker.m_scanColumns * baker.m_scanRows, 64u);

        auto queued = [&]() {
            // Lines of an earlier call are dropped first, so each call returns only what its own
            // QueueJobs wrote. The result is a copy and is not changed by the next call.
            renderer.m_lines.clear();
            baker.QueueJobs(m_manager);
            m_manager->ResetFrame();
            return renderer.m_lines;
        };
        // The baker's state on the left, and on the right the two lines of text it must produce.
        struct Case {
            bool active;
            uint32_t passesDone, iteration;
            const char* title;
            const char* progress;
        };
        // The title depends on the active flag and the progress line on the passes done. With 0 or
        // 12 of 64 passes the scan is reported; with 65, past the grid's 64, the refinement
        // iteration is shown instead.
        const Case cases[] = {
            {true, 0, 0, "Baking..", "Scanning visible triangles: pass 0 / 64"},
            {false, 12, 0, "Bake Paused", "Scanning visible triangles: pass 12 / 64"},
            {true, 65, 7, "Baking..", "Baking refinement iteration: 7"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.progress);
            // The state is written straight into the baker's fields, so no scan or refinement has
            // to run to reach each case.
            baker.m_bakeActive = c.active;
            baker.m_scanPassesDone = c.passesDone;
            baker.m_refinementIteration = c.iteration;
            const std::vector<TextRecorder::Line> lines = queued();
            // This has to stop the test on a mismatch, since both lines are indexed right after
            // it.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].m_text, c.title);
            EXPECT_EQ(lines[1].m_text, c.progress);
            // Each row is x, y and size: the title is drawn at twice the size of the progress line
            // and 0.1 above it.
            const float expected[2][3] = {{-0.9f, 0.5f, 2.0f}, {-0.9f, 0.4f, 1.0f}};
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_FLOAT_EQ(lines[i].m_x, expected[i][0]);
                EXPECT_FLOAT_EQ(lines[i].m_y, expected[i][1]);
                EXPECT_FLOAT_EQ(lines[i].m_size, expected[i][2]);
                for (float channel : lines[i].m_colour) EXPECT_EQ(channel, 1.0f);
            }
        }

        // A restart during refinement: the scan stays done, refinement and
        // the pass counter start over, the probes lose their light and a
        // new light map holds the cleared value.
        baker.m_passCounter = 196;
        // One value in each of the two coefficient arrays is made non-zero, so the zeros checked
        // after the restart can't simply be the initial state.
        baker.m_probes.m_probes.resize(2);
        for (Fwd::GameplayLightProbe& probe : baker.m_probes.m_probes) {
            probe.m_coefficients[0][0] = probe.m_storedCoefficients[4][2] = 1.0f;
        }
        // No light map exists yet, so the one found after the restart was made by it.
        EXPECT_EQ(baker.GetLightmapTexture(), nullptr);
        baker.RestartBake();
        // The loop's last case left 65 passes and iteration 7. The passes survive the restart
        // while the iteration returns to 0.
        EXPECT_EQ(baker.m_scanPassesDone, 65u);
        EXPECT_EQ(baker.m_refinementIteration, 0u);
        // The pass counter starts over at 1, not at 0.
        EXPECT_EQ(baker.m_passCounter, 1u);
        for (const Fwd::GameplayLightProbe& probe : baker.m_probes.m_probes) {
            EXPECT_EQ(probe.m_coefficients[0][0], 0.0f);
            EXPECT_EQ(probe.m_storedCoefficients[4][2], 0.0f);
        }
        // The cast gives access to the size and the underlying texture. It yields null for a
        // missing light map as well as for another texture type, and the assertion covers both.
        auto* lightmap = dynamic_cast<Tessarine::D3D11::Texture*>(baker.GetLightmapTexture());
        ASSERT_NE(lightmap, nullptr);
        EXPECT_EQ(lightmap->GetWidth(), 8u);
        EXPECT_EQ(lightmap->GetHeight(), 4u);
        const std::vector<uint8_t> texels = ReadTexture(m_device->GetDevice(), Context(), lightmap->GetTexture());
        // 8 x 4 texels of 4 bytes make 128 bytes; the loop below relies on whole groups of four.
        ASSERT_EQ(texels.size(), 8u * 4u * 4u);
        for (size_t i = 0; i < texels.size(); i += 4) {
            EXPECT_EQ(texels[i], 128) << i / 4;
            EXPECT_EQ(texels[i + 1], 128) << i / 4;
            EXPECT_EQ(texels[i + 2], 128) << i / 4;
            EXPECT_EQ(texels[i + 3], 26) << i / 4;
        }
        // The scan still counts as done, so the text stays with refinement and shows the reset
        // iteration. Using at() makes a missing second line fail the test instead of reading past
        // the end.
        EXPECT_EQ(queued().at(1).m_text, "Baking refinement iteration: 0");

        // Without visible objects there is no bake and no progress.
        root.RemoveChild(&visible);
        // The root is handed over again because the objects were last gathered while the level was
        // still below it.
        baker.TakeSceneRoot(&root);
        EXPECT_TRUE(queued().empty());
        root.ClearChildren();
    }
    m_handler->ReleaseObject(levelHandle);
    level->Release();
}

} // namespace
