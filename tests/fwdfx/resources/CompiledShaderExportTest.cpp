// The project export's compiled uber shader as a node type hands it over:
// its own shader's permutations written once into the export folder, the
// resource registered with the document and the export's list, nothing for
// a node without a shader or once the list holds one.
#include "ResourceTestSupport.h"
#include "support/TempFolder.h"

#include "core/system/Stream.h"
#include "fwd/render/Shader.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/CompiledUbershaderResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

class CompiledShaderExportGpuTest : public ResourceGpuFixture {
protected:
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
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(m_folder.Read(FwdFX::kCompiledShaderExportName),
              std::string(reinterpret_cast<const char*>(expected.GetData()), size_t(expected.GetSize())));
    auto* resource = dynamic_cast<FwdFX::FwdCompiledUbershaderResource*>(exported[0]);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetPath(), FwdFX::kCompiledShaderExportName);
    EXPECT_EQ(m_document->Resources().GetNumResources(), before + 1);
    EXPECT_EQ(m_document->Find(resource->GetId()), resource);
    resource->Release();
}

} // namespace
