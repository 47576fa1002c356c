/*
 * Samples one point of a linked image with a compute shader and turns its colour into a modifier
 * value. TakeSample, reached from Render and ProcessFrame, dispatches the shader into one GPU
 * buffer of a ring, copies that to the read-back buffer of the same slot, then reads the slot that
 * ReadSlot picks and passes the colour to NextSampledValue. m_frameCount drives both the slots and
 * the start of smoothing, so it advances once per completed sample. ApplyToEnvelope only scales
 * and publishes the last value read.
 */
#include "fwd/modifiers/VideoSamplerModifierNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace Tessarine::Fwd {

namespace {

// The flag itself is not needed; its initialiser makes the listing call during static
// initialisation.
[[maybe_unused]] const bool g_videoSamplerModifierNodeParametersListed =
        Scenegraph::ListParameterTable("VideoSamplerModifierNode", kVideoSamplerModifierNodeParameters);

// One effect serves the whole class: TakeShared fills this pointer on first use, and each instance
// gives its reference back in its destructor.
BaseShader* g_videoSamplerShader = nullptr;

// One element: the sampled colour's four floats.
constexpr uint32_t kElementSize = 16;

} // namespace

VideoSamplerModifierNode::VideoSamplerModifierNode()
{
    Scenegraph::NameParameters(*this, kVideoSamplerModifierNodeParameters);
}

VideoSamplerModifierNode::~VideoSamplerModifierNode() { ReleaseShared(m_shader, g_videoSamplerShader); }

uint32_t VideoSamplerModifierNode::GetTypeId() const { return kTypeId; }

int32_t VideoSamplerModifierNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    // The 1 counts the video input pushed above, which therefore comes before the base class's
    // inputs in the list.
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

void VideoSamplerModifierNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (m_enabled && context) TakeSample(static_cast<RenderContext*>(context));
}

void VideoSamplerModifierNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!context) return;
    // Being out of range releases the frame resources but does not stop the sampling; only
    // disabling the node does.
    if (!m_enabled || !IsInRangeAt(context->m_absoluteTime)) ReleaseFrameResources();
    if (m_enabled) TakeSample(static_cast<RenderContext*>(context));
}

int32_t VideoSamplerModifierNode::ReadSlot(int32_t frameCount, int32_t latencyMode)
{
    const int32_t written = frameCount % kRingSize;
    // At count 9 slot 1 is being written and slot (9 - 4) % 8 = 5 is read, which was filled at
    // count 5. Up to count 8 the slot just written is read instead.
    if (latencyMode == kPerformance && frameCount > kRingSize) return (frameCount - kReadDelay) % kRingSize;
    return written;
}

float VideoSamplerModifierNode::NextSampledValue(const float* colour, float previous, float smoothing,
                                                 int32_t frameCount)
{
    const float mean = (colour[0] + colour[1] + colour[2]) * kThird;
    // With smoothing 0.75, a mean of 0.4 and a previous value of 0.8 the result is 0.25 * 0.4 +
    // 0.75 * 0.8 = 0.7. At 1 or above the previous value is held unchanged. The early samples pass
    // through unsmoothed.
    if (smoothing > 0.0f && frameCount > kRingSize) {
        const float s = std::clamp(smoothing, 0.0f, 1.0f);
        return (1.0f - s) * mean + s * previous;
    }
    return mean;
}

bool VideoSamplerModifierNode::CreateBuffers()
{
    // The ring is made whole or not at all, so the first slot answers for all of them.
    if (m_gpuBuffers[0]) return true;
    for (int32_t i = 0; i < kRingSize; ++i) {
        Core::Ref<D3D11::StructuredBuffer> gpu(new D3D11::StructuredBuffer());
        Core::Ref<D3D11::StructuredBuffer> readback(new D3D11::StructuredBuffer());
        if (!gpu->Create(1, kElementSize, false, true, nullptr) || !readback->CreateStaging(1, kElementSize)) {
            // Slots filled before the failure are emptied too; otherwise the test at the top would
            // take a partial ring for a complete one. The next sample then tries again.
            for (int32_t j = 0; j < kRingSize; ++j) {
                m_gpuBuffers[j].Reset();
                m_readbackBuffers[j].Reset();
            }
            return false;
        }
        m_gpuBuffers[i] = std::move(gpu);
        m_readbackBuffers[i] = std::move(readback);
    }
    return true;
}

