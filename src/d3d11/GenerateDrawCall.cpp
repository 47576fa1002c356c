/*
 * Runs tiny compute dispatches that turn element counts held in GPU buffers into the arguments of
 * indirect draws and dispatches, so the CPU need not read the counts back. Most public methods
 * pack their arguments into an Inputs value and pass it with a technique name to Generate, which
 * sets the effect's parameters, dispatches one group into the target's twin buffer and then
 * updates the target. Counts come from structured buffers, raw buffers or the hidden counter of an
 * append buffer, which WithAppendCount first copies into a borrowed raw buffer. The effect is
 * shared, so parameters are set anew for each generation.
 */
#include "d3d11/GenerateDrawCall.h"

#include "d3d11/DeviceAccess.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"

namespace Tessarine::D3D11 {

namespace {

SharedEffect g_generateDrawCallEffect("GenerateDrawCallShader", "GenerateDrawCall.fx");

// GenerateDispatch2 uses these two values in place of the ones its caller passes.
constexpr uint32_t kDispatch2PerGroup = 64;
constexpr uint32_t kDispatch2MaxElements = 4194304;
constexpr uint32_t kMultiplyMaxElements = 1048576;
// Fixed vertex and index counts per element, used by the append-buffer form of GenerateDrawRaw and
// by GenerateDrawIndexedRaw.
constexpr uint32_t kAppendDrawVertices = 6;
constexpr uint32_t kRawIndexedIndices = 6;

// Looked up at each use and null while there is no render device, so callers must test the result.
RenderTargetCache* Cache()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

GenerateDrawCall::GenerateDrawCall()
{
    // The effect may be null when it cannot be acquired; the methods that use it test for that
    // before touching a parameter.
    m_shader = g_generateDrawCallEffect.Acquire();
    AddDeviceListener(this);
}

GenerateDrawCall::~GenerateDrawCall()
{
    // Listening stops before the effect is given back, so the object is off the listener list by
    // the time its shader pointer is cleared. Release is called only to balance an Acquire that
    // succeeded.
    RemoveDeviceListener(this);
    if (m_shader) g_generateDrawCallEffect.Release();
    m_shader = nullptr;
}

// Needs a non-null m_shader, which both callers check. Fields the caller left alone are written
// too, null buffers included, so no value from an earlier technique lingers in the shared effect.
// A semantic the effect does not have is skipped.
void GenerateDrawCall::SetInputs(const Inputs& inputs)
{
    if (ShaderParam* p = m_shader->GetParamBySemantic("COUNTBUFFER")) p->SetStructuredBuffer(inputs.count);
    if (ShaderParam* p = m_shader->GetParamBySemantic("COUNTBUFFER2")) p->SetStructuredBuffer(inputs.count2);
    if (ShaderParam* p = m_shader->GetParamBySemantic("RAWCOUNTBUFFER")) p->SetRawBuffer(inputs.rawCount);
    if (ShaderParam* p = m_shader->GetParamBySemantic("INDEXCOUNTBUFFER")) p->SetStructuredBuffer(inputs.indexCount);
    if (ShaderParam* p = m_shader->GetParamBySemantic("COUNTBUFFERELEMINDEX")) p->SetUInt(inputs.elementIndex);
    if (ShaderParam* p = m_shader->GetParamBySemantic("ELEMENTSPERGROUP")) p->SetUInt(inputs.elementsPerGroup);
    if (ShaderParam* p = m_shader->GetParamBySemantic("MAXELEMENTS")) p->SetUInt(inputs.maxElements);
    if (ShaderParam* p = m_shader->GetParamBySemantic("NUMINDICES")) p->SetUInt(inputs.numIndices);
    if (ShaderParam* p = m_shader->GetParamBySemantic("COUNTVALUE")) p->SetUInt(inputs.countValue);
}

// The shader writes to the target's twin, a structured buffer, through an unordered access view.
// Without a target or an effect nothing happens at all.
void GenerateDrawCall::Generate(DrawIndirectArgumentBuffer* target, const char* technique, const Inputs& inputs)
{
    if (!m_shader || !target) return;
    SetInputs(inputs);
    StructuredBuffer* twin = target->GetTwin();
    ShaderParam* output = m_shader->GetParamBySemantic("RWDISPATCHBUFFER");
    if (output && twin) {
        output->SetUnorderedAccessView(twin->GetUnorderedAccessView());
        // One group is enough, as the shader produces a single set of arguments, not one result
        // per element.
        DispatchTechnique(m_shader, technique, 1, 1, 1);
        // Cleared again so that the shared effect does not hold on to this twin's view after the
        // dispatch.
        output->SetUnorderedAccessView(nullptr);
    }
    // Must follow the dispatch, which fills the twin. It is also called when the output parameter
    // or the twin is absent.
    target->UpdateCountBuffer(nullptr);
}

template <class Run>
void GenerateDrawCall::WithAppendCount(StructuredBuffer* appendBuffer, Run run)
{
    // An append buffer's counter lives with its unordered access view and cannot be read as
    // ordinary buffer data, so it is copied into a 16-byte raw buffer on loan from the cache.
    RenderTargetCache* cache = Cache();
    RawBuffer* raw = cache ? cache->GetRawBuffer(16) : nullptr;
    if (appendBuffer && appendBuffer->GetUnorderedAccessView() && raw) appendBuffer->CopyCountTo(raw);
    // Called even when no raw buffer was obtained, so the callback must accept null. The buffer is
    // on loan only until the call returns, so the callback must not keep the pointer.
    run(raw);
    if (raw) cache->UnlockCacheEntry(cache->GetRawBufferList(), raw);
}

// The element index comes last here, while the public methods take it right after the count; mind
// the order when forwarding, since all three numbers have the same type.
GenerateDrawCall::Inputs GenerateDrawCall::Counted(StructuredBuffer* count, uint32_t perElement,
                                                   uint32_t maxElements, uint32_t elementIndex)
{
    Inputs in;
    in.count = count;
    in.elementsPerGroup = perElement;
    in.maxElements = maxElements;
    in.elementIndex = elementIndex;
    return in;
}

// The raw counterpart of Counted. It takes no element index, so that field keeps its default.
GenerateDrawCall::Inputs GenerateDrawCall::RawCounted(RawBuffer* count, uint32_t perElement, uint32_t maxElements)
{
    Inputs in;
    in.rawCount = count;
    in.elementsPerGroup = perElement;
    in.maxElements = maxElements;
    return in;
}

void GenerateDrawCall::GenerateDispatch(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                        uint32_t elementIndex, uint32_t elementsPerGroup, uint32_t maxElements)
{
    Generate(target, "GenerateDispatch", Counted(count, elementsPerGroup, maxElements, elementIndex));
}

// The three unnamed numbers are accepted but have no effect; the file's constants are used
// whatever the caller passes. Both counts reach the shader, the second through COUNTBUFFER2.
void GenerateDrawCall::GenerateDispatch2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countA,
                                         StructuredBuffer* countB, uint32_t, uint32_t, uint32_t)
{
    Inputs in = Counted(countA, kDispatch2PerGroup, kDispatch2MaxElements);
    in.count2 = countB;
    Generate(target, "GenerateDispatch2", in);
}

void GenerateDrawCall::GenerateDispatch2Literal(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                                uint32_t factor, uint32_t, uint32_t elementsPerGroup,
                                                uint32_t maxElements)
{
    Inputs in = Counted(count, elementsPerGroup, maxElements);
    // The second operand is a plain number here, sent as COUNTVALUE, where GenerateDispatch2 binds
    // a second buffer.
    in.countValue = factor;
    Generate(target, "GenerateDispatch2Literal", in);
}

void GenerateDrawCall::GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t,
                                           uint32_t elementsPerGroup, uint32_t maxElements)
{
    Generate(target, "GenerateDispatchRaw", RawCounted(count, elementsPerGroup, maxElements));
}

