/*
 * Runs a one- or two-dimensional Fourier transform on the GPU as a chain of compute passes over
 * raw buffers. Create checks the size, takes the shared effect and has Precompute make two scratch
 * buffers. The forward and inverse calls both lead to Transform, which plans the passes and moves
 * the data through the scratch buffers into the output. Release gives everything back and lets
 * Create run again. The instances share one effect through g_effect, so Transform sets its
 * parameters anew.
 */
#include "d3d11/FFT.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

SharedEffect g_effect("FFTShader", "FFT.fx");

constexpr const char* kFFTSource = "FFT";
constexpr uint32_t kMaxSide = 16384;
// At 8 bytes a value this makes 2^29 bytes at most, which fits the 32-bit byte counts below. 16384
// x 4096 is just allowed, 16384 x 8192 is refused.
constexpr uint32_t kMaxValues = 1u << 26;
constexpr uint32_t kThreadsPerGroup = 64;
constexpr uint32_t kMaxGroupsPerRow = 65535;
constexpr uint32_t kScratchBuffers = 2;

// Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, while 6 & 5 is 4. Zero
// itself is refused by the first test.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

void UnbindComputeViews()
{
    Gpu::Context* context = GetGpuContext();
    if (!context) return;
    // Direct3D 11 does not let a resource be read through a shader resource view while it is bound
    // for writing, so slots 0 to 7 are emptied to free the output for later reads.
    Gpu::UnorderedAccessView* none[8] = {};
    context->CSSetUnorderedAccessViews(0, 8, none, nullptr);
}

} // namespace

FFT::~FFT()
{
    Release();
}

bool FFT::Create(uint32_t width, uint32_t height)
{
    if (m_created) {
        TESS_LOG(1, kFFTSource, "") << "Already created FFT.";
        return false;
    }
    // m_loaded survives a Create that fails on the size, so a retry does not take a second
    // reference that Release would not give back.
    if (!m_loaded) {
        m_shader = g_effect.Acquire();
        m_loaded = true;
    }
    m_width = width;
    m_height = height;
    m_depth = 0;
    // The height decides first: 1 x 8 counts as two-dimensional, although Transform then has no
    // row pass for it. 8 x 0 and 8 x 1 are both one-dimensional, and rows below turns the 0 into
    // 1.
    if (height >= 2) m_dimensions = 2;
    else if (width >= 2) m_dimensions = 1;
    else {
        m_dimensions = 0;
        TESS_LOG(1, kFFTSource, "") << "Failed to create FFT - invalid dimension count.";
        return false;
    }
    const uint32_t rows = std::max(height, 1u);
    const bool sizeOk = IsPowerOfTwo(width) && IsPowerOfTwo(rows) && width <= kMaxSide && rows <= kMaxSide &&
                        uint64_t(width) * rows <= kMaxValues;
    if (!sizeOk || !m_shader || !m_shader->GetTechnique("StockhamPass") || !GetGpuContext()) {
        TESS_LOG(1, kFFTSource, "") << "Failed to create FFT.";
        return false;
    }
    // Set before the call, since Precompute refuses to work without it.
    m_created = true;
    return Precompute();
}

bool FFT::Precompute()
{
    if (!m_created) {
        TESS_LOG(1, kFFTSource, "") << "FFT not inited.";
        return false;
    }
    m_forwardScale = 1.0f;
    m_inverseScale = 1.0f;
    // 8 bytes a value, so a size of 8 x 4 needs 256 bytes in each scratch buffer.
    const uint32_t bytes = m_width * std::max(m_height, 1u) * 8;
    m_temporaryCount = 0;
    bool ok = true;
    for (uint32_t i = 0; i < kTemporaryCount; ++i) {
        if (m_temporaries[i]) m_temporaries[i]->Release();
        m_temporaries[i] = nullptr;
        // The loop visits all the slots to release old buffers but refills just the first
        // kScratchBuffers; the others stay null.
        if (i >= kScratchBuffers) continue;
        m_temporaries[i] = new RawBuffer();
        if (!m_temporaries[i]->Create(bytes, true, false)) ok = false;
        ++m_temporaryCount;
    }
    if (!ok) {
        TESS_LOG(1, kFFTSource, "") << "Failed to precompute FFT.";
        return false;
    }
    return true;
}

bool FFT::ForwardTransform(RawBuffer* output, RawBuffer* input)
{
    if (!m_created) {
        TESS_LOG(1, kFFTSource, "") << "FFT not inited.";
        return false;
    }
    const bool ok = Transform(output, input, -1.0f, "Failed to forward transform FFT.");
    UnbindComputeViews();
    return ok;
}

bool FFT::InverseTransform(RawBuffer* output, RawBuffer* input)
{
    if (!m_created) {
        TESS_LOG(1, kFFTSource, "") << "FFT not inited.";
        return false;
    }
    UnbindComputeViews();
    const bool ok = Transform(output, input, 1.0f, "Failed to inverse transform FFT.");
    UnbindComputeViews();
    return ok;
}

