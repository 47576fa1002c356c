// The mesh generator, height-map generator and procedural shading node
// types keep their compiled generated shader in the document: the first
// update after the root compiled stores it in "Baked Shader"; a node of
// the same type whose "Baked Shader" names that block renders the same
// tree without compiling, and a damaged block is refused and compiled.
#include "fwd/meshing/BakedShaderBlock.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwdfx/ResourceTestSupport.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/meshing/FwdMeshingHeightmapGeneratorNode.h"
#include "fwdfx/meshing/FwdMeshingMeshGeneratorNode.h"
#include "fwdfx/meshing/FwdMeshingProceduralShadingNode.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/property/PropertyResource.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Runs on the GPU fixture because the shaders are really compiled. Both the storing node and the
// loading node live in one test, with the document of the fixture behind them.
class MeshingRootsBakedShaderGpuTest : public TessTest::ResourceGpuFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the lines after it already use m_document.
        ResourceGpuFixture::SetUp();
        m_document->Get().SetFileName(m_folder.Engine("show.xml"));
        // The factory is filled with the base plugin's types before the manager receives it. The
        // fixture keeps no pointer to it and does not delete it.
        auto* base = new FXBase::Factory();
        FXBase::RegisterBasePlugin(base);
        m_document->Get().GetFactoryManager()->AddFactory(base);
    }

    // Stores a root type's shader, then plays a second node of the type
    // from the stored block (or from a damaged copy): the second node's
    // compile count.
    template <class Type> void Check(const char* className)
    {
        SCOPED_TRACE(className);
        // Builds one root with a single union sphere. Both roots get the same settings, so their
        // trees match and a stored block of the first can serve the second. The root takes the
        // address of the caller's sphere.
        auto make = [&](Fwd::MeshingPrimitiveNode& sphere) {
            std::unique_ptr<Type, void (*)(FXBase::Node*)> node(dynamic_cast<Type*>(CreateBuiltNode(className)),
                                                                [](FXBase::Node* n) {
                                                                    if (n) n->Release();
                                                                });
            sphere.SetEndTime(100000);
            sphere.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
            sphere.m_csgMode = Fwd::kCsgUnion;
            if (node) node->GetMeshingNode().AddChild(&sphere);
            return node;
        };
        // Declared before the root that refers to it: locals are destroyed in reverse order, so
        // even after a failed ASSERT the root goes first and the sphere is still there.
        Fwd::MeshingPrimitiveNode sphereA;
        auto a = make(sphereA);
        ASSERT_NE(a, nullptr);
        Fwd::ProceduralShaderGenerator& generatorA = a->GetMeshingNode().GetGenerator();
        // The shader has to exist before Update(), which stores what the generator compiled.
        ASSERT_NE(a->GetMeshingNode().PrepareGeneratedShader(false, true), nullptr);
        a->GetBakedShader().Update(generatorA);
        auto* resource = dynamic_cast<FXBase::NodeGeneratedResource*>(a->GetBakedShader().GetResource());
        ASSERT_NE(resource, nullptr);
        // A copy of the bytes, from which the damaged version is cut as well; the cases below no
        // longer depend on the resource.
        const std::vector<uint8_t> block(resource->GetData(), resource->GetData() + resource->GetSize());
        // Drops the last five bytes, so the start of the block is intact and only its length gives
        // the damage away.
        const std::vector<uint8_t> truncated(block.begin(), block.end() - 5);
        const struct {
            const char* what;
            const std::vector<uint8_t>& bytes;
            // Compiles expected of the second node: 0 when the block is accepted, 1 when it is
            // refused and the shader is built from the tree.
            uint32_t compiles;
        } cases[] = {{"as stored", block, 0}, {"truncated", truncated, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // A separate heap copy per case. It is passed to the resource and is not deleted here.
            auto* data = new uint8_t[c.bytes.size()];
            std::memcpy(data, c.bytes.data(), c.bytes.size());
            const int32_t id = FXBase::CreateNodeGeneratedResource("Stored", "block", "", data,
                                                                   uint32_t(c.bytes.size()), "");
            ASSERT_NE(id, 0);
            Fwd::MeshingPrimitiveNode sphereB;
            auto b = make(sphereB);
            ASSERT_NE(b, nullptr);
            TessTest::LogCapture log;
            auto* property = dynamic_cast<FXBase::PropertyResource*>(b->FindProperty("Internal", "Baked Shader"));
            ASSERT_NE(property, nullptr);
            // The id is set and announced before the shader is prepared. In the other order the
            // generator would have no block to use yet and would compile, and the count of 0 could
            // not be reached.
            property->SetValue(id);
            b->OnPropertyChanged(property);
            // A shader must come out in both cases; only the compile count tells whether it was
            // loaded or built.
            EXPECT_NE(b->GetMeshingNode().PrepareGeneratedShader(false, true), nullptr);
            EXPECT_EQ(b->GetMeshingNode().GetGenerator().GetCompileCount(), c.compiles);
            // The sphere is a local of this loop pass, so it is taken out of the tree before the
            // pass ends.
            b->GetMeshingNode().RemoveChild(&sphereB);
        }
        a->GetMeshingNode().RemoveChild(&sphereA);
    }

    TessTest::TempFolder m_folder;
};

// A failed ASSERT inside Check() returns from Check() alone, so the remaining types are still
// tried.
TEST_F(MeshingRootsBakedShaderGpuTest, EachRootTypeStoresAndReloadsItsShader)
{
    Check<FwdMeshingMeshGeneratorNode>("FwdMeshingMeshGeneratorNode");
    Check<FwdMeshingHeightmapGeneratorNode>("FwdMeshingHeightmapGeneratorNode");
    Check<FwdMeshingProceduralShadingNode>("FwdMeshingProceduralShadingNode");
}

} // namespace