void GenerateDrawCall::GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, StructuredBuffer* appendBuffer,
                                           uint32_t ignored, uint32_t elementsPerGroup, uint32_t maxElements)
{
    WithAppendCount(appendBuffer, [&](RawBuffer* raw) {
        // The RawBuffer pointer selects the other overload, so this does not call itself. That
        // overload disregards the ignored value as well.
        GenerateDispatchRaw(target, raw, ignored, elementsPerGroup, maxElements);
    });
}

void GenerateDrawCall::GenerateDraw(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t,
                                    uint32_t verticesPerElement, uint32_t)
{
    // ELEMENTSPERGROUP carries the vertices per element for draws. The element index and the
    // maximum are not forwarded, so changing them at a call site changes nothing.
    Generate(target, "GenerateDraw", Counted(count, verticesPerElement));
}

void GenerateDrawCall::GenerateDrawRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t,
                                       uint32_t verticesPerElement, uint32_t)
{
    Generate(target, "GenerateDrawRaw", RawCounted(count, verticesPerElement));
}

void GenerateDrawCall::GenerateDrawRaw(DrawIndirectArgumentBuffer* target, StructuredBuffer* appendBuffer, uint32_t,
                                       uint32_t)
{
    // The five arguments and the RawBuffer pointer lead to the overload above. Its two zeros fill
    // parameters it does not use, and each appended element counts as six vertices.
    WithAppendCount(appendBuffer,
                    [&](RawBuffer* raw) { GenerateDrawRaw(target, raw, 0, kAppendDrawVertices, 0); });
}

