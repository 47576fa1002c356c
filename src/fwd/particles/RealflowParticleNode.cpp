/*
 * Turns RealFlow tracks into two CPU-filled vertex streams, position and life, and queues them as
 * a point list. Render is the frame's entry: it makes what is still lacking, has FillPoints sample
 * the tracks and advance the playback clocks, then adds an element whose callback, DrawPoints,
 * binds the parameters and issues the draw. GetCapacity sizes the streams and UpdatePointGeometry
 * rebuilds them when that size changes, so FillPoints writes without reallocating. The effect is
 * shared across the class, while the point buffers belong to one node.
 */
#include "fwd/particles/RealflowParticleNode.h"

#include "core/math/Vector3.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/WhiteTexture.h"
#include "resource/RealflowData.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kRealflowSource = "RealflowParticleNode";
constexpr int32_t kMainColourPass = 1;

BaseShader* g_sharedShader = nullptr;

// A dynamic vertex buffer with a CPU copy of the size.
D3D11::VertexBuffer* MakeStream(uint32_t bytes)
{
    auto* buffer = new D3D11::VertexBuffer();
    auto* data = new uint8_t[bytes]();
    buffer->SetData(data, true);
    // The zeroed CPU copy is attached first and then also passed as the initial contents. A failed
    // creation yields null, which UpdatePointGeometry checks before it builds any geometry.
    if (!buffer->Create(bytes, true, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// A semantic the effect does not declare is skipped, so an effect set through m_activeShader may
// leave parameters out.
void SetFloatBySemantic(BaseShader* shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

void SetFloat4BySemantic(BaseShader* shader, const char* semantic, const float* value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

} // namespace

RealflowParticleNode::RealflowParticleNode()
{
    TakeSharedResources();
}

// m_activeShader and m_activeTexture are not released here: they are plain pointers, and whoever
// sets them must keep them alive while the node renders.
RealflowParticleNode::~RealflowParticleNode()
{
    ReleasePoints();
    ReleaseShared(m_sharedShader, g_sharedShader);
    ReleaseWhiteTexture(m_whiteTexture);
}

void RealflowParticleNode::TakeSharedResources()
{
    // A node made before the device takes them when it first renders.
    if (!D3D11::RenderDevice::GetInstance()) return;
    // Each resource is taken only while its pointer is null, so the repeated calls from Render add
    // no further shares once the node has them.
    if (!m_sharedShader)
        m_sharedShader = TakeShared(
            g_sharedShader, [] { return BaseShader::CreateFromEmbedded("RealflowParticlesShader.fx").Detach(); });
    if (!m_whiteTexture) m_whiteTexture = TakeWhiteTexture();
}

// The clone gets no playback instances and no point buffers from here; it makes its own buffers
// when it is initialised or first rendered.
Scenegraph::BaseNode* RealflowParticleNode::CreateClone()
{
    auto* clone = new RealflowParticleNode();
    clone->m_data = m_data;
    clone->m_particleStep = m_particleStep;
    return clone;
}

void RealflowParticleNode::Initialise(Scenegraph::BaseNode* parent)
{
    TessarineResource::RealflowParticleNode::Initialise(parent);
    UpdatePointGeometry();
}

uint32_t RealflowParticleNode::GetCapacity() const
{
    if (!m_data) return 0;
    const int64_t stride = std::max<int64_t>(m_particleStep, 1);
    // An instance visits at most tracks / stride + 1 tracks, which this sum always covers. With
    // stride 10, 1005 tracks and 2 instances it gives (10 + 100) x 2 = 220 points, while at most
    // 101 are needed per instance. The arithmetic is 64-bit so that the product can be compared
    // with the limit before it is narrowed.
    const int64_t tracks = m_data->GetNumTracks();
    const int64_t instances = std::max<int64_t>(m_instanceLimit, 1);
    const int64_t capacity = (stride + tracks / stride) * instances;
    // A vertex buffer's size is 32 bits of bytes (12 per point).
    constexpr int64_t kLargest = int64_t(0x7FFFFFFF) / 12;
    if (capacity > kLargest) {
        TESS_LOG(2, kRealflowSource, "capacity") << "too many RealFlow particles to draw: " << capacity;
        return 0;
    }
    return uint32_t(capacity);
}

void RealflowParticleNode::UpdatePointGeometry()
{
    const uint32_t capacity = GetCapacity();
    // An unchanged capacity keeps the buffers. This runs on each Render, so the usual frame ends
    // here.
    if (m_pointGeometry && capacity != 0 && m_pointGeometry->m_vertexCount == capacity) return;
    ReleasePoints();
    if (capacity == 0 || !D3D11::RenderDevice::GetInstance()) return;
    m_positionBuffer = MakeStream(capacity * 12);
    m_lifeBuffer = MakeStream(capacity * 4);
    // The geometry stays null when either stream failed, which stops Render and FillPoints. The
    // next call releases the stream that did succeed and tries both again.
    if (!m_positionBuffer || !m_lifeBuffer) return;

    m_pointGeometry = new BaseGeometry();
    VertexStreamDesc position;
    position.m_element.SemanticName = "POSITION";
    position.m_element.Format = Gpu::FORMAT_R32G32B32_FLOAT;
    position.m_stride = 12;
    m_pointGeometry->AddVertexStream(m_positionBuffer, position);
    VertexStreamDesc life;
    life.m_element.SemanticName = "TEXCOORD";
    life.m_element.Format = Gpu::FORMAT_R32_FLOAT;
    life.m_stride = 4;
    m_pointGeometry->AddVertexStream(m_lifeBuffer, life);
    m_pointGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    m_pointGeometry->m_vertexCount = capacity;
    m_pointGeometry->m_primitiveCount = 0;
    const float low[3] = {-1, -1, -1}, high[3] = {1, 1, 1};
    m_pointGeometry->SetBounds(low, high);
    // A life of -1 marks an unused point, so a fresh geometry starts with none in use.
    std::fill_n(reinterpret_cast<float*>(m_lifeBuffer->GetData()), capacity, -1.0f);
}

void RealflowParticleNode::ReleasePoints()
{
    auto release = [](auto*& held) {
        if (held) held->Release();
        held = nullptr;
    };
    release(m_pointGeometry);
    release(m_positionBuffer);
    release(m_lifeBuffer);
}

const float* RealflowParticleNode::GetPositions() const
{
    return m_positionBuffer ? reinterpret_cast<const float*>(m_positionBuffer->GetData()) : nullptr;
}

const float* RealflowParticleNode::GetLifeFractions() const
{
    return m_lifeBuffer ? reinterpret_cast<const float*>(m_lifeBuffer->GetData()) : nullptr;
}

// Sampling comes before the clock moves, so a new instance is first drawn at its starting time.
// Output is packed: skipped tracks leave no gaps, and the return value is also the geometry's
// primitive count.
uint32_t RealflowParticleNode::FillPoints(float step)
{
    if (!m_data || !m_pointGeometry) return 0;
    const uint32_t capacity = m_pointGeometry->m_vertexCount;
    auto* positions = reinterpret_cast<float*>(m_positionBuffer->GetData());
    auto* life = reinterpret_cast<float*>(m_lifeBuffer->GetData());
    const int32_t stride = std::max(m_particleStep, 1);
    const int32_t numTracks = m_data->GetNumTracks();
    const float startTime = m_animStartTime.GetValue();
    const float endTime = m_animEndTime.GetValue();
    uint32_t n = 0;
    for (int32_t r = 0; r < m_instances.GetCount() && r < m_instanceLimit; ++r) {
        TessarineResource::RealflowPlaybackInstance& instance = m_instances[r];
        const float t = instance.m_time + startTime;
        // The index is 64-bit so that adding a very large stride cannot overflow it. With stride
        // 3, first track 1 and 8 tracks, it visits 1, 4 and 7.
        for (int64_t j = std::max(instance.m_firstTrack, 0); j < numTracks && n < capacity; j += stride) {
            const TessarineResource::RealflowTrack& track = m_data->m_tracks[size_t(j)];
            if (!track.m_keys || track.m_numKeys <= 0) continue;
            const int32_t last = track.m_numKeys - 1;
            // A time past the last key picks the last key directly, and the clamp keeps the result
            // of FindKey inside the key array.
            const int32_t i = t > track.m_keys[last].m_time
                                  ? last
                                  : std::clamp(TessarineResource::RealflowData::FindKey(track.m_keys, t, last), 0, last);
            const float end = std::min(track.m_keys[last].m_time, endTime);
            // The end is the earlier of the last key and the animation end, and a point vanishes
            // on reaching it. For a last key at 8 and an animation end of 6, a sample at 6 is
            // already dropped.
            if (!track.m_keys[i].m_valid || !(end > t)) continue;
            Core::Vector3 p = TessarineResource::RealflowData::Evaluate(track.m_keys, track.m_numKeys, t);
            const float* normal = instance.m_mirrorNormal;
            // The side test uses the sample in track space, before scale and origin, so moving or
            // resizing an instance does not change which samples are turned over.
            if (p.x * normal[0] + p.y * normal[1] + p.z * normal[2] < 0.0f) p = Core::Vector3(-p.x, -p.y, -p.z);
            positions[3 * n] = instance.m_origin[0] + instance.m_scale * p.x;
            positions[3 * n + 1] = instance.m_origin[1] + instance.m_scale * p.y;
            positions[3 * n + 2] = instance.m_origin[2] + instance.m_scale * p.z;
            // Life follows the key's time and not the sample time, so it moves in steps from key
            // to key. A key at 2 in a track ending at 8 gives 0.25 until the next key is reached.
            life[n] = track.m_keys[i].m_time / end;
            ++n;
        }
        // The clock advances even if the instance wrote no point or the buffers were already full.
        instance.m_time += step;
    }
    m_pointGeometry->m_primitiveCount = n;
    if (n > 0) {
        // Entries past the last written point would otherwise keep life values from an earlier
        // frame.
        std::fill(life + n, life + capacity, -1.0f);
        m_positionBuffer->UploadData();
        m_lifeBuffer->UploadData();
    }
    return n;
}

void RealflowParticleNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager*)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!context) return;
    TakeSharedResources();
    UpdatePointGeometry();
    BaseShader* shader = m_activeShader ? m_activeShader : m_sharedShader;
    if (!shader || !m_data || !m_pointGeometry) return;
    // The instance this node plays by itself when nothing else placed one.
    if (m_instances.GetCount() == 0) {
        m_instances.PushBack(TessarineResource::RealflowPlaybackInstance());
        m_ownInstance = true;
    }
    // The scale is refreshed on each frame so that changes to the parameter show. Once there is
    // more than one instance, their scales are left alone.
    if (m_ownInstance && m_instances.GetCount() == 1) m_instances[0].m_scale = m_scaleFactor.GetValue();
    if (FillPoints(m_speed.GetValue() * context->m_deltaTime) == 0) return;
    RenderManager* manager = context->GetRenderManager();
    if (!manager) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_pointGeometry, shader);
    if (!element) return;
    // The element holds a plain pointer to this node, so the node must still exist when the
    // callback runs.
    element->m_callback = &DrawPoints;
    element->m_callbackUser = this;
}

