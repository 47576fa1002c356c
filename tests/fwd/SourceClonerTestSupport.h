#pragma once
// Running one generation of a source cloner (clone to mesh, spline,
// transform array) on the GPU and reading its records back, sorted by clone
// index, for comparison with a reference worked out on the CPU; and the
// CPU forms of the shader random numbers the kernels use.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/ClonerJobs.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

using SourceClone = Tessarine::Fwd::ShaderShared::CloneInstance;
using SourceV3 = std::array<float, 3>;

// IRand and NormalisedRand of the shaders, in wrapping 32-bit arithmetic.
inline uint32_t SourceIRand(uint32_t n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
}
inline float SourceNormalisedRand(uint32_t n) { return float(SourceIRand(n)) * (1.0f / 2147483647.0f); }

inline SourceV3 SourceGet(const Tessarine::Fwd::ShaderShared::float3& v) { return {v.x, v.y, v.z}; }

// The records of one generation (the cloner's held buffer, before
// effectors), sorted by clone index; the buffer's element count in capacity.
// With count, only the number of records is read (into count).
inline std::vector<SourceClone> GenerateSourceClones(Tessarine::Fwd::SourceClonerNode& node,
                                                     Tessarine::Fwd::RenderContext& context,
                                                     Tessarine::Fwd::RenderManager& manager,
                                                     uint32_t* capacity = nullptr, uint32_t* count = nullptr)
{
    namespace Fwd = Tessarine::Fwd;
    Tessarine::Core::Ref<Fwd::ClonerRenderJob> job(new Fwd::ClonerRenderJob(&node));
    job->m_world.SetIdentity();
    job->m_firstRecord = node.GetCloneHelpers().GetNumContexts();
    node.GenerateClones(&context, &manager, *job);
    std::vector<SourceClone> records;
    D3D11::StructuredBuffer* held = node.GetHeldCloneBuffer();
    if (capacity) *capacity = held ? held->GetElementCount() : 0;
    if (!held) return records;
    const uint32_t zero[4] = {0, 0, 0, 0};
    Tessarine::Core::Ref<D3D11::StructuredBuffer> counter(Fwd::ObjectCompute::Make(4, 4, zero, true));
    held->CopyCountTo(counter.Get());
    const uint32_t n = ReadStructuredBuffer<uint32_t>(counter.Get()).at(0);
    if (count) {
        *count = n;
        return records;
    }
    records = ReadStructuredBuffer<SourceClone>(held);
    EXPECT_LE(n, records.size()) << "the count never exceeds the buffer";
    records.resize(std::min<size_t>(n, records.size()));
    std::sort(records.begin(), records.end(),
              [](const SourceClone& a, const SourceClone& b) { return a.m_index < b.m_index; });
    return records;
}

// A clone as a reference gives it.
struct SourceCloneExpectation {
    uint32_t index;
    SourceV3 position;
    SourceV3 rotation = {0, 0, 0};
    SourceV3 scale = {1, 1, 1};
    std::array<float, 4> colour = {1, 1, 1, 1};
};

inline void ExpectSourceClones(const std::vector<SourceClone>& got, const std::vector<SourceCloneExpectation>& want,
                               const char* name, float tolerance = 1e-4f)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        const SourceClone& g = got[i];
        const SourceCloneExpectation& w = want[i];
        EXPECT_EQ(g.m_index, w.index) << name << " record " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(SourceGet(g.m_position)[k], w.position[k], tolerance) << name << " position " << i << "." << k;
            EXPECT_NEAR(SourceGet(g.m_rotation)[k], w.rotation[k], tolerance) << name << " rotation " << i << "." << k;
            EXPECT_NEAR(SourceGet(g.m_scale)[k], w.scale[k], tolerance) << name << " scale " << i << "." << k;
            EXPECT_EQ(SourceGet(g.m_origPosition)[k], SourceGet(g.m_position)[k]) << name;
        }
        const float colour[4] = {g.m_colour.x, g.m_colour.y, g.m_colour.z, g.m_colour.w};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(colour[k], w.colour[k], 1e-3f) << name << " colour " << i << "." << k;
        EXPECT_EQ(g.m_parentIndex, 0u) << name;
        EXPECT_FLOAT_EQ(g.m_parentTransform.m[0][0], 1.0f) << name;
        EXPECT_FLOAT_EQ(g.m_parentTransform.m[3][3], 1.0f) << name;
    }
}

} // namespace TessTest
