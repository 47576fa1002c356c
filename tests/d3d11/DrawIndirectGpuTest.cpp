// Indirect arguments generated on the GPU: each generator's words from
// structured, raw and append counts (clamping, rounding up to whole groups),
// the argument buffer's creation and refusals, and indirect dispatches and
// draws that run with the generated words.
#include "DrawTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Resource.h"

#include <functional>
#include <string>

using namespace TessTest;
using Tessarine::Core::Ref;
using D3D11::DrawIndirectArgumentBuffer;
using D3D11::GenerateDrawCall;
using D3D11::RawBuffer;
using D3D11::StructuredBuffer;
using Words = std::vector<uint32_t>;

namespace {

// Runs the argument generators on small, known count buffers and checks the words by reading the
// argument buffer back to the CPU. Later tests issue those words as real dispatches and draws, and
// judge them by a counter the shader raises or by the pixels covered. The kind given to Create
// selects the layout throughout: 0 for a draw, 1 for an indexed draw, 2 for a dispatch. A target
// must be created before its generator can fill it, and filled before the indirect call that
// consumes it. The helpers hand out raw pointers, which the tests put into a Ref at once.
class DrawIndirectGpuTest : public DrawGpuFixture {
protected:
    // A structured buffer of uints holding the values.
    StructuredBuffer* Counts(const Words& values)
    {
        auto* buffer = new StructuredBuffer();
        // The element count follows the list, so Counts({0}) is one element holding zero, not an
        // empty buffer.
        EXPECT_TRUE(buffer->Create(uint32_t(values.size()), 4, false, true, values.data()));
        return buffer;
    }
    RawBuffer* RawCount(uint32_t value)
    {
        auto* buffer = new RawBuffer();
        EXPECT_TRUE(buffer->Create(16, true, false));
        // The clear has to come before the upload, or it would wipe the count just written.
        buffer->ClearUnorderedAccessView();
        // With a null box UpdateSubresource writes the whole buffer, so the source must be as long
        // as the buffer. The count sits in the first word, at offset 0.
        const uint32_t words[4] = {value, 0, 0, 0};
        Context()->UpdateSubresource(buffer->GetBuffer(), 0, nullptr, words, 0, 0);
        return buffer;
    }
    // An append buffer whose hidden counter holds the value.
    StructuredBuffer* Append(uint32_t count)
    {
        auto* buffer = new StructuredBuffer();
        EXPECT_TRUE(buffer->CreateAppend(64, 16, false));
        Gpu::UnorderedAccessView* view = buffer->GetUnorderedAccessView();
        // Binding with an initial count sets the hidden counter directly, so no shader has to
        // append anything and the elements themselves stay unwritten.
        Context()->CSSetUnorderedAccessViews(0, 1, &view, &count);
        // Unbinding frees slot 0, so the buffer is not still a compute output when a generator
        // reads from it. A null view has no counter, hence no initial counts.
        Gpu::UnorderedAccessView* none = nullptr;
        Context()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
        return buffer;
    }
    Words Read(Gpu::Buffer* buffer)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(buffer);
        Words words(bytes.size() / 4);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    // Reads the argument buffer and not the twin, so words that got no further than the twin would
    // fail the comparison.
    Words Arguments(DrawIndirectArgumentBuffer& target) { return Read(target.GetArgumentBuffer()); }
};

TEST_F(DrawIndirectGpuTest, CreateFillsTheKindsDefaultsOrTheGivenWords)
{
    // Indexed by kind. A draw takes four words and a dispatch three, padded here to four; an
    // indexed draw takes five, padded to eight. The leading zero makes an unfilled call do
    // nothing, while the ones (instance count, or the Y and Z group counts) mean that filling in
    // the first word is enough for a working call.
    const Words defaults[3] = {{0, 1, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0}};
    for (int32_t kind = 0; kind < 3; ++kind) {
        Ref<DrawIndirectArgumentBuffer> buffer(new DrawIndirectArgumentBuffer());
        ASSERT_TRUE(buffer->Create(kind));
        EXPECT_EQ(buffer->GetKind(), kind);
        EXPECT_EQ(Arguments(*buffer.Get()), defaults[kind]) << "kind " << kind;
        ASSERT_NE(buffer->GetTwin(), nullptr);
        // The twin has one element per argument word, padding included.
        EXPECT_EQ(buffer->GetTwin()->GetElementCount(), defaults[kind].size());
    }
    const uint32_t given[4] = {6, 2, 0, 0};
    Ref<DrawIndirectArgumentBuffer> buffer(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(buffer->Create(0, given));
    EXPECT_EQ(Arguments(*buffer.Get()), (Words{6, 2, 0, 0}));

    LogCapture log;
    // Asking for another kind than the first makes a partial second creation visible, in the kind
    // or in the words checked below.
    EXPECT_FALSE(buffer->Create(2));
    EXPECT_TRUE(HasRecord(log, 2, "false", "DrawIndirectArgumentBuffer.Create: already created"));
    EXPECT_EQ(buffer->GetKind(), 0);
    EXPECT_EQ(Arguments(*buffer.Get()), (Words{6, 2, 0, 0}));

    // A kind with no layout would size the buffers from outside the table.
    Ref<DrawIndirectArgumentBuffer> strange(new DrawIndirectArgumentBuffer());
    EXPECT_FALSE(strange->Create(3));
    EXPECT_FALSE(strange->Create(-1));
    // A refused kind must leave neither buffer behind.
    EXPECT_EQ(strange->GetArgumentBuffer(), nullptr);
    EXPECT_EQ(strange->GetTwin(), nullptr);
}

TEST_F(DrawIndirectGpuTest, GeneratorsWriteTheirWords)
{
    // These Refs own the sources for the whole test; the lambdas below capture them by reference
    // and pass on bare pointers.
    Ref<StructuredBuffer> c65(Counts({65})), c64(Counts({64})), c0(Counts({0})), c1000(Counts({1000}));
    // The first two elements would each give one group of 64, so the three groups expected from
    // 130 prove that index 2 was honoured.
    Ref<StructuredBuffer> third(Counts({1, 2, 130})), c3(Counts({3})), c100(Counts({100})), c5(Counts({5}));
    // 7 and 99 differ so that swapping the instance count and the index count would show.
    Ref<StructuredBuffer> c7(Counts({7})), c99(Counts({99})), c4(Counts({4}));
    Ref<RawBuffer> raw129(RawCount(129)), raw9(RawCount(9));
    struct Case {
        const char* name;
        int32_t kind;
        // The concrete signature here fixes the auto parameters of the generic lambdas in the
        // table.
        std::function<void(GenerateDrawCall&, DrawIndirectArgumentBuffer*)> generate;
        Words expected;
    };
    // Group counts round up: 65 / 64 gives 2, 64 / 64 gives 1 and 0 gives 0. The limit applies to
    // the count before the division: 1000 becomes 100 and so 2 groups, where 1000 unclamped would
    // give 16. Products are formed first, 3 × 100 = 300 giving 5 groups and 100 × 7 = 700 in
    // eights giving 88. Plain draws multiply the count into the first word, 5 × 6 = 30, and the
    // indexed one clamps 4 to 2 before multiplying by 3. Instanced draws put the count in the
    // second word.
    const Case cases[] = {
        {"65 in groups of 64", 2, [&](auto& g, auto* t) { g.GenerateDispatch(t, c65.Get(), 0, 64, 1 << 20); },
         {2, 1, 1, 0}},
        {"64 in groups of 64", 2, [&](auto& g, auto* t) { g.GenerateDispatch(t, c64.Get(), 0, 64, 1 << 20); },
         {1, 1, 1, 0}},
        {"nothing", 2, [&](auto& g, auto* t) { g.GenerateDispatch(t, c0.Get(), 0, 64, 1 << 20); }, {0, 1, 1, 0}},
        {"clamped before dividing", 2, [&](auto& g, auto* t) { g.GenerateDispatch(t, c1000.Get(), 0, 64, 100); },
         {2, 1, 1, 0}},
        {"element index", 2, [&](auto& g, auto* t) { g.GenerateDispatch(t, third.Get(), 2, 64, 1 << 20); },
         {3, 1, 1, 0}},
        {"product in groups of 64", 2, [&](auto& g, auto* t) { g.GenerateDispatch2(t, c3.Get(), c100.Get()); },
         {5, 1, 1, 0}},
        {"product with a literal", 2,
         [&](auto& g, auto* t) { g.GenerateDispatch2Literal(t, c100.Get(), 7, 0, 8, 1 << 20); }, {88, 1, 1, 0}},
        {"raw count", 2, [&](auto& g, auto* t) { g.GenerateDispatchRaw(t, raw129.Get(), 0, 64, 1 << 20); },
         {3, 1, 1, 0}},
        {"draw", 0, [&](auto& g, auto* t) { g.GenerateDraw(t, c5.Get(), 0, 6); }, {30, 1, 0, 0}},
        {"draw of nothing", 0, [&](auto& g, auto* t) { g.GenerateDraw(t, c0.Get(), 0, 6); }, {0, 1, 0, 0}},
        {"raw draw", 0, [&](auto& g, auto* t) { g.GenerateDrawRaw(t, raw9.Get(), 0, 3); }, {27, 1, 0, 0}},
        {"indexed, clamped", 1, [&](auto& g, auto* t) { g.GenerateDrawIndexed(t, c4.Get(), 0, 3, 2); },
         {6, 1, 0, 0, 0, 0, 0, 0}},
        {"raw indexed", 1, [&](auto& g, auto* t) { g.GenerateDrawIndexedRaw(t, raw9.Get()); },
         {54, 1, 0, 0, 0, 0, 0, 0}},
        {"instanced", 0, [&](auto& g, auto* t) { g.GenerateDrawInstanced(t, c7.Get(), 0, 36); }, {36, 7, 0, 0}},
        {"indexed instanced", 1, [&](auto& g, auto* t) { g.GenerateDrawIndexedInstanced(t, c7.Get(), 0, 12); },
         {12, 7, 0, 0, 0, 0, 0, 0}},
        {"index count buffer", 0,
         [&](auto& g, auto* t) { g.GenerateDrawInstancedIndexCountBuffer(t, c7.Get(), 0, c99.Get()); },
         {99, 7, 0, 0}},
        {"indexed, index count buffer", 1,
         [&](auto& g, auto* t) { g.GenerateDrawIndexedInstancedIndexCountBuffer(t, c7.Get(), 0, c99.Get()); },
         {99, 7, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new target per case keeps one generator's words from passing as the next one's.
        Ref<DrawIndirectArgumentBuffer> target(new DrawIndirectArgumentBuffer());
        ASSERT_TRUE(target->Create(c.kind));
        c.generate(*target->GetGenerator(), target.Get());
        EXPECT_EQ(Arguments(*target.Get()), c.expected) << c.name;
    }
}

TEST_F(DrawIndirectGpuTest, AppendCountersAndMultipliedCounts)
{
    Ref<StructuredBuffer> appended(Append(10));
    Ref<DrawIndirectArgumentBuffer> draw(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(draw->Create(0));
    // Given an append buffer, the raw generator takes the hidden counter as its count, not the
    // contents. No multiplier is passed, so the default of six applies: 10 × 6 = 60.
    draw->GetGenerator()->GenerateDrawRaw(draw.Get(), appended.Get());
    EXPECT_EQ(Arguments(*draw.Get()), (Words{60, 1, 0, 0})) << "six vertices per appended element";

    Ref<DrawIndirectArgumentBuffer> dispatch(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(2));
    // 10 elements in groups of 4 round up to 3.
    dispatch->GetGenerator()->GenerateDispatchRaw(dispatch.Get(), appended.Get(), 0, 4, 1 << 20);
    EXPECT_EQ(Arguments(*dispatch.Get()), (Words{3, 1, 1, 0}));

    // The counter straight into the first word.
    EXPECT_TRUE(dispatch->UpdateCountBuffer(appended.Get()));
    // The counter arrives undivided, replacing the 3 from before, and the two ones after it
    // survive.
    EXPECT_EQ(Arguments(*dispatch.Get()), (Words{10, 1, 1, 0}));

    // The product buffer has a second element so that a write past the first would show.
    Ref<StructuredBuffer> a(Counts({6})), b(Counts({7})), big(Counts({4096})), product(Counts({0, 0}));
    dispatch->GetGenerator()->MultiplyCount(product.Get(), a.Get(), b.Get());
    EXPECT_EQ(Read(product->GetBuffer()), (Words{42, 0}));
    // 4096 × 4096 is 16,777,216, well above the limit but still within 32 bits, so this tests the
    // clamp and not overflow.
    dispatch->GetGenerator()->MultiplyCount(product.Get(), big.Get(), big.Get());
    EXPECT_EQ(Read(product->GetBuffer()), (Words{1048576, 0})) << "clamped to 1,048,576";
}

TEST_F(DrawIndirectGpuTest, CallsOfAnotherKindOrUncreatedAreRefused)
{
    LogCapture log;
    Ref<DrawIndirectArgumentBuffer> draw(new DrawIndirectArgumentBuffer());
    EXPECT_FALSE(draw->DrawInstances());
    EXPECT_TRUE(HasRecord(log, 2, "false", "DrawIndirectArgumentBuffer.DrawInstances: not created"));
    EXPECT_FALSE(draw->UpdateCountBuffer());
    EXPECT_TRUE(HasRecord(log, 2, "false", "DrawIndirectArgumentBuffer.UpdateCountBuffer: not created"));
    ASSERT_TRUE(draw->Create(0));
    // Once created, a call of the wrong kind is still refused, but logged as a warning at level 1
    // instead of the level 2 failure used before creation.
    EXPECT_FALSE(draw->Dispatch());
    EXPECT_TRUE(HasRecord(log, 1, "",
                          "Warning: using Dispatch() with DrawIndirectArgumentBuffer not initialised for Dispatch."));
    EXPECT_FALSE(draw->DrawIndexedInstances());
    EXPECT_TRUE(HasRecord(log, 1, "",
                          "Warning: using DrawIndexedInstances() with DrawIndirectArgumentBuffer not initialised for "
                          "DrawIndexedInstanced."));
    Ref<DrawIndirectArgumentBuffer> dispatch(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(2));
    EXPECT_FALSE(dispatch->DrawInstances());
    EXPECT_TRUE(HasRecord(log, 1, "",
                          "Warning: using DrawInstances() with DrawIndirectArgumentBuffer not initialised for "
                          "DrawInstanced."));

    // Below feature level 11_0 only the twin exists.
    m_device->SetFeatureLevel(0xA000);
    // Created after the feature level is lowered, since the missing argument buffer is decided at
    // creation.
    Ref<DrawIndirectArgumentBuffer> old(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(old->Create(2));
    EXPECT_EQ(old->GetArgumentBuffer(), nullptr);
    ASSERT_NE(old->GetTwin(), nullptr);
    // The twin still receives the defaults of its kind.
    EXPECT_EQ(Read(old->GetTwin()->GetBuffer()), (Words{0, 1, 1, 0}));
    EXPECT_FALSE(old->Dispatch());
    // Create returned true, yet the indirect call reports "not created", because it needs the
    // argument buffer and not just the twin.
    EXPECT_TRUE(HasRecord(log, 2, "false", "DrawIndirectArgumentBuffer.Dispatch: not created"));
    EXPECT_FALSE(old->UpdateCountBuffer());
}

// One thread per group adds one, so Groups[0] ends as the number of groups dispatched. The add is
// interlocked because groups may run at the same time.
const char* kCountGroups = R"(
RWStructuredBuffer<uint> Groups : GROUPS;
[numthreads(1, 1, 1)] void CS(uint3 id : SV_GroupID) { InterlockedAdd(Groups[0], 1); }
technique11 CountGroups { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)";

// Positions come from the vertex and instance ids alone, so no vertex buffer is needed. Each
// instance is 0.5 wide in clip space, 16 of the 64 pixels: instance 2 spans x from 0 to 0.5,
// pixels 32 to 48. Culling is off, so the winding of the corners does not matter.
const char* kCoverFromId = R"(
static const float2 Corners[6] = { float2(-1, 1), float2(1, 1), float2(-1, -1), float2(-1, -1), float2(1, 1), float2(1, -1) };
float4 VS(uint id : SV_VertexID, uint instance : SV_InstanceID) : SV_Position
{
    // Instance i covers the i-th quarter of the target from the left.
    float2 c = Corners[id % 6];
    return float4((c.x * 0.5 + 0.5) * 0.5 - 1 + instance * 0.5, c.y, 0, 1);
}
float4 PS() : SV_Target { return float4(1, 1, 1, 1); }
RasterizerState NoCull { CullMode = NONE; };
technique11 Cover { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));
                              SetRasterizerState(NoCull); } }
)";

TEST_F(DrawIndirectGpuTest, IndirectCallsRunWithTheGeneratedWords)
{
    Ref<D3D11::Shader> counter = Make(kCountGroups);
    ASSERT_TRUE(counter);
    Ref<StructuredBuffer> groups(Counts({0}));
    Ref<StructuredBuffer> count(Counts({65}));
    Ref<DrawIndirectArgumentBuffer> dispatch(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(2));
    dispatch->GetGenerator()->GenerateDispatch(dispatch.Get(), count.Get(), 0, 64, 1 << 20);
    counter->GetParamBySemantic("GROUPS")->SetUnorderedAccessView(groups->GetUnorderedAccessView());
    ASSERT_TRUE(counter->SetTechnique(counter->GetTechnique("CountGroups")));
    ASSERT_EQ(counter->Begin(), 1u);
    ASSERT_TRUE(counter->BeginPass(0));
    // The indirect call goes between BeginPass and EndPass, while the pass's compute shader is in
    // place.
    EXPECT_TRUE(dispatch->Dispatch());
    counter->EndPass();
    counter->End();
    // 65 elements make two groups; 65 here would mean the count was passed on undivided.
    EXPECT_EQ(Read(groups->GetBuffer()), (Words{2}));

    // Three instances of six vertices: three quarters of the target.
    Ref<D3D11::Shader> cover = Make(kCoverFromId);
    ASSERT_TRUE(cover);
    Ref<StructuredBuffer> instances(Counts({3}));
    Ref<DrawIndirectArgumentBuffer> draw(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(draw->Create(0));
    // Produces the words 6, 3, 0, 0: six vertices for each of three instances.
    draw->GetGenerator()->GenerateDrawInstanced(draw.Get(), instances.Get(), 0, 6);
    Context()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ASSERT_TRUE(cover->SetTechnique(cover->GetTechnique("Cover")));
    const auto& pass = cover->GetTechnique("Cover")->GetPasses()[0];
    // No vertex elements are described, as the shader reads system values only; the layout is made
    // against the pass's own input signature.
    D3D11::InputLayout* layout = cover->GetInputLayout(nullptr, 0, pass.m_inputSignature, pass.m_inputSignatureSize);
    ASSERT_NE(layout, nullptr);
    Context()->IASetInputLayout(layout->GetLayout());
    ASSERT_TRUE(cover->BeginPass(0));
    EXPECT_TRUE(draw->DrawInstances());
    cover->EndPass();
    const auto pixels = ReadPixels();
    EXPECT_EQ(CountNear(pixels, {255, 255, 255, 255}, 0, 0, 48, kSize), size_t(48) * kSize);
    // The last quarter keeps the fixture's clear colour, which shows that no fourth instance was
    // drawn.
    EXPECT_EQ(CountNear(pixels, {0, 0, 0, 0}, 48, 0, kSize, kSize), size_t(16) * kSize);
    Context()->ClearState(); // the layout goes with the effect
}

// One effect as the ray passes use it: a pass writes a count, a pass turns
// it into group counts in the argument buffer's twin, and the next pass runs
// indirectly. Each round must run with the count of its own round.
TEST_F(DrawIndirectGpuTest, GroupCountsWrittenByAPassReachTheNextIndirectDispatch)
{
    Ref<D3D11::Shader> effect = Make(ReadTestEffect("count-then-dispatch.fx"));
    ASSERT_TRUE(effect);
    // Shared by all rounds, as is the argument buffer, so a value left from an earlier round could
    // reach a later one and be caught.
    Ref<StructuredBuffer> count(Counts({0}));
    Ref<DrawIndirectArgumentBuffer> dispatch(new DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(2));
    // An ASSERT that fails in here leaves the lambda, not the test. The producing passes run as a
    // single direct group; the last one takes its size from the argument buffer.
    auto run = [&](const char* technique, bool indirect) {
        ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique(technique)));
        ASSERT_EQ(effect->Begin(), 1u);
        ASSERT_TRUE(effect->BeginPass(0));
        if (indirect)
            EXPECT_TRUE(dispatch->Dispatch());
        else
            Context()->Dispatch(1, 1, 1);
        effect->EndPass();
        effect->End();
    };
    struct Round {
        uint32_t produced, groups;
    };
    // The expected groups are the counts divided by 64 and rounded up. They rise and then fall,
    // and no two are equal, so running a round with its predecessor's words gives a wrong total.
    for (const Round& round : {Round{130, 3}, Round{300, 5}, Round{64, 1}}) {
        // The shader only adds to this counter, so every round needs one that starts at zero.
        Ref<StructuredBuffer> groups(Counts({0}));
        effect->GetParamBySemantic("PRODUCED")->SetUInt(round.produced);
        effect->GetParamBySemantic("RWCOUNT")->SetUnorderedAccessView(count->GetUnorderedAccessView());
        run("Produce", false);
        // Direct3D 11 does not keep a resource bound for writing and reading at once, so the write
        // view is released before the same buffer is bound as COUNT.
        effect->GetParamBySemantic("RWCOUNT")->SetUnorderedAccessView(nullptr);
        effect->GetParamBySemantic("COUNT")->SetShaderResourceView(count->GetShaderResourceView());
        // The pass writes to the twin because a Direct3D 11 buffer cannot be both structured and a
        // source of indirect arguments.
        effect->GetParamBySemantic("RWDRAWCALL")->SetUnorderedAccessView(dispatch->GetTwin()->GetUnorderedAccessView());
        run("Generate", false);
        // Without an argument this brings the twin's words into the argument buffer. Left out, the
        // dispatch below would run with the words of the round before, or with the default of zero
        // groups in the first round.
        EXPECT_TRUE(dispatch->UpdateCountBuffer());
        effect->GetParamBySemantic("GROUPS")->SetUnorderedAccessView(groups->GetUnorderedAccessView());
        run("CountGroups", true);
        EXPECT_EQ(Read(groups->GetBuffer()), (Words{round.groups})) << round.produced << " elements";
        // Releases the read view so that the next round can bind the buffer for writing again.
        effect->GetParamBySemantic("COUNT")->SetShaderResourceView(nullptr);
    }
}

} // namespace