void VideoSamplerModifierNode::TakeSample(RenderContext* context)
{
    if (!context) return;
    // The first instance that samples makes the class's effect; a failed
    // compile is not tried again every frame.
    if (!m_shader && !m_shaderTried && D3D11::RenderDevice::GetInstance()) {
        m_shaderTried = true;
        m_shader = TakeShared(g_videoSamplerShader, [] {
            return BaseShader::CreateFromEmbedded("VideoSamplerModifierShader.fx").Detach();
        });
    }
    if (!m_shader) return;
    // The linked node is asked for its image from now on (a generator
    // draws one only once something asks).
    m_videoNode.Resolve();
    D3D11::Texture* texture = m_videoNode.GetTextureAndTransform(context, nullptr);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Leaving here keeps both the last value and m_frameCount, so the ring does not move past a
    // slot that was not written.
    if (!texture || !gpu || !CreateBuffers()) return;

    const int32_t written = m_frameCount % kRingSize;
    float uv[2] = {m_sampleLocationU.GetValue(), m_sampleLocationV.GetValue()};
    // Pixel positions become fractions of the image: 480 on an image 1920 wide gives 0.25.
    if (m_locationInPixels == 1) {
        // An image has at least one pixel each way.
        uv[0] /= float(std::max(texture->GetWidth(), 1u));
        uv[1] /= float(std::max(texture->GetHeight(), 1u));
    }
    m_shader->SetTexture("SOURCEIMAGE", texture);
    if (D3D11::ShaderParam* location = m_shader->GetVariableBySemantic("SAMPLEUV")) location->SetFloat2(uv);
    D3D11::ShaderParam* destination = m_shader->GetVariableBySemantic("RWDESTBUFFER");
    if (destination) destination->SetUnorderedAccessView(m_gpuBuffers[written]->GetUnorderedAccessView());
    if (m_shader->SetTechnique(m_shader->GetTechnique("SampleImage"))) m_shader->DispatchAllPasses(*context, 1, 1, 1);
    // The view is not left bound for the next user of the effect's slot.
    if (destination) destination->SetUnorderedAccessView(nullptr);
    // The CPU reads the staging copy, not the buffer the shader writes. The copy has to be issued
    // before the read below, since in low latency mode that read is of this same slot.
    gpu->CopyResource(m_readbackBuffers[written]->GetBuffer(), m_gpuBuffers[written]->GetBuffer());

    D3D11::StructuredBuffer* due = m_readbackBuffers[ReadSlot(m_frameCount, m_latencyMode)];
    // When the lock yields nothing the previous value stands, and the count still advances.
    if (const auto* colour = static_cast<const float*>(due->LockRead(true))) {
        m_sampledValue = NextSampledValue(colour, m_sampledValue, m_smoothing.GetValue(), m_frameCount);
        due->Unlock();
    }
    ++m_frameCount;
}

void VideoSamplerModifierNode::ApplyToEnvelope(Scenegraph::RenderContext* context, Scenegraph::BaseNode* owner,
                                               Scenegraph::Envelope* envelope, float ownerTime, bool flag)
{
    // Evaluated first because the scale is read below.
    EvaluateOwnEnvelopes(context, flag);
    // The output envelope carries the unscaled value and only the stored one is scaled: a sample
    // of 0.3 with scale 2 puts 0.3 in m_output and stores 0.6.
    m_output.SetDefault(m_sampledValue);
    m_output.SetValue(m_sampledValue);
    StoreValue(m_scale.GetValue() * m_sampledValue);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Fwd
