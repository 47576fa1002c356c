// The boxify node: the capture camera of every side and block size on the
// CPU; on a device, the cubes built from the assimp box model seen from
// three sides against a CPU reference of the capture (which cells of the
// 128 x 128 grid show the box, where each cube's centre and corners lie),
// a plain effector moving every cube, and a sphere whose cubes all sit on
// its surface.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/geometry/BoxifyGeometryNode.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderManager.h"
#include "resource/ObjectImportProperties.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::BoxifyGeometryNode;

namespace {

constexpr float kGrid = float(BoxifyGeometryNode::kGridSize);

TEST(BoxifyCaptureTest, EverySideAndBlockSize)
{
    const float bounds[6] = {-1, -2, -3, 1, 2, 3}; // sizes 2, 4, 6 around the origin
    struct SideCase {
        int32_t axis;
        float position[3];
        float view[3]; // where the camera looks
        float extents[3];
    } cases[] = {
        {0, {-1.05f, 0, 0}, {1, 0, 0}, {6.3f, 4.2f, 2.1f}},  {1, {1.05f, 0, 0}, {-1, 0, 0}, {6.3f, 4.2f, 2.1f}},
        {2, {0, -2.1f, 0}, {0, 1, 0}, {2.1f, 6.3f, 4.2f}},   {3, {0, 2.1f, 0}, {0, -1, 0}, {2.1f, 6.3f, 4.2f}},
        {4, {0, 0, -3.15f}, {0, 0, 1}, {2.1f, 4.2f, 6.3f}},  {5, {0, 0, 3.15f}, {0, 0, -1}, {2.1f, 4.2f, 6.3f}},
        {6, {0, 0, 0}, {0, 0, 1}, {2.1f, 4.2f, 6.3f}},       {-1, {0, 0, 0}, {0, 0, 1}, {2.1f, 4.2f, 6.3f}},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.axis);
        const BoxifyGeometryNode::Capture capture = BoxifyGeometryNode::CaptureFor(bounds, 1.0f, c.axis);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(capture.m_position[k], c.position[k], 1e-5f) << k;
            EXPECT_NEAR(capture.m_camera.m[3][k], c.position[k], 1e-5f) << k;
            EXPECT_NEAR(capture.m_camera.m[2][k], c.view[k], 1e-5f) << k; // the view axis (+Z) turned
            EXPECT_NEAR(capture.m_extents[k], c.extents[k], 1e-4f) << k;
        }
    }
    // A block size below 1 captures what 1 does; 2 doubles every extent.
    for (const auto& [blockSize, factor] : {std::pair{0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}}) {
        const BoxifyGeometryNode::Capture capture = BoxifyGeometryNode::CaptureFor(bounds, blockSize, 4);
        EXPECT_NEAR(capture.m_extents[0], 2.1f * factor, 1e-4f) << blockSize;
        EXPECT_NEAR(capture.m_extents[2], 6.3f * factor, 1e-4f) << blockSize;
        EXPECT_NEAR(capture.m_position[2], -3.15f * factor, 1e-4f) << blockSize;
    }
}

struct Cube {
    float m_centre[3];
    float m_size[3];
};

class BoxifyGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Fwd::ObjectLoaderHandler();
        m_handler->SetImportProperties(&m_properties);
        m_object = std::make_unique<Fwd::ObjectNode>();
        m_boxify = std::make_unique<BoxifyGeometryNode>();
    }
    void TearDown() override
    {
        m_boxify.reset();
        m_object.reset();
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    void Load(const std::string& path)
    {
        auto handle = m_handler->LoadObject(path.c_str(), 0);
        ASSERT_NE(handle, nullptr);
        m_object->SetObject(m_handler, handle);
        m_object->m_active = true;
        m_object->m_endTime = 100000; // hundredths: in range at the context's time
        m_object->m_worldMatrix.SetIdentity();
        m_boxify->m_sourceObject.AddLink(m_object.get());
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
    }
    // The cubes of this frame: centre and size of each written slot, in the
    // capture camera's view space.
    std::vector<Cube> Generate()
    {
        std::vector<Cube> cubes;
        EXPECT_TRUE(m_boxify->GenerateGeometry(m_context.get()));
        if (!m_boxify->GetBuffer(BoxifyGeometryNode::kCount)) return cubes;
        const uint32_t count = ReadBack<uint32_t>(m_boxify->GetBuffer(BoxifyGeometryNode::kCount))[0];
        EXPECT_LE(count, BoxifyGeometryNode::kMaxCubes);
        const std::vector<float> positions = ReadBack<float>(m_boxify->GetBuffer(BoxifyGeometryNode::kPositions));
        const BoxifyGeometryNode::Capture& capture = m_boxify->GetLastCapture();
        for (uint32_t s = 0; s < count && (s + 1) * 32 <= positions.size(); ++s) {
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (int k = 0; k < 8; ++k) {
                const float* p = &positions[(s * 8 + k) * 4];
                // Into the camera's view: (p - position) x rotation^T.
                for (int a = 0; a < 3; ++a) {
                    float v = 0;
                    for (int b = 0; b < 3; ++b) v += (p[b] - capture.m_position[b]) * capture.m_camera.m[a][b];
                    lo[a] = std::min(lo[a], v);
                    hi[a] = std::max(hi[a], v);
                }
            }
            Cube c;
            for (int a = 0; a < 3; ++a) {
                c.m_centre[a] = 0.5f * (lo[a] + hi[a]);
                c.m_size[a] = hi[a] - lo[a];
            }
            cubes.push_back(c);
        }
        return cubes;
    }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::unique_ptr<Fwd::ObjectNode> m_object;
    std::unique_ptr<BoxifyGeometryNode> m_boxify;
};

// The cells along one side of the image that show a slab |t| < half seen
// across a view of the given width: those whose eight pixels hold a pixel
// centre inside it.
std::vector<int> CoveredCells(float half, float width)
{
    std::vector<int> cells;
    const int pixels = int(BoxifyGeometryNode::kCaptureSize);
    for (int cell = 0; cell < int(kGrid); ++cell) {
        bool covered = false;
        for (int p = cell * 8; p < cell * 8 + 8; ++p) {
            const float t = ((float(p) + 0.5f) / float(pixels) * 2.0f - 1.0f) * 0.5f * width;
            covered = covered || std::fabs(t) < half;
        }
        if (covered) cells.push_back(cell);
    }
    return cells;
}

// The unit box's cubes, from any side, with every cube moved by `shift`
// (in view space) after it was placed.
void ExpectBoxCubes(const std::vector<Cube>& cubes, const float shift[3])
{
    const float width = 1.05f, cell = width / kGrid;
    const std::vector<int> covered = CoveredCells(0.5f, width);
    ASSERT_EQ(cubes.size(), covered.size() * covered.size());
    // The near face lies 0.025 in front of the camera: the slab of cube
    // depth holding it.
    const float depth = (std::floor(0.025f / cell) + 0.5f) * cell;
    std::set<std::pair<int, int>> seen;
    for (const Cube& c : cubes) {
        const int x = int(std::lround((c.m_centre[0] - shift[0]) / cell + 0.5f * kGrid - 0.5f));
        const int y = int(std::lround(0.5f * kGrid - 0.5f - (c.m_centre[1] - shift[1]) / cell));
        EXPECT_TRUE(seen.insert({x, y}).second) << "cell " << x << ", " << y << " twice";
        EXPECT_TRUE(x >= covered.front() && x <= covered.back() && y >= covered.front() && y <= covered.back())
            << "cell " << x << ", " << y;
        EXPECT_NEAR(c.m_centre[0] - shift[0], (float(x) + 0.5f - 0.5f * kGrid) * cell, 1e-4f);
        EXPECT_NEAR(c.m_centre[1] - shift[1], (0.5f * kGrid - float(y) - 0.5f) * cell, 1e-4f);
        EXPECT_NEAR(c.m_centre[2] - shift[2], depth, 1e-4f);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(c.m_size[a], cell, 1e-4f) << a;
    }
}