void GenerateDrawCall::GenerateDrawIndexed(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                           uint32_t elementIndex, uint32_t indicesPerElement, uint32_t maxElements)
{
    // Unlike the other draw methods, this one forwards the element index and the maximum as well.
    Generate(target, "GenerateDrawIndexed", Counted(count, indicesPerElement, maxElements, elementIndex));
}

void GenerateDrawCall::GenerateDrawIndexedRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t,
                                              uint32_t, uint32_t)
{
    // The caller's three numbers are unused; six indices per element is fixed here.
    Generate(target, "GenerateDrawIndexedRaw", RawCounted(count, kRawIndexedIndices));
}

// Shared by the four instanced methods. The count buffer supplies the number of instances, hence
// one per element, and the size of an instance comes either from perInstance or from
// perInstanceBuffer. Callers fill one and pass 0 or null for the other, and the technique name
// must match that choice.
void GenerateDrawCall::Instanced(DrawIndirectArgumentBuffer* target, const char* technique, StructuredBuffer* count,
                                 uint32_t perInstance, StructuredBuffer* perInstanceBuffer)
{
    Inputs in = Counted(count, 1);
    in.numIndices = perInstance;
    in.indexCount = perInstanceBuffer;
    Generate(target, technique, in);
}

void GenerateDrawCall::GenerateDrawInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t,
                                             uint32_t vertexCount, uint32_t)
{
    Instanced(target, "GenerateDrawInstanced", count, vertexCount, nullptr);
}

void GenerateDrawCall::GenerateDrawIndexedInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                                    uint32_t, uint32_t indexCount, uint32_t)
{
    Instanced(target, "GenerateDrawIndexedInstanced", count, indexCount, nullptr);
}

void GenerateDrawCall::GenerateDrawInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target,
                                                             StructuredBuffer* count, uint32_t,
                                                             StructuredBuffer* indexCount, uint32_t)
{
    // The size of an instance is read from the indexCount buffer, so the literal is 0.
    Instanced(target, "GenerateDrawInstancedIndexCountBuffer", count, 0, indexCount);
}

void GenerateDrawCall::GenerateDrawIndexedInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target,
                                                                    StructuredBuffer* count, uint32_t,
                                                                    StructuredBuffer* indexCount, uint32_t)
{
    Instanced(target, "GenerateDrawIndexedInstancedIndexCountBuffer", count, 0, indexCount);
}

// Writes straight into the caller's structured buffer, with no twin and no argument buffer to
// update. It therefore bypasses Generate and has to repeat its checks, SetInputs call and view
// clearing. The last two parameters are unused.
void GenerateDrawCall::MultiplyCount(StructuredBuffer* output, StructuredBuffer* countA, StructuredBuffer* countB,
                                     uint32_t, uint32_t)
{
    if (!m_shader || !output) return;
    Inputs in = Counted(countA, 1, kMultiplyMaxElements);
    in.count2 = countB;
    SetInputs(in);
    if (ShaderParam* p = m_shader->GetParamBySemantic("RWDISPATCHBUFFER")) {
        p->SetUnorderedAccessView(output->GetUnorderedAccessView());
        DispatchTechnique(m_shader, "MultiplyCount", 1, 1, 1);
        p->SetUnorderedAccessView(nullptr);
    }
}

void GenerateDrawCall::DummyDispatch()
{
    RenderTargetCache* cache = Cache();
    if (!m_shader || !cache) return;
    // Borrowed from the cache for this one dispatch and cleared, so the shader has a valid output
    // without any caller's buffer being touched.
    StructuredBuffer* scratch = cache->GetStructuredBuffer(4, 4, false, false);
    if (!scratch) return;
    scratch->ClearUnorderedAccessView(0);
    if (ShaderParam* p = m_shader->GetParamBySemantic("RWDISPATCHBUFFER")) {
        p->SetUnorderedAccessView(scratch->GetUnorderedAccessView());
        DispatchTechnique(m_shader, "DummyDispatch", 1, 1, 1);
        p->SetUnorderedAccessView(nullptr);
    }
    // Reached even when the output parameter is missing, so the borrowed buffer goes back to the
    // cache either way.
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), scratch);
}

} // namespace Tessarine::D3D11
