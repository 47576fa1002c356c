// The voxel curl-noise affector with a test effect (tests/data/fwd/voxel-
// curl-noise.fx: one curl step per stored grid position, through the
// record's transforms and the affector's space) and a stand-in voxel
// record, against the same step on the CPU over the flow table the node
// turned to its scaled time; a second affector reads the first one's
// positions. Missing inputs, a disabled node and an effect without the
// technique leave the record as it was; a speed of 0 still draws the
// positions anew, unmoved, from the unturned table.
#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"
#include "ParticleAffectorReference.h"

#include "core/math/CurlNoiseVectorTable.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshing/VoxelCurlNoiseAffectorNode.h"
#include "support/gpu/ReadBack.h"

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace TessTest;

namespace {

namespace AR = TessTest::AffectorReference;
using Tessarine::Core::Matrix44;
using CurlTexel = std::array<float, 4>;
constexpr uint32_t kCurlGrid = 8;

class VoxelCurlNoiseGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_context->m_time = 2.0f;
        m_context->m_deltaTime = 0.1f;
        // Grid 0..1 onto -1..1, as the voxel root's.
        m_record.m_gridToWorld = Fwd::MeshingPass::UnitToSigned();
        m_record.m_worldToGrid = Tessarine::Core::MatrixInverse(nullptr, m_record.m_gridToWorld);
    }
    void TearDown() override
    {
        Fwd::FluidPass::ReturnVolume(m_record.m_positionTexture);
        m_manager->ResetFrame();
        FwdGpuFixture::TearDown();
    }

    // The record's position volume: borrowed as the root's are, holding
    // random grid positions (half floats), alpha 1.
    std::vector<CurlTexel> FillPositions()
    {
        m_record.m_positionTexture =
                Fwd::FluidPass::BorrowVolume(kCurlGrid, kCurlGrid, kCurlGrid, Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
        EXPECT_NE(m_record.m_positionTexture, nullptr);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<CurlTexel> texels(kCurlGrid * kCurlGrid * kCurlGrid);
        std::vector<uint16_t> halves;
        for (CurlTexel& t : texels) {
            t = {unit(random), unit(random), unit(random), 1.0f};
            for (float& v : t) {
                halves.push_back(Tessarine::Core::FloatToHalf(v));
                v = Tessarine::Core::HalfToFloat(halves.back());
            }
        }
        if (m_record.m_positionTexture)
            Context()->UpdateSubresource(m_record.m_positionTexture->GetTexture(), 0, nullptr, halves.data(),
                                         kCurlGrid * 8, kCurlGrid * kCurlGrid * 8);
        return texels;
    }

    std::vector<CurlTexel> ReadPositions()
    {
        if (!m_record.m_positionTexture) return {};
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), m_record.m_positionTexture->GetTexture()));
    }

    // One curl step of the node over the positions, on the CPU.
    std::vector<CurlTexel> CpuStep(const Fwd::VoxelCurlNoiseAffectorNode& node, const std::vector<CurlTexel>& positions,
                               float timeDelta)
    {
        std::vector<float> flow(256 * 4 * 4);
        node.GetVectorTable().FillFlowTexels(flow.data());
        AR::Curl curl;
        curl.flow = flow.data();
        curl.noiseScale = node.m_noiseSize.GetValue() * Fwd::VoxelCurlNoiseAffectorNode::kNoiseScale;
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, node.m_worldMatrix);
        const float amount = node.m_amount.GetValue() * Fwd::VoxelCurlNoiseAffectorNode::kAmountScale;
        std::vector<CurlTexel> out;
        for (const CurlTexel& p : positions) {
            const AR::V3 q = AR::Point(AR::Point({p[0], p[1], p[2]}, m_record.m_gridToWorld), inverse);
            const float s = AR::Saturate(1.0f - AR::Length(q) / node.m_radius.GetValue());
            const AR::V3 step = AR::Turn(AR::Scaled(curl.CurlAt(q), s * amount * timeDelta), m_record.m_worldToGrid);
            out.push_back({p[0] + step[0], p[1] + step[1], p[2] + step[2], p[3]});
        }
        return out;
    }

    Fwd::MeshingVoxelTextureSet m_record;
};

// Every channel within the tolerance; returns the largest move from `from`.
float CurlExpectPositionsNear(const std::vector<CurlTexel>& gpu, const std::vector<CurlTexel>& cpu, const std::vector<CurlTexel>& from,
                          float tolerance)
{
    EXPECT_EQ(gpu.size(), cpu.size());
    float moved = 0.0f;
    for (size_t i = 0; i < std::min(gpu.size(), cpu.size()); ++i)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(gpu[i][c], cpu[i][c], tolerance) << "voxel " << i << " channel " << c;
            moved = std::max(moved, std::fabs(gpu[i][c] - from[i][c]));
        }
    return moved;
}

