// The driver's own reports about our programs: a compiler remark (Mesa
// warns of values carried round nested loops as "used uninitialized") is
// logged as information, neither warning nor error, so a document whose
// effects the driver compiles afresh plays with the same warnings and
// errors as one whose programs it finds in its shader cache.
#include "support/TestPaths.h"
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/GpuLog.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

class GpuDriverReportTest : public GpuFixture {
protected:
    void SetUp() override
    {
        // Compile every program afresh: a cached one draws no report.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        GpuFixture::SetUp();
    }
};

// A 3 x 3 box sum: the sum is carried round two nested loops.
std::string BoxSumSource()
{
    std::ifstream file(TessTest::TestDataDir() + "/platform_gpu/box-sum.hlsl", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(GpuDriverReportTest, ACompilerRemarkIsLoggedAsInformation)
{
    static std::string s_reports[3];
    for (auto& r : s_reports) r.clear();
    GpuLogHook previous = SetGpuLogHook([](int level, const char* message) {
        if (level >= 0 && level < 3) s_reports[level] += message + std::string("\n");
    });
    // Enough distinct programs to pass the allowance of remarks: their own
    // allowance runs out, quietly, and no warning is raised.
    const std::string boxSum = BoxSumSource();
    ASSERT_FALSE(boxSum.empty());
    for (int k = 0; k < 80; ++k) {
        std::string source = boxSum;
        source.replace(source.find("Output[id.x] = sum;"), 19, "Output[id.x] = sum * " + std::to_string(k + 1) + ";");
        auto blob = HlslBlob(STAGE_COMPUTE, source);
        Ref<ComputeShader> shader;
        ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), shader.Put()), S_OK);
        m_context->CSSetShader(shader);
        m_context->Dispatch(1, 1, 1);
    }
    m_context->Flush();
    SetGpuLogHook(previous);
    EXPECT_EQ(s_reports[2].find("OpenGL:"), std::string::npos) << s_reports[2];
    EXPECT_EQ(s_reports[1].find("OpenGL:"), std::string::npos) << s_reports[1];
    // The remarks themselves are kept, as information, up to their allowance.
    EXPECT_NE(s_reports[0].find("used uninitialized"), std::string::npos) << s_reports[0];
    EXPECT_NE(s_reports[0].find("compiler remarks logged; further ones are left out"), std::string::npos);
}

} // namespace
