// "Save Mesh As Wavefront OBJ" on a depth mesh generated on the device, the
// file read back by assimp (Debian's assimp-utils): as many faces as the
// node holds, one corner per written index, every vertex written, and the
// bounds of the vertices the faces use.
#include "fwd/FwdTestSupport.h"

#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/geometry/FwdKinectMeshNodes.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kObjW = 32, kObjH = 24;
constexpr uint32_t kObjNone = 0xFFFFFFFFu;

class ObjTestSource : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_colour; }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_depth; }
    D3D11::Texture* m_colour = nullptr;
    D3D11::Texture* m_depth = nullptr;
};

// The number after a label of `assimp info`, -1 without it.
double AssimpValue(const std::string& text, const std::string& label, int index = 0)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    std::istringstream in(text.substr(at + label.size()));
    char c = 0;
    double value = -1;
    for (int i = 0; i <= index; ++i) {
        while (in.get(c) && !(std::isdigit(static_cast<unsigned char>(c)) || c == '-')) {
        }
        in.unget();
        in >> value;
    }
    return value;
}

class KinectMeshObjPeerGpuTest : public FwdGpuFixture {};

TEST_F(KinectMeshObjPeerGpuTest, AssimpReadsTheSavedMeshWithTheNodesCounts)
{
    ASSERT_EQ(RunCommand("command -v assimp"), 0) << "assimp-utils is not installed";
    // A tilted plane with a hole of depth 0 and a step that cuts the mesh:
    // quads, triangles along the hole and the step's edges.
    std::vector<float> depth(kObjW * kObjH);
    for (uint32_t y = 0; y < kObjH; ++y)
        for (uint32_t x = 0; x < kObjW; ++x) {
            const bool hole = x >= 6 && x < 9 && y >= 6 && y < 9;
            depth[y * kObjW + x] = hole ? 0.0f : 0.2f + 0.003f * float(x) + (x >= 20 ? 0.3f : 0.0f);
        }
    Ref<D3D11::Texture> depthTexture(new D3D11::Texture());
    ASSERT_TRUE(depthTexture->Create(kObjW, kObjH, 1, Gpu::FORMAT_R32_FLOAT, false, depth.data(), kObjW * 4,
                                     Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    Ref<D3D11::Texture> colour = MakeTexture(kObjW, kObjH, std::vector<uint8_t>(kObjW * kObjH * 4, 255));
    ObjTestSource source;
    source.m_colour = colour.Get();
    source.m_depth = depthTexture.Get();

    struct Release {
        void operator()(Tessarine::FwdFX::FwdKinectMeshNode* n) const { n->Release(); }
    };
    std::unique_ptr<Tessarine::FwdFX::FwdKinectMeshNode, Release> type(new Tessarine::FwdFX::FwdKinectMeshNode());
    Fwd::KinectMeshNode& node = type->GetMeshNode();
    node.m_maxEdgeLength.SetValue(1.0f);
    node.m_meshResolutionScale.SetValue(1.0f);
    node.m_maxCamerasActive.SetValue(1.0f);
    node.m_visible.SetValue(1.0f);
    node.m_worldMatrix.SetIdentity();
    node.m_colourImageNode.AddLink(&source);

    TempFolder folder;
    const std::string path = folder.Disk("mesh.obj");
    EXPECT_FALSE(type->SaveMeshAsObj(path)) << "no mesh before the first frame";

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_context->m_time = 1.0f;
    node.Render(m_context.get(), m_manager);
    std::vector<float> positions, uvs;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, faceCount = 0;
    ASSERT_TRUE(node.ReadBackMesh(positions, uvs, faces, vertices, faceCount));
    ASSERT_TRUE(type->SaveMeshAsObj(path));
    m_manager->ResetFrame();

    uint32_t corners = 0, triangles = 0;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t k = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t i = faces[f * 4 + c];
            if (i == kObjNone) continue;
            ASSERT_LT(i, vertices);
            ++k;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], positions[i * 3 + a]);
                hi[a] = std::max(hi[a], positions[i * 3 + a]);
            }
        }
        corners += k;
        triangles += k == 3;
    }
    ASSERT_GT(triangles, 0u) << "the fixture gives triangles too";
    ASSERT_GT(corners, 3 * triangles);

    // Every vertex of the node is written once.
    std::ifstream file(path);
    std::string line;
    uint32_t written = 0;
    while (std::getline(file, line)) written += line.rfind("v ", 0) == 0;
    EXPECT_EQ(written, vertices);

    // Raw (no post-processing): assimp keeps one face per face line and one
    // vertex per corner.
    const std::string info = Capture("assimp info '" + path + "' -r");
    ASSERT_NE(info.find("Faces:"), std::string::npos) << info;
    EXPECT_EQ(AssimpValue(info, "Faces:"), double(faceCount)) << info;
    EXPECT_EQ(AssimpValue(info, "Vertices:"), double(corners)) << info;
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(AssimpValue(info, "Minimum point", a), lo[a], 1e-4) << info;
        EXPECT_NEAR(AssimpValue(info, "Maximum point", a), hi[a], 1e-4) << info;
    }
}

} // namespace
