/*
 * Draws a node's children many times over in two phases. During the scene walk, RenderChildren
 * settles the counts and the instance capacity, takes a pooled job and renders the children once
 * under a clone-instance context. Later that job calls GenerateClones, which runs the generation
 * shader into borrowed buffers and passes the records on to be finished. Both phases take their
 * counts from GetCounts and share the helpers and the job pool, which EndClonerFrame resets
 * together.
 */
#include "fwd/cloners/ClonerNode.h"

#include "fwd/cloners/CloneSetRendering.h"

#include "core/math/MatrixFunctions.h"
#include "core/system/LogMessage.h"
#include "core/system/SizeClampRecord.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;
using Base = Scenegraph::ClonerNode;

constexpr const char* kClonerSource = "ClonerNode";
BaseShader* g_clonerEffect = nullptr;

// The integer part of a count value, with NaN and infinities as 0 and the
// range held to what a 32-bit count can mean.
int64_t ClonerWholeCount(float v, bool& bad)
{
    // The flag is set here but never cleared, so a caller can pass one flag through several calls
    // and test it once at the end.
    if (!std::isfinite(v)) {
        bad = true;
        return 0;
    }
    // The conversion cuts toward zero: 7.9 gives 7 and -0.5 gives 0. The clamp works in double
    // because a float cannot hold 2147483647 exactly, and it must come before the cast, which is
    // undefined for values out of range.
    return int64_t(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

// round(v) = integer part of v + 0.5, at least 1.
int64_t ClonerGridCount(float v, bool& bad)
{
    if (!std::isfinite(v)) {
        bad = true;
        return 1;
    }
    // 2.4 gives 2 and 2.5 gives 3, while zero and negative values are lifted to 1, so an axis
    // cannot empty the grid.
    return std::max<int64_t>(1, int64_t(std::clamp(double(v) + 0.5, 1.0, 2147483647.0)));
}

} // namespace

ClonerNode::ClonerNode()
{
    GetSharedEffect();
}

ClonerNode::~ClonerNode()
{
    m_helpers.ReleaseContexts();
    GiveBackGenerationBuffers();
    ReleaseShared(m_sharedEffect, g_clonerEffect);
    if (m_effect) m_effect->Release();
}

// Without a render device nothing is taken and the member stays null, so a later call tries again.
// Once taken, the one reference is kept until the destructor hands it back.
BaseShader* ClonerNode::GetSharedEffect()
{
    if (!m_sharedEffect && D3D11::RenderDevice::GetInstance())
        m_sharedEffect =
            TakeShared(g_clonerEffect, [] { return BaseShader::CreateFromEmbedded("ClonerShader.fx").Detach(); });
    return m_sharedEffect;
}

// The early return leaves the reference count alone when the same effect is set twice. After a
// null, RenderChildren and GenerateRecords fall back on the shared effect.
void ClonerNode::SetEffect(BaseShader* effect)
{
    if (effect == m_effect) return;
    if (effect) effect->AddRef();
    if (m_effect) m_effect->Release();
    m_effect = effect;
}

Scenegraph::BaseNode* ClonerNode::CreateClone()
{
    auto* clone = new ClonerNode();
    CopyTo(clone);
    return clone;
}

// Outside grid mode the clone count may come back zero or negative, as only its upper limit is
// applied here; callers have to test for that.
ClonerNode::Counts ClonerNode::GetCounts() const
{
    bool bad = false;
    Counts c;
    if (m_mode == kModeGrid) {
        const int64_t x = ClonerGridCount(GetClonerValue(kGridCountX), bad);
        const int64_t y = ClonerGridCount(GetClonerValue(kGridCountY), bad);
        const int64_t z = ClonerGridCount(GetClonerValue(kGridCountZ), bad);
        // Each factor is below 2^31: the product of the first two fits, and
        // anything past the limit is cut before the third.
        const int64_t xy = std::min<int64_t>(x * y, int64_t(kMaxClones) + 1);
        // The cut value stays one above the limit, so the test further down still sees the excess
        // and records it.
        c.m_clones = std::min<int64_t>(xy * z, int64_t(kMaxClones) + 1);
    } else {
        c.m_clones = ClonerWholeCount(GetClonerValue(kNumClones), bad);
    }
    // The first clone is not held below the clone count here: RenderChildren draws nothing in that
    // case, and GenerateRecords pins it to the count.
    c.m_first = std::max<int64_t>(0, ClonerWholeCount(GetClonerValue(kFirstClone), bad));
    if (bad) {
        // One flag serves all cloners, so the warning appears once per run and not on every frame.
        static bool s_reported = false;
        if (!s_reported)
            TESS_LOG(Core::LogLevel::Warning, kClonerSource, "isfinite(count)")
                << "a cloner count is not a number: taken as nothing";
        s_reported = true;
    }
    if (c.m_clones > int64_t(kMaxClones)) {
        const bool grid = m_mode == kModeGrid;
        // Worked out again from the raw values, since a grid's m_clones has already been cut to
        // just above the limit and no longer tells how many were asked for.
        const double asked = grid ? double(GetClonerValue(kGridCountX)) * double(GetClonerValue(kGridCountY)) *
                                            double(GetClonerValue(kGridCountZ))
                                  : double(GetClonerValue(kNumClones));
        Core::RecordSizeClamp(this, GetName(), grid ? "Grid Count X x Y x Z" : "Num Clones", asked,
                              "asks for more clones than the " + std::to_string(kMaxClones) + " a cloner draws",
                              std::to_string(kMaxClones) + " clones");
        c.m_clones = kMaxClones;
    }
    return c;
}

void ClonerNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!context || !manager) return;
    if (!m_effect && !GetSharedEffect()) return;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const Counts counts = GetCounts();
    // The clones drawn are those from m_first up to m_clones - 1: with 10 clones, a first clone of
    // 9 leaves one and a first clone of 10 leaves none.
    if (counts.m_clones <= 0 || counts.m_clones <= counts.m_first) return;
    // A job is taken only once the clean-up that rewinds the pool is
    // queued: a cloner with nothing to draw does not grow its pool.
    m_jobs.QueueCleanup(manager);
    // From here on each path must reach the last line of the method, which puts back the
    // clone-instance context kept in m_saved. A cloner nested in another would otherwise leave its
    // parent's later children with the wrong context.
    const CloneSetRendering::Invocation invocation =
        CloneSetRendering::BeginInvocation(context, m_jobs, m_helpers, m_worldMatrix);
    const bool colours = EffectorsUseCloneColours(m_effectors);

    if (m_enabled && IsInRangeAt(context->m_absoluteTime)) {
        const CloneDrawState drawState = SaveCloneDrawState(*context);
        float uvDeltas[8];
        GetUVDeltas(uvDeltas);
        uint32_t stride = kLinearUVDeltaStride;
        if (m_mode == kModeGrid) {
            bool bad = false;
            // The stride is the rounded X count, 4.6 giving 5, and must match what GenerateRecords
            // binds as NUMCLONESX. The local flag is not read, because GetCounts has already
            // reported a bad value.
            stride = uint32_t(std::min<int64_t>(ClonerGridCount(GetClonerValue(kGridCountX), bad), kMaxClones));
        }
        WriteCloneDrawState(*context, uvDeltas, stride);

        std::vector<Scenegraph::BaseNode*> children;
        if (CollectCloneableChildren(*this, children) == 0) {
            if (m_helpers.TakeNoChildrenReport())
                TESS_LOG(Core::LogLevel::Warning, kClonerSource, "numCloneableChildren")
                    << "cloner \"" << GetName() << "\" has no children to clone: nothing drawn";
        } else {
            // This only queues the job. Generation runs after the walk, so the children rendered
            // below refer to records that are not filled yet.
            manager->AddPreRenderOperation(invocation.m_job);
            // Push and pop enclose the children's rendering and must stay paired, so no return may
            // be added between them.
            PushActiveCloner(this);
            // Capacity follows the whole clone count, not the count less the first clone, just as
            // the record buffer does in GenerateRecords.
            const uint32_t capacity = InstanceCapacity(uint64_t(counts.m_clones), invocation.m_nested);
            CloneSetRendering::RenderChildren(*this, context, manager, m_helpers, children, m_spawnMode, capacity,
                                              colours, invocation.m_cloneTransform, m_worldMatrix);
            PopActiveCloner();
        }
        context->m_cloneInstances.Reset();
        RestoreCloneDrawState(*context, drawState);
    }
    context->m_cloneInstances = invocation.m_saved;
}

