// The driver's own reports about our programs: a compiler remark (Mesa
// warns of values carried round nested loops as "used uninitialized") is
// logged as information, neither warning nor error, so a document whose
// effects the driver compiles afresh plays with the same warnings and
// errors as one whose programs it finds in its shader cache.
#include "support/TestPaths.h"
#include "support/ScopedEnv.h"
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/GpuLog.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// A 3 x 3 box sum: the sum is carried round two nested loops.
std::string BoxSumSource()
{
    std::ifstream file(TessTest::TestDataDir() + "/platform_gpu/box-sum.hlsl", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string s_reports[3];

// Compiles enough distinct programs to pass the allowance of remarks (their
// own allowance runs out, quietly, and no warning is raised) and checks the
// reports; exits with 0 when they hold, else 1 with what failed on standard
// error.
[[noreturn]] void CompileRemarkedProgramsAndExit()
{
    const auto fail = [](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::_Exit(1);
    };
    Ref<Device> device;
    Ref<Context> context;
    uint32_t level = 0;
    if (CreateDevice(nullptr, device.Put(), &level, context.Put()) != S_OK) fail("no device");
    SetGpuLogHook([](int reportLevel, const char* message) {
        if (reportLevel >= 0 && reportLevel < 3) s_reports[reportLevel] += message + std::string("\n");
    });
    const std::string boxSum = BoxSumSource();
    if (boxSum.empty()) fail("no box-sum.hlsl");
    for (int k = 0; k < 80; ++k) {
        std::string source = boxSum;
        source.replace(source.find("Output[id.x] = sum;"), 19, "Output[id.x] = sum * " + std::to_string(k + 1) + ";");
        auto blob = HlslBlob(STAGE_COMPUTE, source);
        Ref<ComputeShader> shader;
        if (device->CreateComputeShader(blob.data(), blob.size(), shader.Put()) != S_OK) fail("no shader");
        context->CSSetShader(shader);
        context->Dispatch(1, 1, 1);
    }
    context->Flush();
    SetGpuLogHook(nullptr);
    if (s_reports[2].find("OpenGL:") != std::string::npos) fail("an error:\n" + s_reports[2]);
    if (s_reports[1].find("OpenGL:") != std::string::npos) fail("a warning:\n" + s_reports[1]);
    // The remarks themselves are kept, as information, up to their allowance.
    if (s_reports[0].find("used uninitialized") == std::string::npos) fail("no remark:\n" + s_reports[0]);
    if (s_reports[0].find("compiler remarks logged; further ones are left out") == std::string::npos)
        fail("no end of the allowance:\n" + s_reports[0]);
    context.Reset();
    device.Reset();
    std::_Exit(0);
}

// Every program compiled afresh: a program the driver finds in its cache
// draws no report. The driver reads MESA_SHADER_CACHE_DISABLE once, as the
// process makes its first device, so the test runs in a process of its own
// (a death test's fresh run of the program), whatever the process ran
// before and whatever the cache holds.
TEST(GpuDriverReportTest, ACompilerRemarkIsLoggedAsInformation)
{
    ScopedEnv noCache("MESA_SHADER_CACHE_DISABLE", "true");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CompileRemarkedProgramsAndExit(), testing::ExitedWithCode(0), "");
}

} // namespace
