// The GPU mesher's marching cubes against scikit-image's on the same
// distance volumes: one vertex per crossed edge in both (so equal counts
// and each vertex where the peer puts the one of its edge), triangle count
// and surface area within 1 % (the two tables split ambiguous cells
// differently), and a closed surface.

#include "MarchingCubesTestSupport.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

// Meshes three shapes at 32 and 64 samples a side, hands each volume to a Python script as a raw
// file, and compares the script's text answer with the mesh read back from the GPU. Data passes
// through one temporary folder, whose two files are overwritten for each case, so a case must
// finish reading before the next one starts. Vertices are matched by the grid edge they lie on
// rather than by index, so the two meshes may number them differently.
const std::string kMarchingCubesPeer =
        "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/marching_cubes_peer.py";

class MarchingCubesPeerGpuTest : public MarchingCubesGpuFixture {};

// Half the length of the cross product of two sides is a triangle's area. Positions are scaled by
// n first, so the sum is in squared grid cells, the unit compared with the peer's area.
double McArea(const McMesh& mesh, float n)
{
    double area = 0.0;
    for (const auto& t : mesh.triangles) {
        double p[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) p[j][k] = double(mesh.positions[t[j]][k]) * n;
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return area;
}

TEST_F(MarchingCubesPeerGpuTest, ShapesAgreeWithScikitImage)
{
    TempFolder folder;
    // One mesher serves both sizes and all shapes, so a mesh must not keep anything from the one
    // before it.
    Fwd::MarchingCubesMesher mesher;
    for (int32_t n : {32, 64}) {
        const struct {
            const char* name;
            McVolume volume;
        } cases[] = {{"sphere", McSphere(n)}, {"torus", McTorus(n)}, {"box minus sphere", McBoxMinusSphere(n)}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(n));
            auto volume = MakeVolume(c.volume);
            mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
            const McMesh mesh = ReadMesh(mesher);

            // The peer reads the volume as the GPU holds it.
            const auto samples = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture());
            // The texture comes back as bytes, four for each sample: 32^3 samples make 131,072.
            ASSERT_EQ(samples.size(), c.volume.values.size() * 4);
            folder.Write("volume.f32", std::string(samples.begin(), samples.end()));
            std::ostringstream command;
            command << kMarchingCubesPeer << ' ' << folder.Disk("volume.f32") << ' ' << n << ' ' << n << ' ' << n
                    << ' ' << folder.Disk("peer.txt");
            ASSERT_EQ(RunCommand(command.str()), 0) << command.str();
            std::istringstream peer(folder.Read("peer.txt"));
            size_t peerVertices = 0, peerTriangles = 0;
            double peerArea = 0.0;
            peer >> peerVertices >> peerTriangles >> peerArea;
            // The peer's positions are already in grid units, hence the scale of 1 here and of n
            // for the mesh's own.
            std::map<McVertexKey, std::array<float, 3>> peerByEdge;
            for (size_t i = 0; i < peerVertices; ++i) {
                std::array<float, 3> p;
                peer >> p[0] >> p[1] >> p[2];
                peerByEdge[McEdgeOf(p.data(), 1.0f)] = p;
            }
            // A missing or unreadable number leaves the stream failed, so this one check covers
            // the header and every position.
            ASSERT_TRUE(peer) << "peer output cut short";

            EXPECT_EQ(mesh.vertexCount, peerVertices);
            EXPECT_NEAR(double(mesh.triangleCount), double(peerTriangles), 0.01 * double(peerTriangles));
            EXPECT_NEAR(McArea(mesh, float(n)), peerArea, 0.01 * peerArea);
            int far = 0;
            for (const auto& p : mesh.positions) {
                auto found = peerByEdge.find(McEdgeOf(p.data(), float(n)));
                bool near = found != peerByEdge.end();
                // The loop tests near before each access, so a vertex without an entry never
                // dereferences the end iterator.
                for (int k = 0; near && k < 3; ++k) near = std::fabs(p[k] * float(n) - found->second[k]) <= 1e-3f;
                // Only the first five misses are reported; the counter rises on misses alone.
                if (!near && far++ < 5)
                    ADD_FAILURE() << "vertex (" << p[0] * n << ", " << p[1] * n << ", " << p[2] * n
                                  << ") has no peer vertex within 1e-3";
            }
            EXPECT_TRUE(McIsClosed(TriangleKeys(mesh, [n](const float* p) { return McEdgeOf(p, float(n)); })));
        }
    }
}

} // namespace
