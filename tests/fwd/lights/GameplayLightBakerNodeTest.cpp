// The light baker's run-time node: a baked object of three layers becomes
// three object nodes below the baker (one a layer) and goes again when
// cleared; the scene root's visible object nodes give the bounds, the
// bake volume and the scan grid, and a root without any leaves nothing to
// bake.
#include "FwdTestSupport.h"

#include "fwd/lights/GameplayLightBaker.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

using Handler = Tessarine::Fwd::ObjectLoaderHandler;

class GameplayLightBakerNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties);
    }
    void TearDown() override
    {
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
        Fwd::GameplayLightingNode baker;
        baker.SetBakedObject(m_handler, object);
        ASSERT_EQ(baker.GetBakedItems().size(), 3u);
        ASSERT_EQ(baker.GetNumChildren(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const Fwd::GameplayLightingNode::BakedObjectItem& item = baker.GetBakedItems()[i];
            EXPECT_EQ(baker.GetChild(i), item.m_node.get());
            EXPECT_TRUE(item.m_node->HasParent(&baker));
            EXPECT_EQ(item.m_source, nullptr);
            EXPECT_EQ(item.m_node->GetCurrentLayer(), object->m_layers[i].get()) << i;
        }
        // Initialising keeps the nodes when the layer count matches.
        const Fwd::ObjectNode* first = baker.GetBakedItems()[0].m_node.get();
        baker.Initialise(nullptr);
        EXPECT_EQ(baker.GetBakedItems()[0].m_node.get(), first);
        EXPECT_EQ(baker.GetBakedObject(), object);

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
        visible.m_world.SetTranslation(1, 0, 0);
        hidden.SetObject(m_handler, m_handler->AcquireObject(far));
        hidden.m_visible.SetValue(0.0f);
        root.AddChild(&group);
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
        EXPECT_FLOAT_EQ(baker.GetBakeVolumeMax()[1], 5.2f);
        EXPECT_FLOAT_EQ(baker.GetBakeVolumeMin()[2], -4.2f);
        EXPECT_EQ(baker.m_scanColumns, 16u);
        EXPECT_EQ(baker.m_scanRows, 4u);
        EXPECT_TRUE(baker.IsBaking());
        baker.m_bakeActive = false;
        EXPECT_FALSE(baker.IsBaking());

        // A root without visible objects leaves the bounds inverted.
        Tessarine::Scenegraph::BaseNode empty;
        baker.TakeSceneRoot(&empty);
        baker.m_bakeActive = true;
        EXPECT_TRUE(baker.GetBakeObjects().empty());
        EXPECT_GT(baker.GetBoundsMin()[0], baker.GetBoundsMax()[0]);
        EXPECT_FALSE(baker.IsBaking());
        EXPECT_EQ(baker.GetLightmapTexture(), nullptr);
        root.ClearChildren();
        group.ClearChildren();
    }
    m_handler->ReleaseObject(levelHandle);
    m_handler->ReleaseObject(farHandle);
    level->Release();
    far->Release();
}

} // namespace