void ClonerNode::ReleaseFrameResources()
{
    m_helpers.ReleaseContexts();
    GiveBackGenerationBuffers();
}

// Clearing both pointers makes repeated calls harmless: GenerateClones calls this before and after
// its work, and the destructor and ReleaseFrameResources call it too.
void ClonerNode::GiveBackGenerationBuffers()
{
    OC::GiveBack(m_cloneBuffer);
    OC::GiveBack(m_countBuffer);
    m_cloneBuffer = m_countBuffer = nullptr;
}

// Runs from the clean-up job, after the frame's rendering. Rewinding sooner would let Next hand
// out a job that is still queued and overwrite what it recorded.
void ClonerNode::EndClonerFrame()
{
    m_helpers.EndFrame();
    m_jobs.Rewind();
}

// A missing device context or manager answers false, which means generating the full count: the
// shortcut is taken only when each condition is known to hold.
bool ClonerNode::RehearsalMakesOneClone(const RenderManager* manager) const
{
    const Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || gpu->GetDrawsRasterized() || !gpu->GetUnrasterizedDrawsTrimmed()) return false;
    if (!manager || CloneSetRendering::KeepsPreviousTransforms(manager)) return false;
    return !EffectorsKeepCloneState(m_effectors);
}

bool ClonerNode::GenerateRecords(RenderContext* context, const Counts& counts, int64_t made)
{
    BaseShader* effect = m_effect ? m_effect : GetSharedEffect();
    if (!effect || counts.m_clones <= 0) return false;
    const uint32_t n = uint32_t(counts.m_clones);
    // Pinning to n keeps the bounds of the clamp below in order; std::clamp is undefined when its
    // low bound is above its high one.
    const uint32_t first = uint32_t(std::min<int64_t>(counts.m_first, n));
    // The indices past first + made are not generated.
    const uint32_t end = uint32_t(std::clamp<int64_t>(int64_t(first) + std::max<int64_t>(made, 0), first, n));
    const char* technique = nullptr;
    OC::BindUInt(effect, "FIRSTCLONE", first);
    // CLONECOUNT receives the index just past the last clone, not the number of clones made.
    OC::BindUInt(effect, "CLONECOUNT", end);
    switch (m_mode) {
    case kModeIterative: {
        // Scale then rotation of the node's own evaluated channels.
        Core::Matrix44 t;
        t.SetIdentity();
        // With both switches off the matrix stays the identity. The rotation and scale values are
        // still bound on their own below, whatever the switches say.
        if (m_scaleAffectsPositions) t.SetScale(m_scaleValues[0], m_scaleValues[1], m_scaleValues[2]);
        if (m_rotationAffectsPositions) {
            t = t * Core::MatrixRotationEuler(m_rotationValues[0], m_rotationValues[1], m_rotationValues[2]);
        }
        CloneHelpers::SetMatrix(effect, "ITERATIVETRANSFORM", t);
        CloneHelpers::SetFloat3(effect, "ITERATIVEROTATION", m_rotationValues[0], m_rotationValues[1], m_rotationValues[2]);
        CloneHelpers::SetFloat3(effect, "ITERATIVESCALE", m_scaleValues[0], m_scaleValues[1], m_scaleValues[2]);
        technique = "GenerateClonesIterative";
        break;
    }
    case kModeGrid: {
        bool bad = false;
        // Each axis is capped by itself, so the three may multiply to more than n; only CLONECOUNT
        // carries the capped total.
        const uint32_t nx = uint32_t(std::min<int64_t>(ClonerGridCount(GetClonerValue(kGridCountX), bad), kMaxClones));
        const uint32_t ny = uint32_t(std::min<int64_t>(ClonerGridCount(GetClonerValue(kGridCountY), bad), kMaxClones));
        const uint32_t nz = uint32_t(std::min<int64_t>(ClonerGridCount(GetClonerValue(kGridCountZ), bad), kMaxClones));
        float size[3] = {GetClonerValue(kGridSizeX), GetClonerValue(kGridSizeY), GetClonerValue(kGridSizeZ)};
        // In this mode the size is the distance between neighbours, and a row has one gap fewer
        // than it has clones: 5 clones at size 2 span 8, and a single clone spans 0.
        if (m_gridSizeMode == kGridSizePerClone) {
            size[0] *= float(nx - 1);
            size[1] *= float(ny - 1);
            size[2] *= float(nz - 1);
        }
        OC::BindUInt(effect, "NUMCLONESX", nx);
        OC::BindUInt(effect, "NUMCLONESY", ny);
        OC::BindUInt(effect, "NUMCLONESZ", nz);
        OC::BindFloat(effect, "GRIDFILL", GetClonerValue(kGridFill));
        CloneHelpers::SetFloat3(effect, "GRIDSIZE", size[0], size[1], size[2]);
        CloneHelpers::SetFloat3(effect, "GRIDSTAGGER", GetClonerValue(kGridStaggerX), GetClonerValue(kGridStaggerY),
                        GetClonerValue(kGridStaggerZ));
        OC::BindUInt(effect, "GRIDTYPE", uint32_t(m_gridType));
        technique = "GenerateClonesGrid";
        break;
    }
    case kModeRadial:
        // Degrees become radians, 90 giving about 1.5708. The product is taken in double and
        // narrowed once.
        OC::BindFloat(effect, "STARTANGLE", float(double(GetClonerValue(kRadialStartAngle)) * 0.017453292519943295));
        OC::BindFloat(effect, "ENDANGLE", float(double(GetClonerValue(kRadialEndAngle)) * 0.017453292519943295));
        OC::BindFloat(effect, "RADIUS", GetClonerValue(kRadius));
        OC::BindUInt(effect, "RADIALPLANE", uint32_t(m_radialPlane));
        technique = "GenerateClonesRadial";
        break;
    // An unknown mode leaves before any buffer is borrowed.
    default: return false;
    }
    m_cloneBuffer = CloneHelpers::Borrow(RoundUpTo16(n), CloneHelpers::kCloneRecordSize, true);
    m_countBuffer = CloneHelpers::Borrow(4, 4, false);
    // If only one of the two could be borrowed, it stays in its member and the caller's
    // GiveBackGenerationBuffers returns it.
    if (!m_cloneBuffer || !m_countBuffer) return false;
    // A project's effect without the mode's technique leaves the buffer empty.
    CloneHelpers::RunGeneration(effect, technique, end, context, m_cloneBuffer, m_countBuffer);
    return true;
}

