/*
 * Compiles effect source held in memory, creates the effect on the fixture's device and gives
 * tests short ways to set variables, apply passes and read compute results back. Make must come
 * first: it fills m_effect, which the other effect helpers look their variables and techniques up
 * in. RunCompute then joins the steps, binding a fresh buffer to Result, applying a pass,
 * dispatching one group and reading the buffer.
 */
#pragma once
// Effects compiled from source and created on the test's headless device.
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectTechnique.h"
#include "support/gpu/GpuLogCapture.h"

#include <mutex>

namespace TessTest {

// Passing errors means that the caller judges the outcome: the messages are handed over and the
// result code is not checked. Without it a failed compile fails the test.
inline std::vector<uint8_t> CompileEffect(const std::string& source, std::string* errors = nullptr,
                                          uint32_t flags = 0)
{
    std::vector<uint8_t> blob;
    std::string messages;
    Gpu::HRESULT hr = Gpu::CompileEffectFromMemory(source.data(), source.size(), "test.fx", nullptr, nullptr, "fx_5_0",
                                                   flags, &blob, &messages);
    if (errors) *errors = messages;
    else EXPECT_EQ(hr, Gpu::S_OK) << messages;
    return blob;
}

class GpuEffectFixture : public GpuFixture {
protected:
    void TearDown() override
    {
        // The effect is released while the device it was created on still stands; the base class
        // takes its turn afterwards.
        m_effect.Reset();
        GpuFixture::TearDown();
    }

    Gpu::Effect* Make(const std::string& source)
    {
        std::vector<uint8_t> blob = CompileEffect(source);
        EXPECT_EQ(Gpu::CreateEffectFromMemory(blob.data(), blob.size(), 0, m_device, m_effect.Put()), Gpu::S_OK);
        return m_effect.Get();
    }

    Gpu::EffectVariable* Var(const char* name)
    {
        Gpu::EffectVariable* v = m_effect ? m_effect->GetVariableByName(name) : nullptr;
        EXPECT_NE(v, nullptr) << name;
        // After a failed lookup the invalid variable lets chained calls such as Var(x)->AsScalar()
        // go on without a null pointer.
        return v ? v : Gpu::EffectVariable::Invalid();
    }

    void ApplyPass(const char* technique, uint32_t pass = 0)
    {
        Gpu::EffectTechnique* t = m_effect->GetTechniqueByName(technique);
        // A fatal assertion leaves this helper and not the test that called it, so the caller
        // still runs on.
        ASSERT_NE(t, nullptr) << technique;
        Gpu::EffectPass* p = t->GetPassByIndex(pass);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Apply(0, m_context), Gpu::S_OK);
    }

    Ref<Gpu::Buffer> Structured(uint32_t count, uint32_t stride, const void* data, uint32_t bind)
    {
        Gpu::BufferDesc desc;
        desc.ByteWidth = count * stride;
        desc.StructureByteStride = stride;
        desc.BindFlags = bind;
        desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
        Gpu::SubresourceData init{data, 0, 0};
        Ref<Gpu::Buffer> b;
        // EXPECT is used since fatal assertions cannot stand in a function that returns a value.
        // Null data creates the buffer without initial content.
        EXPECT_EQ(m_device->CreateBuffer(&desc, data ? &init : nullptr, b.Put()), Gpu::S_OK);
        return b;
    }

    // Runs a compute technique that writes float4 values into the
    // structured buffer variable `Result` and reads them back.
    std::vector<float> RunCompute(const char* technique, uint32_t count)
    {
        // The stride of 16 bytes is one float4, so the returned vector holds four floats per
        // element: a count of 8 gives 32.
        Ref<Gpu::Buffer> result = Structured(count, 16, nullptr, Gpu::BIND_UNORDERED_ACCESS);
        Ref<Gpu::UnorderedAccessView> uav;
        EXPECT_EQ(m_device->CreateUnorderedAccessView(result, nullptr, uav.Put()), Gpu::S_OK);
        Var("Result")->AsUnorderedAccessView()->SetUnorderedAccessView(uav);
        ApplyPass(technique);
        m_context->Dispatch(1, 1, 1);
        // The variable is emptied before the view goes out of scope at the end of this function.
        Var("Result")->AsUnorderedAccessView()->SetUnorderedAccessView(nullptr);
        return ReadBuffer<float>(result);
    }

    Ref<Gpu::Effect> m_effect;
};

} // namespace TessTest
