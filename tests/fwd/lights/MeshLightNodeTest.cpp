// The mesh lights' records: which frames give one, its kind and its place
// (the linked object's), and the source input each node lists first.
#include "fwd/lights/MeshLightNodes.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
namespace SG = Tessarine::Scenegraph;

namespace {

// An object node as the source input sees it.
class SourceObject : public SG::Node {
public:
    uint32_t GetTypeId() const override { return SG::Node::kTypeId * Fwd::ObjectNodeInput::kObjectNode; }
};

// Holds one source object at y = 5 and one light under test, sharing a context. The source's
// envelope is evaluated before its world transform is set, since the transform is built from the
// evaluated position.
template <class Light> struct MeshLightFixture {
    MeshLightFixture()
    {
        m_context.m_renderManager = m_manager;
        m_source.GetTransformEnvelope(SG::Node::kPositionY)->SetDefault(5.0f);
        m_source.EvaluateEnvelopes(&m_context, 0.0f, false);
        m_source.SetWorldTransform(&m_context, nullptr);
    }
    ~MeshLightFixture() { m_manager->Release(); }

    // Records appended by one Render.
    int32_t Rendered()
    {
        // Evaluating here lets a brightness set through SetDefault reach the next Render. The list
        // is emptied just before rendering, so the count returned belongs to this call alone.
        m_light.EvaluateEnvelopes(&m_context, 0.0f, false);
        m_light.SetWorldTransform(&m_context, nullptr);
        m_context.m_lights.SetCount(0);
        m_light.Render(&m_context, nullptr);
        return m_context.m_lights.GetCount();
    }

    SG::BaseRenderManager* m_manager = new SG::BaseRenderManager();
    SG::RenderContext m_context;
    SourceObject m_source;
    Light m_light;
};

template <class Light> void CheckRecords(int32_t kind, const char* inputName)
{
    MeshLightFixture<Light> f;
    SG::NodeInputList inputs;
    ASSERT_GT(f.m_light.GetNodeInputs(inputs), 1);
    EXPECT_STREQ(inputs[0]->GetName(), inputName);

    // Without a linked source there is nothing to make lights from.
    f.m_light.m_brightness.SetDefault(1.0f);
    // Brightness is already 1 here, so the missing link is the only reason for an empty list.
    EXPECT_EQ(f.Rendered(), 0);

    f.m_light.GetSource().AddLink(&f.m_source);
    // Only a brightness of exactly zero suppresses the record: -1 still gives one. A disabled
    // light gives none even at full brightness.
    const struct {
        float brightness;
        bool enabled;
        int32_t records;
    } cases[] = {{1.0f, true, 1}, {0.0f, true, 0}, {-1.0f, true, 1}, {1.0f, false, 0}};
    for (const auto& c : cases) {
        f.m_light.m_brightness.SetDefault(c.brightness);
        f.m_light.m_enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(f.Rendered(), c.records) << c.brightness << " " << c.enabled;
    }
    f.m_light.m_brightness.SetDefault(1.0f);
    // The last case left the light disabled, so it is switched on again before its record is
    // inspected.
    f.m_light.m_enabled = 1;
    ASSERT_EQ(f.Rendered(), 1);
    const SG::LightRecord& r = f.m_context.m_lights[0];
    EXPECT_EQ(r.kind, kind);
    EXPECT_FLOAT_EQ(r.position.y, 5.0f);
    EXPECT_EQ(r.lightNode, &f.m_light);
    // The link is dropped while both nodes are still alive, ahead of the fixture's destruction.
    f.m_light.GetSource().ClearLinks();
}

TEST(MeshLightNode, AreaLightsFromPolygonsRecordTheirKindAtTheLinkedObject)
{
    CheckRecords<Fwd::MeshAreaLightNode>(Fwd::LightNode::kMeshAreaLight, "Object Node");
}

TEST(MeshLightNode, PointLightsFromVerticesRecordTheirKindAtTheLinkedObject)
{
    CheckRecords<Fwd::MeshPointLightNode>(Fwd::LightNode::kMultiSource, "Source Node");
}

} // namespace