void ClonerNode::GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job)
{
    if (!context) return;
    // A copy, because m_transform is overwritten below while FinishGeneration still needs the
    // context as the job installed it.
    const CloneInstanceContext saved = context->m_cloneInstances;
    // The scene walk has moved on by the time the job runs, so the world matrix has to come from
    // the job and not from what the context last held.
    context->m_world = job.m_world;
    context->UpdateWorldMatrices();
    std::vector<Scenegraph::BaseNode*> children;
    const uint32_t n = CollectCloneableChildren(*this, children);
    // RenderChildren queues a job only after finding children, so having none here means that they
    // changed in between; hence an error and not its warning.
    if (n == 0) TESS_LOG(Core::LogLevel::Error, kClonerSource, "numCloneableChildren") << "cloner without cloneable children";

    context->m_cloneInstances.m_transform = m_clonerWorldTransform;
    {
        GpuMarker marker("ClonerGenerateClones");
        GiveBackGenerationBuffers();
        BaseShader* effect = m_effect ? m_effect : GetSharedEffect();
        if (effect) {
            // These values are common to all modes and must be bound before GenerateRecords, which
            // adds those of its mode and runs the shader straight away.
            OC::BindFloat(effect, "CLONESCALE", GetClonerValue(kCloneScale));
            OC::BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationAffectsClones ? 1u : 0u);
            OC::BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleAffectsClones ? 1u : 0u);
            OC::BindUInt(effect, "ROTATIONAFFECTSPOSITIONS", m_rotationAffectsPositions ? 1u : 0u);
            Core::Matrix44 identity;
            identity.SetIdentity();
            CloneHelpers::SetMatrix(effect, "CHILDCLONERTRANSFORM", identity);
        }
        const Counts counts = GetCounts();
        // Only the number generated shrinks in a rehearsal. The counts stay whole, so the buffer
        // has the same size as in a real render.
        const int64_t made = RehearsalMakesOneClone(manager) ? 1 : counts.m_clones;
        bool generated = false;
        if (effect) {
            GpuMarker records("ClonerRecords");
            generated = GenerateRecords(context, counts, made);
        }
        if (generated) {
            bool numNonZero = false;
            const bool multiply = ClonerWholeCount(GetClonerValue(kNumClones), numNonZero) != 0;
            CloneSetRendering::FinishGeneration(*this, m_effectors, context, manager, m_helpers, job, saved, multiply,
                                                n, m_spawnMode, m_cloneBuffer, m_countBuffer, m_clonerWorldTransform,
                                                float(m_startTime) * 0.01f);
        }
        GiveBackGenerationBuffers();
    }
    context->m_cloneInstances.Reset();
}

} // namespace Tessarine::Fwd
