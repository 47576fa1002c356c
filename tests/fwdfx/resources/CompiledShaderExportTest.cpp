// The project export's compiled uber shader as a node type hands it over:
// its own shader's permutations written once into the export folder, the
// resource registered with the document and the export's list, nothing for
// a node without a shader or once the list holds one.
#include "ResourceTestSupport.h"
#include "support/TempFolder.h"

#include "core/system/Stream.h"
#include "fwd/render/Shader.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"
#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"
#include "fwdfx/geometry/FwdGraphGeometryNode.h"
#include "fwdfx/geometry/FwdLineGeometryNode.h"
#include "fwdfx/geometry/FwdLinesFromImageGeometryNode.h"
#include "fwdfx/resources/CompiledUbershaderResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

class CompiledShaderExportGpuTest : public ResourceGpuFixture {
protected:
    // The export's one resource: the file in the folder holds the expected
    // permutations, the resource is registered with the document (one more
    // than before) under the bare file name. Releases the list's reference.
    void ExpectOneExport(const std::vector<FXBase::Resource*>& exported, const TempFolder& folder,
                         Core::MemStream& expected, int32_t resourcesBefore)
    {
        ASSERT_EQ(exported.size(), 1u);
        EXPECT_EQ(folder.Read(FwdFX::kCompiledShaderExportName),
                  std::string(reinterpret_cast<const char*>(expected.GetData()), size_t(expected.GetSize())));
        auto* resource = dynamic_cast<FwdFX::FwdCompiledUbershaderResource*>(exported[0]);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetPath(), FwdFX::kCompiledShaderExportName);
        EXPECT_EQ(m_document->Resources().GetNumResources(), resourcesBefore + 1);
        EXPECT_EQ(m_document->Find(resource->GetId()), resource);
        resource->Release();
    }

    TempFolder m_folder;
};

TEST_F(CompiledShaderExportGpuTest, ANodesOwnShaderIsWrittenOnceAndRegistered)
{
    const std::string source = ReadTextFile(ResourceDataPath("shaders/uber-mask.fx"));
    Core::Ref<Fwd::Shader> own(new Fwd::Shader(source.data(), source.size()));
    ASSERT_NE(own->GetPermutation(Fwd::ShaderPermutationKey{}), nullptr);
    Core::MemStream expected;
    own->WriteCompiledPermutations(expected);

    const int32_t before = m_document->Resources().GetNumResources();
    std::vector<FXBase::Resource*> exported;
    FwdFX::ExportCompiledShaderResource(nullptr, exported, m_folder.Engine()); // no shader: nothing
    EXPECT_TRUE(exported.empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk(FwdFX::kCompiledShaderExportName)));
    FwdFX::ExportCompiledShaderResource(own.Get(), exported, m_folder.Engine());
    FwdFX::ExportCompiledShaderResource(own.Get(), exported, m_folder.Engine()); // found in the list
    ExpectOneExport(exported, m_folder, expected, before);
}

// A node type made and released around its export step.
template <class T> void CseExportThrough(std::vector<FXBase::Resource*>& resources, const std::string& folder)
{
    struct ReleaseNode {
        void operator()(FXBase::Node* node) const { node->Release(); }
    };
    std::unique_ptr<T, ReleaseNode> node(new T());
    node->ExportCompiledShader(resources, folder);
}

// The geometry types that draw through the renderer's uber shader hand it to
// the export: the first of a project writes the file and registers it, any
// later one (of any of these types) finds it in the list.
TEST_F(CompiledShaderExportGpuTest, GeometryTypesExportTheirUberShaderOncePerProject)
{
    Core::Ref<Fwd::Shader> builtIn(Fwd::Shader::AcquireDefaultUberShader());
    ASSERT_NE(builtIn.Get(), nullptr);
    // One compiled permutation, so that the file has something to carry.
    ASSERT_NE(builtIn->GetPermutation(Fwd::ShaderPermutationKey{}), nullptr);
    const struct {
        const char* type;
        void (*exportStep)(std::vector<FXBase::Resource*>&, const std::string&);
    } cases[] = {
        {"Lines", CseExportThrough<FwdFX::FwdLineGeometryNode>},
        {"Lines From Image", CseExportThrough<FwdFX::FwdLinesFromImageGeometryNode>},
        {"Graph Geometry", CseExportThrough<FwdFX::FwdGraphGeometryNode>},
        {"Facial Tracking Geometry", CseExportThrough<FwdFX::FwdFacialTrackingGeometryNode>},
        {"Block Grid Geometry", CseExportThrough<FwdFX::FwdBlockGridGeometryNode>},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].type);
        TempFolder folder;
        const int32_t before = m_document->Resources().GetNumResources();
        std::vector<FXBase::Resource*> exported;
        cases[i].exportStep(exported, folder.Engine());
        ASSERT_EQ(exported.size(), 1u);
        Core::MemStream expected;
        builtIn->WriteCompiledPermutations(expected);
        ASSERT_GT(expected.GetSize(), 0u);
        cases[(i + 1) % count].exportStep(exported, folder.Engine()); // the project has one already
        ExpectOneExport(exported, folder, expected, before);
    }
}

} // namespace