TEST_F(BoxifyGeometryNodeGpuTest, BoxCubesMatchTheCaptureFromThreeSides)
{
    Load("/usr/share/assimp/models/OBJ/box.obj");
    const float none[3] = {0, 0, 0};
    for (int32_t axis : {4, 1, 2}) {
        SCOPED_TRACE(axis);
        m_boxify->m_axis = axis;
        ExpectBoxCubes(Generate(), none);
    }
}

TEST_F(BoxifyGeometryNodeGpuTest, APlainEffectorMovesEveryCube)
{
    Load("/usr/share/assimp/models/OBJ/box.obj");
    auto effector = std::make_unique<Fwd::PlainMoEffectorNode>();
    effector->m_endTime = 100000;
    effector->m_worldMatrix.SetIdentity();
    effector->m_falloffMode = Scenegraph::BaseMoEffectorNode::kFalloffInfinite;
    effector->m_activeChannels = Scenegraph::BaseMoEffectorNode::kChannelPosition;
    effector->m_blendAmount.SetValue(1.0f);
    effector->m_falloff.SetValue(1.0f);
    effector->m_falloffPower.SetValue(1.0f);
    effector->m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionX].SetValue(0.25f);
    effector->m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionY].SetValue(-0.125f);
    m_boxify->m_effectorsInput.AddLink(effector.get());
    // Seen from -Z, x and y of the view are the world's.
    const float shift[3] = {0.25f, -0.125f, 0};
    ExpectBoxCubes(Generate(), shift);
    // A disabled effector is skipped.
    effector->m_enabled = false;
    const float none[3] = {0, 0, 0};
    ExpectBoxCubes(Generate(), none);
    m_boxify->m_effectorsInput.RemoveLink(effector.get());
}

TEST_F(BoxifyGeometryNodeGpuTest, SphereCubesSitOnItsSurface)
{
    // A sphere of radius 1 in 48 x 24 facets.
    TempFolder folder;
    const std::string path = folder.Disk("sphere.obj");
    {
        std::ofstream obj(path);
        const int slices = 48, stacks = 24;
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const double t = M_PI * i / stacks, p = 2 * M_PI * j / slices;
                obj << "v " << std::sin(t) * std::cos(p) << " " << std::cos(t) << " " << std::sin(t) * std::sin(p)
                    << "\n";
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const int a = i * slices + j + 1, b = i * slices + (j + 1) % slices + 1;
                obj << "f " << a << " " << b << " " << b + slices << " " << a + slices << "\n";
            }
    }
    Load(path);
    const std::vector<Cube> cubes = Generate();
    // About pi r^2 cells (r = 128 / 2.1), give or take the rim.
    const float r = kGrid / 2.1f;
    EXPECT_NEAR(float(cubes.size()), 3.14159f * r * r, 2.0f * 3.14159f * r);
    const BoxifyGeometryNode::Capture& capture = m_boxify->GetLastCapture();
    const float cell = 2.1f / kGrid;
    // Within half a cube's diagonal of the surface, plus the facets' sag.
    const float tolerance = 0.5f * std::sqrt(3.0f) * cell + 0.006f;
    for (const Cube& c : cubes) {
        const float world[3] = {c.m_centre[0], c.m_centre[1], c.m_centre[2] + capture.m_position[2]};
        const float radius = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
        EXPECT_NEAR(radius, 1.0f, tolerance) << world[0] << ", " << world[1] << ", " << world[2];
        EXPECT_LE(world[2], tolerance) << "only the near half is seen";
    }
}

} // namespace
