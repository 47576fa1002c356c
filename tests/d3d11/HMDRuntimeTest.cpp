// The headset runtime loader and its mathematics: projections of a field of
// view in every mode, eye poses, the engine's pose matrices, the search for
// the runtime library and its refusal, the signer-chain check, and the
// forwarding functions without a runtime.
#include "TextureTestSupport.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/OculusRift.h"
#include "d3d11/OpenVR.h"
#include "d3d11/ovr/OVRRuntime.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace TessTest;
using namespace Tessarine::D3D11;
using Tessarine::Core::Matrix44;

namespace {

void ExpectMatrix(const float m[4][4], const std::vector<float>& expected)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i / 4][i % 4], expected[i], 1e-5f) << "element " << i;
}

TEST(HMDRuntimeTest, ProjectionOfASymmetricFieldOfView)
{
    float m[4][4];
    ProjectionFromFov(OVRFov{1, 1, 1, 1}, 0.1f, 100.0f, 1, m);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.9f, -10.0f / 99.9f, 0, 0, 1, 0});
}

TEST(HMDRuntimeTest, ProjectionModesMapNearAndFarWhereTheyBelong)
{
    // An off-centre field of view; points straight ahead at the near and the
    // far plane, in the handedness of the mode (left-handed looks down +z).
    const OVRFov fov{1.2f, 0.8f, 1.1f, 0.9f};
    const float n = 0.5f, f = 50.0f;
    struct Case {
        uint32_t flags;
        float nearDepth, farDepth;
    };
    const Case cases[] = {
        {1, 0, 1}, {0, 0, 1}, {1 | 2, 1, 0}, {2, 1, 0}, {1 | 8, -1, 1}, {8, -1, 1}, {1 | 2 | 8, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        float m[4][4];
        ProjectionFromFov(fov, n, f, c.flags, m);
        const float forward = (c.flags & 1) ? 1.0f : -1.0f;
        auto depth = [&](float distance) {
            const float z = forward * distance;
            return (m[2][2] * z + m[2][3]) / (m[3][2] * z + m[3][3]);
        };
        EXPECT_NEAR(depth(n), c.nearDepth, 1e-4f);
        EXPECT_NEAR(depth(f), c.farDepth, 1e-3f);
        // The field of view's edges land on the clip edges.
        const float z = forward * 2.0f, w = m[3][2] * z;
        EXPECT_NEAR((m[0][0] * (-1.1f * 2.0f) * forward * forward + m[0][2] * z) / w, -1.0f, 1e-5f);
        EXPECT_NEAR((m[1][1] * (1.2f * 2.0f) + m[1][2] * z) / w, 1.0f, 1e-5f);
    }
    // Reversed depth with the far plane at infinity: near at 1, infinity at 0.
    float m[4][4];
    ProjectionFromFov(fov, n, f, 1 | 2 | 4, m);
    EXPECT_EQ(m[2][2], 0.0f);
    EXPECT_EQ(m[2][3], n);
    ProjectionFromFov(fov, n, f, 1 | 2 | 4 | 8, m);
    EXPECT_EQ(m[2][2], -1.0f);
    EXPECT_EQ(m[2][3], 2.0f * n);
}

TEST(HMDRuntimeTest, EyePosesFollowTheHeadsOrientation)
{
    // Head turned 90 degrees about y, eyes 3 cm left and right.
    const float s = std::sqrt(0.5f);
    OVRPose head;
    head.orientation = OVRQuat{0, s, 0, s};
    head.position = OVRVector3{1, 2, 3};
    OVRPose offsets[2];
    offsets[0].position = OVRVector3{-0.03f, 0, 0};
    offsets[1].position = OVRVector3{0.03f, 0, 0};
    offsets[1].orientation = OVRQuat{s, 0, 0, s};
    OVRPose eyes[2];
    ComputeEyePoses(head, offsets, eyes);
    // +x turned about y by 90 degrees points to -z.
    EXPECT_NEAR(eyes[0].position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(eyes[0].position.z, 3.03f, 1e-6f);
    EXPECT_NEAR(eyes[1].position.z, 2.97f, 1e-6f);
    EXPECT_NEAR(eyes[0].orientation.y, s, 1e-6f);
    // Hamilton product, head first: (0, s, 0, s) (s, 0, 0, s) = (0.5, 0.5, -0.5, 0.5).
    EXPECT_NEAR(eyes[1].orientation.x, 0.5f, 1e-6f);
    EXPECT_NEAR(eyes[1].orientation.y, 0.5f, 1e-6f);
    EXPECT_NEAR(eyes[1].orientation.z, -0.5f, 1e-6f);
    EXPECT_NEAR(eyes[1].orientation.w, 0.5f, 1e-6f);
}

TEST(HMDRuntimeTest, PoseMatricesMirrorTheRuntimesFrame)
{
    // Identity orientation: identity rotation; z of the position negated.
    OVRPose pose;
    pose.position = OVRVector3{1, 2, 3};
    Matrix44 m = OculusRift::PoseToMatrix(pose);
    ExpectMatrix(m.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -3, 1});

    // A head turned left (about the runtime's +y, counter-clockwise seen
    // from above) looks towards the runtime's -x; in the engine, whose view
    // looks down +z, the forward row points to -x as well.
    const float s = std::sqrt(0.5f);
    pose.orientation = OVRQuat{0, s, 0, s};
    pose.position = OVRVector3{};
    m = OculusRift::PoseToMatrix(pose);
    EXPECT_NEAR(m.m[2][0], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 0.0f, 1e-6f);
    // Looking up (about +x): forward tilts to +y in both frames.
    pose.orientation = OVRQuat{std::sin(0.2f), 0, 0, std::cos(0.2f)};
    m = OculusRift::PoseToMatrix(pose);
    EXPECT_NEAR(m.m[2][1], std::sin(0.4f), 1e-5f);
    EXPECT_NEAR(m.m[2][2], std::cos(0.4f), 1e-5f);
}

TEST(HMDRuntimeTest, OpenVRShapeWithoutARuntime)
{
    OpenVR* output = new OpenVR();
    EXPECT_EQ(output->GetDeviceName(), "OpenVR");
    EXPECT_EQ(output->GetEyeWidth(), 1280u);
    EXPECT_FALSE(output->Initialise());
    EXPECT_FALSE(output->Connect());
    EXPECT_FALSE(output->Update());
    EXPECT_FALSE(output->SubmitFrame(nullptr));
    const Matrix44 a = output->GetProjection(0, 0.1f, 10.0f), b = output->GetProjection(1, 5.0f, 500.0f);
    ExpectMatrix(a.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
    ExpectMatrix(b.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
    ExpectMatrix(output->GetEyeMatrix(0).m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    output->Release();
}

TEST(HMDRuntimeTest, SignerChainMustBeTheVendorsExactly)
{
    OVRCertificate chain[3] = {
        {u"Oculus VR, LLC", u"DigiCert SHA2 Assured ID Code Signing CA"},
        {u"DigiCert SHA2 Assured ID Code Signing CA", u"DigiCert Assured ID Root CA"},
        {u"DigiCert Assured ID Root CA", u"DigiCert Assured ID Root CA", true, true},
    };
    OVRSigner signer{chain, 3};
    EXPECT_EQ(CheckSignerChain(0, &signer), 0);
    EXPECT_EQ(CheckSignerChain(1, &signer), -1);
    EXPECT_EQ(CheckSignerChain(0, nullptr), -1);
    OVRSigner shorter{chain, 2};
    EXPECT_EQ(CheckSignerChain(0, &shorter), -1);

    struct Case {
        int index;
        OVRCertificate replacement;
        int32_t result;
    };
    const Case cases[] = {
        {0, {u"oculus vr, llc", u"DigiCert SHA2 Assured ID Code Signing CA"}, -3}, // case matters
        {0, {u"Oculus VR, LLC", u"Some Other CA"}, -3},
        {0, {u"Evil Corp", u"DigiCert SHA2 Assured ID Code Signing CA"}, -3},
        {0, {u"Oculus VR, LLC", u"DigiCert SHA2 Assured ID Code Signing CA", false, false, true}, -2},
        {2, {u"DigiCert Assured ID Root CA", u"DigiCert Assured ID Root CA", true, false}, -2},
        {1, {nullptr, nullptr}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        OVRCertificate copy[3] = {chain[0], chain[1], chain[2]};
        copy[c.index] = c.replacement;
        OVRSigner changed{copy, 3};
        EXPECT_EQ(CheckSignerChain(0, &changed), c.result);
    }
}

TEST(HMDRuntimeTest, SearchFindsTheRuntimeFolderWithOrWithoutSeparator)
{
    TempFolder folder;
    folder.Write("LibOVRRT32_1.dll", "not a library");
    const std::string base = folder.Disk("");
    const std::string bare = base.back() == '/' ? base.substr(0, base.size() - 1) : base;
    for (const std::string& value : {bare, bare + "/"}) {
        SCOPED_TRACE(value);
        ScopedEnv env("LIBOVR_DLL_DIR", value.c_str());
        const RuntimeCandidates candidates = FindRuntimeCandidates(1);
        ASSERT_GE(candidates.count, 1u);
        EXPECT_EQ(std::string(candidates.paths[0]), bare + "/LibOVRRT32_1.dll");
    }
    // Out-of-range values are ignored.
    const std::string tooLong(259, 'a');
    for (const char* value : {"", tooLong.c_str()}) {
        ScopedEnv env("LIBOVR_DLL_DIR", value);
        const RuntimeCandidates candidates = FindRuntimeCandidates(1);
        for (uint32_t i = 0; i < candidates.count; ++i)
            EXPECT_EQ(std::string(candidates.paths[i]).find(base), std::string::npos);
    }
}

bool Mapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(path) != std::string::npos) return true;
    return false;
}

TEST(HMDRuntimeTest, AnUnverifiedRuntimeIsNeverLoaded)
{
    // A real shared library under the runtime's name: it is refused, and no
    // byte of it is mapped into the process.
    TempFolder folder;
    const std::string library = ShellOutput("ldconfig -p | grep -m1 'libz.so.1 ' | sed 's/.*=> //'");
    ASSERT_FALSE(library.empty());
    ASSERT_EQ(ShellStatus("cp " + ShellQuote(library.substr(0, library.find('\n'))) + " " +
                          ShellQuote(folder.Disk("LibOVRRT32_1.dll"))),
              0);
    ScopedEnv env("LIBOVR_DLL_DIR", folder.Disk("").c_str());
    EXPECT_EQ(ovr_Initialize(nullptr), kOVRErrorLibSignCheck);
    EXPECT_FALSE(IsRuntimeLoaded());
    EXPECT_FALSE(Mapped(folder.Disk("LibOVRRT32_1.dll")));
    EXPECT_EQ(LoadRuntimeLibrary(1), kOVRErrorLibSignCheck);

    // A named folder is tried even when the file is missing there, and
    // refused the same way; with no folder named and no runtime on the
    // library path, nothing could be loaded at all.
    {
        ScopedEnv missing("LIBOVR_DLL_DIR", "/nonexistent-runtime-folder");
        EXPECT_EQ(ovr_Initialize(nullptr), kOVRErrorLibSignCheck);
    }
    ScopedEnv none("LIBOVR_DLL_DIR", nullptr);
    EXPECT_EQ(FindRuntimeCandidates(1).count, 0u);
    EXPECT_EQ(ovr_Initialize(nullptr), kOVRErrorLibLoad);
}

TEST(HMDRuntimeTest, OldMinorVersionsAreRefusedBeforeAnySearch)
{
    TempFolder folder;
    folder.Write("LibOVRRT32_1.dll", "x");
    ScopedEnv env("LIBOVR_DLL_DIR", folder.Disk("").c_str());
    OVRInitParams params;
    params.flags = kOVRInitRequestVersion;
    params.requestedMinorVersion = 16;
    EXPECT_EQ(ovr_Initialize(&params), kOVRErrorLibVersion);
    // Without the version flag the version becomes 18 and the search runs.
    params.flags = 0;
    EXPECT_EQ(ovr_Initialize(&params), kOVRErrorLibSignCheck);
}

TEST(HMDRuntimeTest, ForwardingWithoutARuntimeAnswersFixedValues)
{
    ASSERT_FALSE(IsRuntimeLoaded());
    OVRInputState input;
    input.buttons = 77;
    input.indexTrigger[1] = 0.5f;
    EXPECT_EQ(ovr_GetInputState(nullptr, 3, &input), kOVRErrorNotInitialized);
    EXPECT_EQ(input.buttons, 0u);
    EXPECT_EQ(input.indexTrigger[1], 0.0f);
    OVRSessionStatus status;
    status.displayLost = true;
    EXPECT_EQ(ovr_GetSessionStatus(nullptr, &status), kOVRErrorNotInitialized);
    EXPECT_FALSE(status.displayLost);
    OVRSession session = nullptr;
    EXPECT_EQ(ovr_Create(&session, nullptr), kOVRErrorNotInitialized);
    EXPECT_EQ(ovr_GetTimeInSeconds(), 0.0);
    EXPECT_EQ(ovr_GetPredictedDisplayTime(nullptr, 3), 0.0);
    EXPECT_EQ(ovr_GetFovTextureSize(nullptr, 0, OVRFov{1, 1, 1, 1}, 1.0f).width, 0);
    EXPECT_EQ(ovr_GetHmdDesc(nullptr).resolution.width, 0);
    EXPECT_EQ(ovr_GetRenderDesc2(nullptr, 0, OVRFov{}).fov.up, 0.0f);
    EXPECT_EQ(ovr_SubmitFrame2(nullptr, 0, nullptr, nullptr, 0), kOVRErrorNotInitialized);
    ovr_Destroy(nullptr);
    ovr_Shutdown();
    EXPECT_EQ(FindRuntimeEntry("ovr_GetDevicePoses"), 87);
    EXPECT_EQ(FindRuntimeEntry("ovr_ReportClientInfo"), -1);
}

} // namespace
