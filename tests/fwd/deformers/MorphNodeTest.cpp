// The run-time morph controller below an object node: its targets follow
// the layer the object shows, and ApplyMorph adds each target's offsets
// times its weight to a vertex buffer on the GPU (weights of 0.0001 or
// less leave a target out; two controllers add up), with the node's own
// morph effect when it has one, else with the object's deform effect; an
// image plane as the first weight controller weighs it by its texture's
// blue and the point's height.
#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/deformers/MorphNode.h"
#include "fwd/objectbase/ObjectAnimationBuffers.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/Object.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::Morph;
using Tessarine::Fwd::MorphNode;
using Tessarine::Fwd::ObjectNode;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using F4 = std::array<float, 4>;

// Two points; morph "A" moves them along x, "B" along y.
const float kRest[8] = {0, 0, 0, 1, 1, 1, 1, 1};
const std::vector<float> kOffsetsA = {1, 0, 0, 2, 0, 0};
const std::vector<float> kOffsetsB = {0, 1, 0, 0, 3, 0};

class MorphNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Tessarine::Fwd::ObjectLoaderHandler();
        Tessarine::TessarineResource::Object* object = m_handler->CreateObject();
        auto* layer = m_handler->CreateObjectLayer(object);
        for (const auto& [name, offsets] : {std::pair{"A", kOffsetsA}, std::pair{"B", kOffsetsB}}) {
            auto morph = std::make_unique<Morph>();
            morph->m_name = name;
            morph->m_numPoints = 2;
            morph->m_offsets = offsets;
            morph->Upload();
            layer->m_morphs.push_back(std::move(morph));
        }
        object->AddLayer(layer);
        m_nodes = std::make_unique<Nodes>();
        m_nodes->object.SetObject(m_handler, m_handler->AddObject(object, "morphs"));
        object->Release(); // the handler's entry holds it now
        for (MorphNode& m : m_nodes->controllers) {
            m.SetEndTime(100000);
            m_nodes->object.AddChild(&m);
            m.Initialise(&m_nodes->object);
        }
        m_effect = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
        ASSERT_NE(m_effect, nullptr);
    }
    void TearDown() override
    {
        if (m_effect) Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
        m_nodes.reset();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    void Weigh(int controller, const char* morph, float weight)
    {
        Tessarine::Scenegraph::Envelope* e = m_nodes->controllers[controller].FindMorphEnvelope(morph);
        ASSERT_NE(e, nullptr);
        e->SetValue(weight);
    }
    // The rest points after every controller's ApplyMorph.
    std::vector<F4> Morphed()
    {
        Ref<D3D11::StructuredBuffer> vertices(OC::Make(2, 16, kRest, true));
        EXPECT_NE(vertices.Get(), nullptr);
        for (MorphNode& m : m_nodes->controllers) m.ApplyMorph(m_context.get(), vertices, m_effect);
        std::vector<F4> out(2);
        if (const void* data = vertices->LockDebugBuffer()) std::memcpy(out.data(), data, sizeof(F4) * 2);
        if (vertices->GetDebugBuffer()) vertices->GetDebugBuffer()->Unlock();
        return out;
    }
    static void ExpectPoints(const std::vector<F4>& got, const std::vector<F4>& expected, const char* what)
    {
        for (size_t i = 0; i < expected.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], expected[i][k], 1e-5f) << what << " point " << i;
    }

    struct Nodes {
        ObjectNode object;
        MorphNode controllers[2];
    };
    Tessarine::Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::unique_ptr<Nodes> m_nodes;
    Tessarine::Fwd::BaseShader* m_effect = nullptr;
};

TEST_F(MorphNodeGpuTest, WeightedOffsetsOfEveryControllerAddUp)
{
    ASSERT_EQ(m_nodes->controllers[0].GetNumTargets(), 2);
    EXPECT_FALSE(m_nodes->controllers[0].IsMorphActive()) << "all weights 0";
    ExpectPoints(Morphed(), {{0, 0, 0, 1}, {1, 1, 1, 1}}, "at rest");

    Weigh(0, "A", 0.5f);
    Weigh(1, "B", -0.25f);
    ExpectPoints(Morphed(), {{0.5f, -0.25f, 0, 1}, {2, 0.25f, 1, 1}}, "two controllers");

    // Active, but too small to draw.
    Weigh(0, "A", 0.00005f);
    EXPECT_TRUE(m_nodes->controllers[0].IsMorphActive());
    ExpectPoints(Morphed(), {{0, -0.25f, 0, 1}, {1, 0.25f, 1, 1}}, "below the pass threshold");
}

TEST_F(MorphNodeGpuTest, TheNodesOwnEffectReplacesTheObjects)
{
    Ref<Tessarine::Fwd::BaseShader> mirrored = LoadTestEffect("fwd/morph-mirrored.fx");
    m_nodes->controllers[0].SetMorphEffect(mirrored);
    Weigh(0, "A", 1.0f);
    Weigh(1, "A", 1.0f);
    // Controller 0 subtracts with its own effect, controller 1 adds with the
    // object's: nothing moves.
    ExpectPoints(Morphed(), {{0, 0, 0, 1}, {1, 1, 1, 1}}, "mirrored and plain");
    Weigh(1, "A", 0.0f);
    ExpectPoints(Morphed(), {{-1, 0, 0, 1}, {-1, 1, 1, 1}}, "mirrored only");
    m_nodes->controllers[0].SetMorphEffect(nullptr);
    ExpectPoints(Morphed(), {{1, 0, 0, 1}, {3, 1, 1, 1}}, "back to the object's effect");
}

TEST_F(MorphNodeGpuTest, OnlyRenderTargetsAndImagePlanesControlTheWeight)
{
    MorphNode& node = m_nodes->controllers[0];
    Tessarine::Scenegraph::NodeInputList inputs;
    const int32_t count = node.GetNodeInputs(inputs);
    ASSERT_GE(count, 4);
    EXPECT_STREQ(inputs[0]->GetName(), "Weight Controllers");
    EXPECT_TRUE(node.m_weightControllers.AcceptsType(Tessarine::Fwd::ImagePlaneNode::kTypeId));
    EXPECT_FALSE(node.m_weightControllers.AcceptsType(ObjectNode::kTypeId));
    Tessarine::Core::Matrix44 transform;
    EXPECT_EQ(node.GetWeightTexture(transform), nullptr) << "no controller";
}

TEST_F(MorphNodeGpuTest, AnImagePlanesTextureWeighsTheMorph)
{
    // A uniform texture of full blue: points at y 0 keep still, points from
    // y 0.1 up take the whole weight.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(2, 2, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 8,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    Tessarine::Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(texture);
    MorphNode& node = m_nodes->controllers[0];
    node.m_weightControllers.AddLink(&plane);
    Tessarine::Core::Matrix44 transform;
    EXPECT_EQ(node.GetWeightTexture(transform), texture.Get());
    Weigh(0, "A", 1.0f);
    ExpectPoints(Morphed(), {{0, 0, 0, 1}, {3, 1, 1, 1}}, "weighed by the texture");
    node.m_weightControllers.ClearLinks();
    ExpectPoints(Morphed(), {{1, 0, 0, 1}, {3, 1, 1, 1}}, "without a controller");
}

} // namespace
