/*
 * Generates clones on the GPU in two phases that share m_jobs, m_cloneHelpers and m_cloneBuffer.
 * RenderChildren runs first: it renders the children against clone-instance contexts whose
 * transforms are still to be computed, and queues the job. GenerateClones then fills those
 * contexts from the records the derived kind appends, working on a copy so that effectors leave
 * the generated records alone. Both phases change the render context's clone instances and put the
 * saved ones back, which lets cloners nest. Buffers are borrowed from the render target cache, so
 * each borrow needs a matching GiveBack.
 */
#include "fwd/cloners/SourceClonerNode.h"

#include "core/system/LogMessage.h"
#include "core/system/SizeClampRecord.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

namespace {

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

using ClonerRules = Scenegraph::ClonerNode;

} // namespace

SourceClonerNode::SourceClonerNode(ObjectEffect classEffect, const char* logSource)
    : m_effectors("Effectors", kMaxEffectorLinks), m_logSource(logSource), m_classEffectId(classEffect)
{
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
    // Without a device the pointer stays null, and GetEffect tries again on later calls.
    if (D3D11::RenderDevice::GetInstance()) m_classEffect = AcquireObjectEffect(m_classEffectId);
}

SourceClonerNode::~SourceClonerNode()
{
    GiveBack(m_cloneBuffer);
    m_cloneBuffer = nullptr;
    m_cloneHelpers.ReleaseContexts();
    // Released only if it was acquired, which keeps the shared effect's references balanced when
    // no device ever existed.
    if (m_classEffect) ReleaseObjectEffect(m_classEffectId);
}

int32_t SourceClonerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t own = GetSourceInputs(out);
    out.PushBack(&m_effectors);
    // The returned count must match what was pushed: the kind's inputs, one for "Effectors", and
    // those the base class adds after them.
    return own + 1 + Node::GetNodeInputs(out);
}

void SourceClonerNode::SetShaderOverride(BaseShader* effect)
{
    // The new reference first: the same effect may be given again.
    if (effect) effect->AddRef();
    m_override.Reset(effect);
}

BaseShader* SourceClonerNode::GetEffect()
{
    if (m_override) return m_override.Get();
    if (!m_classEffect && D3D11::RenderDevice::GetInstance()) m_classEffect = AcquireObjectEffect(m_classEffectId);
    return m_classEffect;
}

uint32_t SourceClonerNode::RoundedCapacity(int64_t count)
{
    const int64_t n = std::clamp<int64_t>(count, 1, kMaxClones);
    // Rounds up to 16: a count of 0 is clamped to 1 and gives 16, and 17 gives 32. kMaxClones is
    // itself a multiple of 16, so rounding can't pass it.
    return uint32_t((n + 15) / 16 * 16);
}

uint32_t SourceClonerNode::GetInstanceCapacity(int64_t requested) const { return RoundedCapacity(requested); }

D3D11::StructuredBuffer* SourceClonerNode::BorrowCloneBuffer(int64_t count)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return nullptr;
    // 184 is the record size in bytes; the working copy in GenerateClones uses the same size and
    // has to change with it.
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(RoundedCapacity(count), 184, false, true);
    if (!buffer) return nullptr;
    // A pooled buffer can still carry an earlier borrower's counter and records. The counter must
    // start at zero because GenerateClones takes the number of clones from it.
    buffer->ResetCounter();
    buffer->ClearUnorderedAccessView(0);
    return buffer;
}

void SourceClonerNode::GiveBack(D3D11::StructuredBuffer* buffer)
{
    D3D11::RenderTargetCache* cache = Cache();
    // Null is accepted, so callers can hand back the result of a failed borrow without testing it.
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
}

void SourceClonerNode::BindUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    ObjectCompute::BindUInt(effect, semantic, value);
}

void SourceClonerNode::BindFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetFloat(value);
}

void SourceClonerNode::BindFloats(BaseShader* effect, const char* semantic, const float* values, int32_t count)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    // Any count other than 2 or 3 is sent as four floats, so values must then hold at least four.
    if (count == 2) p->SetFloat2(values);
    else if (count == 3) p->SetFloat3(values);
    else p->SetFloat4(values);
}

void SourceClonerNode::BindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(value);
}

bool SourceClonerNode::Dispatch(BaseShader* effect, const char* technique, RenderContext& context, uint32_t groupsX,
                                uint32_t groupsY)
{
    D3D11::ShaderTechnique* t = effect ? effect->GetTechnique(technique) : nullptr;
    if (!t || !effect->SetTechnique(t)) return false;
    // Zero groups counts as success, since the technique was found and there is merely nothing to
    // run.
    if (groupsX == 0 || groupsY == 0) return true;
    // Direct3D 11 allows at most 65535 groups per dimension. A full set of 262144 clones at 64 per
    // group needs 4096.
    effect->DispatchAllPasses(context, std::min(groupsX, 65535u), std::min(groupsY, 65535u), 1);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Unbinds the output slots, because Direct3D 11 won't let a buffer be read as a shader
        // input while it is still bound for writing.
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    return true;
}