bool RealflowParticleNode::DrawPoints(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                      int32_t passType, BaseShader* effect)
{
    auto* self = static_cast<RealflowParticleNode*>(user);
    if (passType != kMainColourPass || !self || !self->m_pointGeometry) return false;
    // The node's own effect wins, then the one handed in by the manager, then the shared one.
    // Since Render queued the element with the first or last of these, the middle case lets the
    // manager substitute another.
    BaseShader* shader = self->m_activeShader ? self->m_activeShader : (effect ? effect : self->m_sharedShader);
    D3D11::Texture* texture = self->m_activeTexture ? self->m_activeTexture : self->m_whiteTexture;
    D3D11::ShaderTechnique* technique = shader ? shader->GetTechnique("RenderPoints") : nullptr;
    if (!technique) return false;
    SetFloatBySemantic(shader, "PARTICLESIZE", self->m_particleSize.GetValue());
    SetFloatBySemantic(shader, "PARTICLEALPHA", self->m_particleAlpha.GetValue());
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PARTICLETEXTURE")) p->SetTexture(texture);
    SetFloat4BySemantic(shader, "PARTICLECOLOUR0", self->m_particleColours[0]);
    SetFloat4BySemantic(shader, "PARTICLECOLOUR1", self->m_particleColours[1]);
    SetFloat4BySemantic(shader, "PARTICLECOLOUR2", self->m_particleColours[2]);
    if (shader->SetTechnique(technique)) self->m_pointGeometry->Render(context, shader);
    return false;
}

} // namespace Tessarine::Fwd