bool FFT::Transform(RawBuffer* output, RawBuffer* input, float sign, const char* failure)
{
    Gpu::Context* context = GetGpuContext();
    const uint32_t rows = std::max(m_height, 1u);
    const uint32_t bytes = m_width * rows * 8;
    const bool buffersOk = output && input && output->GetUnorderedAccessView() && input->GetShaderResourceView() &&
                           output->GetSize() >= bytes && input->GetSize() >= bytes &&
                           m_temporaryCount == kScratchBuffers;
    if (!context || !buffersOk) {
        TESS_LOG(1, kFFTSource, "") << failure;
        return false;
    }
    // The passes: rows first (log2 width), then columns (log2 height).
    struct Pass {
        uint32_t length, span, stride, lineStride, lines;
    };
    // The limits in Create allow at most 2^26 values, and a pass stands for one factor of two, so
    // no more than 26 entries are used.
    Pass passes[64];
    uint32_t count = 0;
    for (uint32_t span = 1; span < m_width; span *= 2) passes[count++] = {m_width, span, 1, m_width, rows};
    if (m_dimensions == 2)
        for (uint32_t span = 1; span < rows; span *= 2) passes[count++] = {rows, span, m_width, 1, m_width};

    RawBuffer* source = input;
    if (input == output && count > 0) {
        // Never read and write one buffer in a pass.
        context->CopyResource(m_temporaries[1]->GetBuffer(), input->GetBuffer());
        // The copy has to be in scratch 1, because pass 0 writes scratch 0 when it is not the last
        // pass. Pass 1 may overwrite the copy, which has been read by then.
        source = m_temporaries[1];
    }
    if (count == 0) {
        if (input != output) context->CopyResource(output->GetBuffer(), input->GetBuffer());
        return true;
    }
    ShaderParam* sourceParam = m_shader->GetParamBySemantic("FFTSOURCE");
    ShaderParam* destinationParam = m_shader->GetParamBySemantic("FFTDESTINATION");
    const float scale = sign < 0 ? m_forwardScale : m_inverseScale;
    if (ShaderParam* p = m_shader->GetParamBySemantic("FFTSIGN")) p->SetFloat(sign);
    for (uint32_t i = 0; i < count; ++i) {
        const Pass& pass = passes[i];
        // The last pass writes the output and the earlier ones alternate: five passes go to
        // scratch 0, 1, 0, 1 and then the output.
        RawBuffer* destination = i + 1 == count ? output : m_temporaries[i % 2];
        // One thread per pair of values. 4096 x 4096 needs 8388608 threads, or 131072 groups of
        // 64; Direct3D 11 allows 65535 groups per dimension, so the grid becomes 65535 x 3, with
        // some threads to spare. The length is at least 2, so groupsX is never 0 in the division.
        const uint32_t threads = pass.length / 2 * pass.lines;
        const uint32_t groups = (threads + kThreadsPerGroup - 1) / kThreadsPerGroup;
        const uint32_t groupsX = std::min(groups, kMaxGroupsPerRow);
        const uint32_t groupsY = (groups + groupsX - 1) / groupsX;
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTLENGTH")) p->SetUInt(pass.length);
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTSPAN")) p->SetUInt(pass.span);
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTSTRIDE")) p->SetUInt(pass.stride);
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTLINESTRIDE")) p->SetUInt(pass.lineStride);
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTLINES")) p->SetUInt(pass.lines);
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTTHREADSPERROW")) p->SetUInt(groupsX * kThreadsPerGroup);
        // The scale goes into the last pass alone; given to all of them it would be multiplied in
        // once per pass.
        if (ShaderParam* p = m_shader->GetParamBySemantic("FFTSCALE")) p->SetFloat(i + 1 == count ? scale : 1.0f);
        if (sourceParam) sourceParam->SetShaderResourceView(source->GetShaderResourceView());
        if (destinationParam) destinationParam->SetUnorderedAccessView(destination->GetUnorderedAccessView());
        if (DispatchTechnique(m_shader, "StockhamPass", groupsX, groupsY, 1) == 0) {
            TESS_LOG(1, kFFTSource, "") << failure;
            return false;
        }
        source = destination;
    }
    // The effect is shared and can outlive these buffers, so their views are taken out of its
    // parameters.
    if (sourceParam) sourceParam->SetShaderResourceView(nullptr);
    if (destinationParam) destinationParam->SetUnorderedAccessView(nullptr);
    return true;
}

void FFT::Release()
{
    for (RawBuffer*& buffer : m_temporaries) {
        if (buffer) buffer->Release();
        buffer = nullptr;
    }
    m_temporaryCount = 0;
    m_created = false;
    // m_shader can be null with m_loaded set, when no effect file was found; there is then no
    // reference to give back.
    if (m_loaded && m_shader) g_effect.Release();
    m_shader = nullptr;
    m_loaded = false;
    m_dimensions = 0;
    m_width = m_height = m_depth = 0;
}

} // namespace Tessarine::D3D11