int64_t SourceClonerNode::WholeCount(float value)
{
    const double v = value;
    // NaN fails the comparison and gives 0, and 2.9 gives 2. The cap of 4.0e18 lies below the
    // int64_t maximum, so the cast stays defined even for infinity.
    return v >= 1.0 ? int64_t(std::min(v, 4.0e18)) : 0;
}

uint32_t SourceClonerNode::ClampToUInt(int64_t value) { return uint32_t(std::clamp<int64_t>(value, 0, 0xFFFFFFFFll)); }

void SourceClonerNode::LogNoChildren()
{
    if (m_loggedNoChildren) return;
    TESS_LOG(2, m_logSource, "numCloneableChildren")
        << "numCloneableChildren (line " << GetLogLine() << "): a cloner without children to clone";
    m_loggedNoChildren = true;
}

int64_t SourceClonerNode::CheckedCount(float value) const
{
    const int64_t n = WholeCount(value);
    // Written as a negation so that NaN counts as invalid too. A value such as 0.5 passes and
    // yields 0 clones without a message.
    const bool notCount = !(value >= 0.0f);
    if (notCount && !m_loggedCount) {
        TESS_LOG(1, m_logSource, "Num Clones") << "\"Num Clones\" " << value << " is not a count: no clones.";
        m_loggedCount = true;
    }
    if (n > int64_t(kMaxClones))
        Core::RecordSizeClamp(this, GetName(), "Num Clones", value,
                              "is above " + std::to_string(kMaxClones) + ", the clones a cloner keeps",
                              std::to_string(kMaxClones) + " clones");
    // Returned without the kMaxClones limit; RoundedCapacity applies that when a buffer is sized.
    return n;
}

uint32_t SourceClonerNode::FirstCloneOf(float value) { return value > 0.0f ? ClampToUInt(WholeCount(value)) : 0; }

bool SourceClonerNode::HasActiveLink(const Scenegraph::NodeInput& input, const RenderContext& context,
                                     bool (*accept)(Scenegraph::BaseNode*))
{
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        // accept is tested last, so it is called only with a non-null, enabled node that is in
        // range.
        if (node && node->m_enabled && node->IsInRangeAt(context.m_absoluteTime) && (!accept || accept(node)))
            return true;
    }
    return false;
}

void SourceClonerNode::BindCloneValues(BaseShader* effect, int64_t count, float firstClone, float cloneScale) const
{
    BindUInt(effect, "CLONECOUNT", ClampToUInt(count));
    BindUInt(effect, "FIRSTCLONE", FirstCloneOf(firstClone));
    BindMatrix(effect, "CLONERTRANSFORM", m_localMatrix);
    // The comparison also turns a NaN scale into 0.
    BindFloat(effect, "CLONESCALE", cloneScale > 0.0f ? cloneScale : 0.0f);
    BindUInt(effect, "COLOURCLONES", m_colourClones ? 1 : 0);
    Core::Matrix44 identity;
    identity.SetIdentity();
    // Identity here, because a parent cloner's clones are multiplied in later by GenerateClones.
    BindMatrix(effect, "CHILDCLONERTRANSFORM", identity);
}

bool SourceClonerNode::WantsCloneColours() const
{
    return m_colourClones || ClonerRules::EffectorsUseCloneColours(m_effectors);
}

void SourceClonerNode::ClearCloneUVDeltas(RenderContext& context)
{
    Scenegraph::ObjectDrawSettings& s = context.m_drawSettings;
    std::fill(std::begin(s.m_cloneUVScaleDelta), std::end(s.m_cloneUVScaleDelta), 0.0f);
    std::fill(std::begin(s.m_cloneUVOffsetDelta), std::end(s.m_cloneUVOffsetDelta), 0.0f);
    std::fill(std::begin(s.m_cloneUVCropDelta), std::end(s.m_cloneUVCropDelta), 0.0f);
    s.m_cloneUVDeltaStride = kUVDeltaStrideNone;
}

void SourceClonerNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* baseContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!context || !manager || !GetEffect()) return;
    RenderContext& c = *context;

    // This cloner drawn as a clone of a parent cloner multiplies its clones
    // by the parent's.
    const CloneSetRendering::Invocation invocation =
        CloneSetRendering::BeginInvocation(context, m_jobs, m_cloneHelpers, m_worldMatrix);
    // Queued ahead of the tests below, so the clean-up is there even when no child gets rendered.
    m_jobs.QueueCleanup(manager);

    if (HoldsCloneBuffer()) {
        GiveBack(m_cloneBuffer);
        m_cloneBuffer = nullptr;
    }
    // The kind is asked for its count only while it has a source; otherwise 0 skips the rendering
    // below.
    const int64_t requested = HasActiveSource(c) ? GetRequestedClones() : 0;
    if (requested >= 1 && m_enabled && IsInRangeAt(c.m_absoluteTime)) {
        std::vector<Scenegraph::BaseNode*> children;
        const uint32_t n = ClonerRules::CollectCloneableChildren(*this, children);
        if (n == 0) LogNoChildren();
        if (n > 0) {
            // Added only when there are children to draw.
            manager->AddPreRenderOperation(invocation.m_job);
            ClonerRules::PushActiveCloner(this);
            if (!SetsUVDeltasInJob()) ClearCloneUVDeltas(c);
            // A nested cloner's total is its own count times the parent's, so its own capacity is
            // too small. For example, 100 clones round to 112, but under a parent with 50 clones
            // they become 5000.
            const uint32_t capacity = invocation.m_nested ? kMaxClones : GetInstanceCapacity(requested);
            const bool colours = WantsCloneColours();
            CloneSetRendering::RenderChildren(*this, &c, manager, m_cloneHelpers, children, m_spawnMode, capacity,
                                              colours, invocation.m_cloneTransform, m_worldMatrix);
            ClonerRules::PopActiveCloner();
        }
        c.m_cloneInstances.Reset();
    }
    // Puts back the instances of the enclosing cloner, if there is one, for whatever is rendered
    // next.
    c.m_cloneInstances = invocation.m_saved;
}

void SourceClonerNode::GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job)
{
    if (!context || !manager) return;
    RenderContext& c = *context;
    // Kept for two uses: its transform buffer tells whether a parent cloner is active, and the
    // context is restored from it at the end.
    const CloneInstanceContext saved = c.m_cloneInstances;
    // The matrix comes from the job, not from m_worldMatrix, as the node can be rendered more than
    // once with different transforms before its jobs run.
    const Core::Matrix44 world = job.m_world;
    c.m_world = world;
    c.UpdateWorldMatrices();
    Core::Matrix44 clonerTransform = world;

    std::vector<Scenegraph::BaseNode*> children;
    const uint32_t n = ClonerRules::CollectCloneableChildren(*this, children);
    if (n == 0) LogNoChildren();

    if (HoldsCloneBuffer()) {
        GiveBack(m_cloneBuffer);
        m_cloneBuffer = nullptr;
    }
    int64_t requested = 0;
    D3D11::StructuredBuffer* records = GenerateRecords(c, *manager, job.m_firstRecord, requested);
    // Set again in case the kind changed the world matrix while generating.
    c.m_world = world;
    c.UpdateWorldMatrices();
    if (HoldsCloneBuffer()) m_cloneBuffer = records;

    D3D11::RenderTargetCache* cache = Cache();
    if (records && cache) {
        D3D11::StructuredBuffer* count = cache->GetStructuredBuffer(4, 4, false, false);
        D3D11::StructuredBuffer* working = cache->GetStructuredBuffer(records->GetElementCount(), 184, false, false);
        if (count && working) {
            // Takes the number of appended records from the buffer's counter, for the steps below
            // that work on the copy.
            records->CopyCountTo(count);
            // Effectors and parent multiplication change only this copy, so a held m_cloneBuffer
            // keeps the records as generated.
            ObjectCompute::Copy(working, records);
            ClonerRules::PushActiveCloner(this);
            // Multiplying comes before the effectors, so they act on the full set of clones and
            // use the parent's transform in place of this cloner's world matrix.
            if (saved.m_transformBuffer && requested != 0) {
                Core::Matrix44 identity;
                identity.SetIdentity();
                m_cloneHelpers.CloneClones(&c, working, count, identity, saved);
                c.m_cloneInstances.m_transform = saved.m_transform;
                clonerTransform = saved.m_transform;
            }
            // The start time is stored in hundredths: 250 is passed as 2.5.
            ClonerRules::ApplyEffectors(m_effectors, &c, m_cloneHelpers, working, count, clonerTransform,
                                        float(m_startTime) * 0.01f);
            if (SetsUVDeltasInJob()) ClearCloneUVDeltas(c);
            // Must follow the effectors, since the transforms are built from the records they
            // changed.
            CloneSetRendering::GenerateTransforms(&c, manager, m_cloneHelpers, job, n, m_spawnMode, working, count);
            ClonerRules::PopActiveCloner();
        }
        // Either borrow may have failed; the one that succeeded is still returned.
        GiveBack(working);
        GiveBack(count);
        if (!HoldsCloneBuffer()) GiveBack(records);
    }
    c.m_cloneInstances.Reset();
    c.m_cloneInstances = saved;
}

void SourceClonerNode::EndClonerFrame()
{
    m_cloneHelpers.EndFrame();
    m_jobs.Rewind();
}

void SourceClonerNode::ReleaseFrameResources()
{
    m_cloneHelpers.ReleaseContexts();
    GiveBack(m_cloneBuffer);
    // Cleared so that the destructor or the next generation doesn't return the same buffer twice.
    m_cloneBuffer = nullptr;
    Node::ReleaseFrameResources();
}

} // namespace Tessarine::Fwd
