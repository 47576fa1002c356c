/*
 * Runs effectors on the GPU over a buffer of clone records and hands the results back as CPU
 * records. Run uploads the records with a counts buffer, has the clone helpers turn those counts
 * into dispatch arguments, applies each effector in list order to the same buffer and then reads
 * it back, so a later effector works on what an earlier one wrote. SetUp opens the context's frame
 * before a test body runs, and the buffers made stay alive until TearDown.
 */
#pragma once
// Runs effectors over small buffers of clone records on the GPU and reads
// the records back, for the effector tests of this folder (with the CPU
// reference of CloneEffectorReference.h).

#include "CloneEffectorReference.h"
#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "fwd/cloners/CloneHelpers.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace TessTest {

class CloneEffectorGpuFixture : public FwdGpuFixture {
protected:
    using CloneInstance = CloneEffectorReference::CloneInstance;
    using Effector = CloneEffectorReference::Effector;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }
    void TearDown() override
    {
        // The buffers and helpers go before the base fixture's teardown, while what they were
        // created on is still up.
        m_buffers.clear();
        m_helpers.reset();
        FwdGpuFixture::TearDown();
    }

    // The raw pointer stays valid for the rest of the test, because m_buffers holds the buffer
    // until TearDown.
    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    // Runs the effectors in order over the records, all but the last
    // counted; returns the buffer read back.
    std::vector<CloneInstance> Run(std::initializer_list<Effector*> effectors, const std::vector<CloneInstance>& records,
                                   const Tessarine::Core::Matrix44& clonerTransform)
    {
        D3D11::StructuredBuffer* clones = Buffer(uint32_t(records.size()), sizeof(CloneInstance), records.data());
        // The last record is left out of the count, so records must not be empty: with four
        // records the count is 3.
        const uint32_t count[4] = {uint32_t(records.size()) - 1, 0, 0, 0};
        D3D11::StructuredBuffer* counts = Buffer(4, 4, count);
        D3D11::DrawIndirectArgumentBuffer* arguments = m_helpers->GetDispatchArguments(counts);
        EXPECT_NE(arguments, nullptr);
        for (Effector* effector : effectors)
            effector->ApplyToClones(m_context.get(), clones, counts, arguments, clonerTransform);
        const std::vector<uint8_t> bytes = ReadBuffer(clones->GetBuffer());
        std::vector<CloneInstance> out(records.size());
        EXPECT_EQ(bytes.size(), out.size() * sizeof(CloneInstance));
        // A size mismatch fails the check above without stopping, so the copy is bounded by the
        // smaller size.
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size() * sizeof(CloneInstance)));
        return out;
    }
    std::vector<CloneInstance> Run(Effector& effector, const std::vector<CloneInstance>& records,
                                   const Tessarine::Core::Matrix44& clonerTransform)
    {
        return Run({&effector}, records, clonerTransform);
    }

    std::unique_ptr<Tessarine::Fwd::CloneHelpers> m_helpers = std::make_unique<Tessarine::Fwd::CloneHelpers>();
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

} // namespace TessTest