TEST_F(VoxelCurlNoiseGpuTest, TwoAffectorsStepThePositionsLikeTheCpu)
{
    Ref<Fwd::BaseShader> effect = LoadTestEffect("fwd/voxel-curl-noise.fx");
    const std::vector<CurlTexel> start = FillPositions();
    ASSERT_NE(m_record.m_positionTexture, nullptr);

    // The first turns its table to (2 - 0.5) x 1.5, steps by 0.1 x 1.5 and
    // reaches 1.2 around (0.2, -0.1, 0.3): the grid's far corners stay.
    Fwd::VoxelCurlNoiseAffectorNode first, second;
    first.SetEffect(effect.Get());
    first.SetStartTime(50);
    first.m_worldMatrix.SetTranslation(0.2f, -0.1f, 0.3f);
    first.m_simulationSpeed.SetValue(1.5f);
    first.m_amount.SetValue(40.0f);
    first.m_radius.SetValue(1.2f);
    // The second, at the origin with a finer noise, reaches everything.
    second.SetEffect(effect.Get());
    second.m_worldMatrix.SetIdentity();
    second.m_noiseSize.SetValue(0.5f);
    second.m_amount.SetValue(30.0f);
    second.m_radius.SetValue(10.0f);

    D3D11::VolumeTexture* const old = m_record.m_positionTexture;
    const Matrix44 world = m_context->m_world;
    first.UpdateVoxels(m_context.get(), &m_record);
    EXPECT_NE(m_record.m_positionTexture, old);
    // The context is as it was.
    EXPECT_FLOAT_EQ(m_context->m_time, 2.0f);
    EXPECT_FLOAT_EQ(m_context->m_deltaTime, 0.1f);
    EXPECT_EQ(std::memcmp(&m_context->m_world, &world, sizeof(world)), 0);

    Tessarine::Core::CurlNoiseVectorTable turned;
    turned.Init(Fwd::VoxelCurlNoiseAffectorNode::kVectorSeed, Fwd::VoxelCurlNoiseAffectorNode::kSpeedVariation);
    turned.Animate(1.5f * 1.5f * 0.15f);
    std::vector<float> expected(256 * 16), used(256 * 16);
    turned.FillFlowTexels(expected.data());
    first.GetVectorTable().FillFlowTexels(used.data());
    EXPECT_EQ(expected, used);

    const std::vector<CurlTexel> afterFirst = ReadPositions();
    const float moved = CurlExpectPositionsNear(afterFirst, CpuStep(first, start, 0.15f), start, 2e-3f);
    EXPECT_GT(moved, 0.02f);
    int still = 0;
    for (size_t i = 0; i < start.size(); ++i) still += afterFirst[i] == start[i];
    EXPECT_GT(still, 0); // beyond the radius

    second.UpdateVoxels(m_context.get(), &m_record);
    EXPECT_GT(CurlExpectPositionsNear(ReadPositions(), CpuStep(second, afterFirst, 0.1f), afterFirst, 2e-3f), 0.02f);
}

TEST_F(VoxelCurlNoiseGpuTest, MissingInputsLeaveThePositionsAndSpeedZeroRedrawsThem)
{
    Ref<Fwd::BaseShader> effect = LoadTestEffect("fwd/voxel-curl-noise.fx");
    // An effect of the voxel renderer: no "VoxelCurlNoise".
    Ref<Fwd::BaseShader> other = LoadTestEffect("fwd/voxel-renderer-march.fx");
    const std::vector<CurlTexel> start = FillPositions();
    ASSERT_NE(m_record.m_positionTexture, nullptr);
    D3D11::VolumeTexture* const old = m_record.m_positionTexture;
    const struct {
        const char* name;
        Fwd::BaseShader* effect;
        bool enabled;
    } unchanged[] = {{"no effect", nullptr, true}, {"no technique", other.Get(), true}, {"disabled", effect.Get(), false}};
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.name);
        Fwd::VoxelCurlNoiseAffectorNode node;
        node.m_radius.SetValue(10.0f);
        node.SetEffect(c.effect);
        node.m_enabled = c.enabled ? 1 : 0;
        node.UpdateVoxels(m_context.get(), &m_record);
        EXPECT_EQ(m_record.m_positionTexture, old);
        EXPECT_EQ(ReadPositions(), start);
    }
    {
        // A record without positions stays without.
        Fwd::VoxelCurlNoiseAffectorNode node;
        node.SetEffect(effect.Get());
        Fwd::MeshingVoxelTextureSet empty;
        node.UpdateVoxels(m_context.get(), &empty);
        EXPECT_EQ(empty.m_positionTexture, nullptr);
    }
    // Speed 0: a new volume holding the same positions, and the flow from
    // the table's unturned vectors in the 4 x 256 layout.
    Fwd::VoxelCurlNoiseAffectorNode still;
    still.SetEffect(effect.Get());
    still.m_radius.SetValue(10.0f);
    still.m_simulationSpeed.SetValue(0.0f);
    still.UpdateVoxels(m_context.get(), &m_record);
    EXPECT_NE(m_record.m_positionTexture, old);
    EXPECT_EQ(ReadPositions(), start);
    Tessarine::Core::CurlNoiseVectorTable unturned;
    unturned.Init(Fwd::VoxelCurlNoiseAffectorNode::kVectorSeed, Fwd::VoxelCurlNoiseAffectorNode::kSpeedVariation);
    std::vector<float> expected(256 * 16);
    unturned.FillFlowTexels(expected.data());
    ASSERT_NE(still.GetFlowNoiseTexture(), nullptr);
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), still.GetFlowNoiseTexture()->GetTexture());
    ASSERT_EQ(bytes.size(), expected.size() * sizeof(float));
    std::vector<float> flow(expected.size());
    std::memcpy(flow.data(), bytes.data(), bytes.size());
    EXPECT_EQ(flow, expected);
}

} // namespace
