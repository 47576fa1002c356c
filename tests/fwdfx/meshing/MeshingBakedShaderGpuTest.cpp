// A root node type that keeps its compiled generated shader in the
// document ("Procedural Volume"): the first update after the root compiled
// stores the text and effect in a node-generated resource (held in memory,
// no file beside the document) and names it in "Baked Shader"; a node whose "Baked Shader" names such a block installs
// it and renders the same tree without compiling, whatever the letter case
// of the stored text. A damaged block, or one holding Direct3D bytecode, is
// refused with a record and the tree is compiled as usual.
#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/render/BaseShader.h"
#include "fwdfx/ResourceTestSupport.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/meshing/FwdMeshingVolumeNode.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/property/PropertyResource.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::LogCapture;
using TessTest::TempFolder;

namespace {

struct BakedVolumeRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using HeldBakedVolume = std::unique_ptr<FwdMeshingVolumeNode, BakedVolumeRelease>;

class MeshingBakedShaderGpuTest : public TessTest::ResourceGpuFixture {
protected:
    void SetUp() override
    {
        ResourceGpuFixture::SetUp();
        m_document->Get().SetFileName(m_folder.Engine("show.xml"));
        // The node-generated resource importer is the base plug-in's.
        auto* base = new FXBase::Factory();
        FXBase::RegisterBasePlugin(base);
        m_document->Get().GetFactoryManager()->AddFactory(base);
    }

    // A volume type over a sphere.
    HeldBakedVolume MakeVolume(Fwd::MeshingPrimitiveNode& sphere)
    {
        HeldBakedVolume node(dynamic_cast<FwdMeshingVolumeNode*>(CreateBuiltNode("FwdMeshingVolumeNode")));
        if (!node) return node;
        sphere.SetEndTime(100000);
        sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere.m_csgMode = Fwd::kCsgUnion;
        node->GetMeshingNode().AddChild(&sphere);
        return node;
    }
    static FXBase::PropertyResource* BakedProperty(FwdMeshingVolumeNode& node)
    {
        return dynamic_cast<FXBase::PropertyResource*>(node.FindProperty("Internal", "Baked Shader"));
    }
    // A new resource of the document holding the bytes; its id.
    static int32_t Store(const std::vector<uint8_t>& block)
    {
        auto* data = new uint8_t[block.size()];
        std::memcpy(data, block.data(), block.size());
        const int32_t id = FXBase::CreateNodeGeneratedResource("Stored", "block", "", data, uint32_t(block.size()), "");
        if (id == 0) delete[] data;
        return id;
    }

    TempFolder m_folder;
};

TEST_F(MeshingBakedShaderGpuTest, TheCompiledShaderIsStoredAndReloadedWithoutCompiling)
{
    Fwd::MeshingPrimitiveNode sphereA;
    HeldBakedVolume a = MakeVolume(sphereA);
    ASSERT_NE(a, nullptr);
    Fwd::ProceduralShaderGenerator& generatorA = a->GetMeshingNode().GetGenerator();
    ASSERT_NE(a->GetMeshingNode().PrepareGeneratedShader(false, true), nullptr);
    ASSERT_EQ(generatorA.GetCompileCount(), 1u);

    // The first update stores the shader; a second one finds it stored.
    a->GetBakedShader().Update(generatorA);
    FXBase::PropertyResource* property = BakedProperty(*a);
    ASSERT_NE(property, nullptr);
    auto* resource = dynamic_cast<FXBase::NodeGeneratedResource*>(a->GetBakedShader().GetResource());
    ASSERT_NE(resource, nullptr);
    EXPECT_NE(property->GetValue(), 0);
    const Fwd::BaseShader* shader = generatorA.GetShader();
    const std::vector<uint8_t> block = Fwd::BakedShaderBlock::Write(
            generatorA.GetShaderText(), shader->GetCompiledEffect(), uint32_t(shader->GetCompiledEffectSize()));
    ASSERT_EQ(resource->GetSize(), block.size());
    EXPECT_EQ(std::memcmp(resource->GetData(), block.data(), block.size()), 0);
    const uint8_t* stored = resource->GetData();
    a->GetBakedShader().Update(generatorA);
    EXPECT_EQ(resource->GetData(), stored);
    // Held by the document, never written beside it.
    EXPECT_FALSE(m_folder.Exists(resource->GetFileName())) << resource->GetFileName();

    // Reloaded into a node over the same tree.
    std::vector<uint8_t> upper = block;
    std::transform(upper.begin() + 8, upper.begin() + 8 + generatorA.GetShaderText().size(), upper.begin() + 8,
                   [](uint8_t c) { return uint8_t(std::toupper(c)); });
    std::vector<uint8_t> direct3D = block;
    std::memcpy(direct3D.data() + 8 + generatorA.GetShaderText().size() + 1, "DXBC", 4);
    const std::vector<uint8_t> truncated(block.begin(), block.end() - 5);
    const struct {
        const char* what;
        const std::vector<uint8_t>& block;
        uint32_t compiles;
        const char* record; // "" for none
    } cases[] = {
            {"as stored", block, 0, ""},
            {"text in upper case", upper, 0, ""},
            {"Direct3D effect bytes", direct3D, 1, "Direct3D"},
            {"truncated", truncated, 1, "exceed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = Store(c.block);
        ASSERT_NE(id, 0);
        Fwd::MeshingPrimitiveNode sphereB;
        HeldBakedVolume b = MakeVolume(sphereB);
        ASSERT_NE(b, nullptr);
        LogCapture log;
        FXBase::PropertyResource* bProperty = BakedProperty(*b);
        bProperty->SetValue(id);
        b->OnPropertyChanged(bProperty);
        Fwd::BaseShader* drawn = b->GetMeshingNode().PrepareGeneratedShader(false, true);
        ASSERT_NE(drawn, nullptr);
        EXPECT_NE(drawn->GetTechnique("RenderToScreen"), nullptr);
        EXPECT_EQ(b->GetMeshingNode().GetGenerator().GetCompileCount(), c.compiles);
        if (*c.record) {
            EXPECT_TRUE(log.Contains(c.record)) << log.Output();
        } else {
            EXPECT_FALSE(log.Contains("baked shader")) << log.Output();
        }
        b->GetMeshingNode().RemoveChild(&sphereB);
    }
    a->GetMeshingNode().RemoveChild(&sphereA);
}

} // namespace
