// The mesh distance-field generator against VTK's implicit poly-data
// distance on a torus written out as an OBJ file.
#include "fwd/FwdTestSupport.h"
#include "support/Command.h"
#include "support/MeshDistanceReference.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/objectbase/ObjectNodeInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace TessTest {
namespace {

const std::string kSdfMeshPeer = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/sdf_mesh_peer.py";

class SDFMeshGeneratorPeerGpuTest : public FwdGpuFixture {};

TEST_F(SDFMeshGeneratorPeerGpuTest, ATorusAgreesWithVtkWithinAVoxel)
{
    const TriangleMesh torus = MeshTorus(0.6f, 0.25f, 48, 24);
    constexpr int32_t kW = 40, kH = 40, kD = 20;
    TestMesh buffers;
    Fwd::ObjectInstanceData record;
    record.m_vertexBuffer = buffers.Make(torus.PositionFloat4s());
    record.m_vertexNormalBuffer = buffers.Make(torus.NormalFloat4s());
    record.m_triangleIndexBuffer = buffers.MakeIndices(torus.indices);
    record.m_triangleCount = uint32_t(torus.indices.size() / 3);
    torus.Bounds(record.m_bounds);
    // The volume's space is the world's (voxels twice as deep as wide).
    Tessarine::Core::Matrix44 placed;

    Fwd::SDFMeshGenerator generator;
    Fwd::SDFMeshVolumes volumes;
    ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, record, m_context.get(), kW, kH, kD, true, &placed,
                                                      false, false));
    std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volumes.m_distanceVolume->GetTexture());
    volumes.Release();
    ASSERT_EQ(bytes.size(), size_t(kW) * kH * kD * 4);

    TempFolder folder;
    ASSERT_TRUE(torus.WriteObj(folder.Disk("torus.obj")));
    std::ostringstream command;
    command << kSdfMeshPeer << ' ' << folder.Disk("torus.obj") << ' ' << kW << ' ' << kH << ' ' << kD;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) command << ' ' << placed.m[i][j];
    command << ' ' << folder.Disk("peer.f32");
    ASSERT_EQ(RunCommand(command.str()), 0) << command.str();
    const std::vector<uint8_t> peerBytes = ReadBytes(folder.Disk("peer.f32"));
    ASSERT_EQ(peerBytes.size(), bytes.size());

    const float voxel = std::sqrt(std::pow(2.0f / kW, 2.0f) + std::pow(2.0f / kH, 2.0f) + std::pow(2.0f / kD, 2.0f));
    int far = 0, wrongSign = 0;
    for (size_t i = 0; i < size_t(kW) * kH * kD; ++i) {
        float got, peer;
        std::memcpy(&got, &bytes[i * 4], 4);
        std::memcpy(&peer, &peerBytes[i * 4], 4);
        const float world = std::fabs(peer);
        if (std::fabs(std::fabs(got) - world) > voxel && far++ < 5)
            ADD_FAILURE() << "voxel " << i << ": " << got << " against " << peer;
        if (world > voxel && (got < 0) != (peer < 0) && wrongSign++ < 5)
            ADD_FAILURE() << "sign at voxel " << i << ": " << got << " against " << peer;
    }
    EXPECT_EQ(far, 0);
    EXPECT_EQ(wrongSign, 0);
}

} // namespace
} // namespace TessTest
