// The run-time morph controller below an object node: it hands the object
// the morphs of the shown layer whose weights are above 0.0001 in size,
// replaces what it handed the frame before (so two controllers add up and
// a changed weight does not pile up), and takes everything back when it is
// switched off.
#include "FwdTestSupport.h"

#include "fwd/MorphNode.h"
#include "fwd/ObjectAnimationBuffers.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "resource/Object.h"

#include <memory>
#include <utility>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::Morph;
using Tessarine::Fwd::MorphNode;
using Tessarine::Fwd::ObjectNode;

namespace {

class MorphNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Tessarine::Fwd::ObjectLoaderHandler();
        Tessarine::TessarineResource::Object* object = m_handler->CreateObject();
        auto* layer = m_handler->CreateObjectLayer(object);
        for (const char* name : {"A", "B"}) {
            auto morph = std::make_unique<Morph>();
            morph->m_name = name;
            m_morphs.push_back(morph.get());
            layer->m_morphs.push_back(std::move(morph));
        }
        object->AddLayer(layer);
        m_nodes = std::make_unique<Nodes>();
        m_nodes->object.SetObject(m_handler, m_handler->AddObject(object, "morphs"));
        for (MorphNode& m : m_nodes->controllers) {
            m.SetEndTime(100000);
            m_nodes->object.AddChild(&m);
            m.Initialise(&m_nodes->object);
        }
    }
    void TearDown() override
    {
        m_nodes.reset();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    void Frame() { m_nodes->object.Update(nullptr, m_context.get(), m_manager); }
    void Weigh(int controller, const char* morph, float weight)
    {
        Tessarine::Scenegraph::Envelope* e = m_nodes->controllers[controller].FindMorphEnvelope(morph);
        ASSERT_NE(e, nullptr);
        e->SetValue(weight);
    }
    const std::vector<std::pair<Morph*, float>>& Handed() const { return m_nodes->object.m_morphs; }

    struct Nodes {
        ObjectNode object;
        MorphNode controllers[2];
    };
    Tessarine::Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::vector<Morph*> m_morphs;
    std::unique_ptr<Nodes> m_nodes;
};

TEST_F(MorphNodeGpuTest, ControllersHandTheirWeightsAndReplaceThemEachFrame)
{
    ASSERT_EQ(m_nodes->controllers[0].GetNumTargets(), 2);
    Frame();
    EXPECT_TRUE(Handed().empty()) << "all weights 0";

    Weigh(0, "A", 0.5f);
    Weigh(1, "B", -0.25f);
    Frame();
    using Entries = std::vector<std::pair<Morph*, float>>;
    EXPECT_EQ(Handed(), (Entries{{m_morphs[0], 0.5f}, {m_morphs[1], -0.25f}}));

    Weigh(0, "A", 0.75f);
    Frame();
    EXPECT_EQ(Handed(), (Entries{{m_morphs[0], 0.75f}, {m_morphs[1], -0.25f}})) << "replaced, not added";

    Weigh(0, "A", 0.00005f); // active, but too small to draw
    EXPECT_TRUE(m_nodes->controllers[0].IsMorphActive());
    Frame();
    EXPECT_EQ(Handed(), (Entries{{m_morphs[1], -0.25f}}));

    m_nodes->controllers[1].m_enabled = 0;
    Frame();
    EXPECT_TRUE(Handed().empty());
}

} // namespace
