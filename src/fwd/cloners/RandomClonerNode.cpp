/*
 * Scatters clones of the node's children with a compute pass and draws them from GPU buffers.
 * RenderChildren borrows a clone and a count buffer, fills them, combines them with an enclosing
 * cloner's clones if there are some, lets the effectors change them, then builds one or more sets
 * of transforms and renders the children with each. The context's clone instances and draw state
 * are saved first and put back at the end.
 */
#include "fwd/cloners/RandomClonerNode.h"

#include "fwd/cloners/CloneSetRendering.h"

#include "core/system/LogMessage.h"
#include "core/system/SizeClampRecord.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_randomClonerNodeListed =
        Scenegraph::ListParameterTable("RandomClonerNode", kRandomClonerNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
using Cloner = Scenegraph::ClonerNode;

// One slot for the whole class: nodes take the effect from it with TakeShared and hand it back in
// the destructor.
BaseShader* g_randomClonerEffect = nullptr;

// Multiplies in double and rounds once at the end: 180 gives 3.1415927.
float RandomClonerRadians(float degrees) { return float(double(degrees) * 0.017453292519943295); }

} // namespace

RandomClonerNode::RandomClonerNode()
{
    Scenegraph::NameParameters(*this, kRandomClonerNodeParameters);
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kPrime);
    for (Scenegraph::Envelope* e : {&m_numClones, &m_spreadX, &m_spreadY, &m_spreadZ, &m_scaleRandomness, &m_cloneScale,
                                    &m_spreadPitch, &m_spreadHeading, &m_spreadBank})
        e->SetValue(e->GetDefaultValue());
    GetClassEffect();
}

RandomClonerNode::~RandomClonerNode()
{
    m_helpers.ReleaseContexts();
    ReleaseShared(m_classEffect, g_randomClonerEffect);
}

// Without a render device the effect stays null and the next call tries again, so a node
// constructed before the device exists can still get its effect when it renders.
BaseShader* RandomClonerNode::GetClassEffect()
{
    if (!m_classEffect && D3D11::RenderDevice::GetInstance())
        m_classEffect = TakeShared(g_randomClonerEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

Scenegraph::BaseNode* RandomClonerNode::CreateClone()
{
    auto* clone = new RandomClonerNode();
    CopyTo(clone);
    return clone;
}

int32_t RandomClonerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_effectors);
    return 1 + Node::GetNodeInputs(out);
}

int64_t RandomClonerNode::GetCloneCount()
{
    const float value = m_numClones.GetValue();
    // This test has to come before the cast: clamp lets a NaN through, and converting one to an
    // integer is undefined.
    if (!std::isfinite(value)) return 0;
    // Cuts fractions (12.9 gives 12) and turns negative values into 0. The clamp works in double
    // because a float cannot hold 2147483647 exactly.
    const int64_t n = int64_t(std::clamp(double(value), 0.0, 2147483647.0));
    if (n > int64_t(Cloner::kMaxClones)) {
        Core::RecordSizeClamp(this, GetName(), "Num Clones", value,
                              "asks for more clones than the " + std::to_string(Cloner::kMaxClones) + " a cloner draws",
                              std::to_string(Cloner::kMaxClones) + " clones");
        return Cloner::kMaxClones;
    }
    return n;
}

void RandomClonerNode::ReleaseFrameResources() { m_helpers.ReleaseContexts(); }

void RandomClonerNode::EndClonerFrame() { m_helpers.EndFrame(); }

void RandomClonerNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    BaseShader* effect = GetClassEffect();
    if (!context || !manager || !effect) return;
    const bool colours = Cloner::EffectorsUseCloneColours(m_effectors);
    // Queued ahead of the count and time-range tests, so a node that draws nothing queues its
    // clean-up too.
    m_jobs.QueueCleanup(manager);
    // The enclosing cloner's instances, if any. A transform buffer in them means that this cloner
    // is itself being cloned.
    const CloneInstanceContext saved = context->m_cloneInstances;
    const int64_t n = GetCloneCount();
    if (n > 0 && m_enabled && IsInRangeAt(context->m_absoluteTime)) {
        // Only the buffers use the rounded size; the kernel is still given n itself.
        uint32_t capacity = Cloner::RoundUpTo16(uint32_t(n));
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        context->m_cloneInstances.m_transform = m_worldMatrix;
        Core::Matrix44 cloneTransform = m_worldMatrix;
        std::vector<Scenegraph::BaseNode*> children;
        const uint32_t childCount = Cloner::CollectCloneableChildren(*this, children);
        D3D11::StructuredBuffer* clones = CloneHelpers::Borrow(capacity, CloneHelpers::kCloneRecordSize, true);
        // A failed first borrow skips the second; the work below needs both.
        D3D11::StructuredBuffer* counts = clones ? CloneHelpers::Borrow(4, 4, false) : nullptr;
        // The UV deltas are 0 for every clone; the bounds stay as they are.
        const Cloner::CloneDrawState drawState = Cloner::SaveCloneDrawState(*context);
        const float noDeltas[8] = {};
        Cloner::WriteCloneDrawState(*context, noDeltas, Cloner::kLinearUVDeltaStride);
        std::copy(std::begin(drawState.m_bounds), std::end(drawState.m_bounds), context->m_objectBounds);
        if (clones && counts) {
            if (OC::HasTechnique(effect, "GenerateRandomClones")) {
                OC::BindUInt(effect, "CLONESEED", m_seed);
                OC::BindUInt(effect, "CLONECOUNT", uint32_t(n));
                OC::BindUInt(effect, "FIRSTCLONE", 0);
                // The kernel gets the node's local matrix; the world matrix travels separately, as
                // the transform of the instances.
                CloneHelpers::SetMatrix(effect, "CLONERTRANSFORM", m_localMatrix);
                OC::BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotateClones ? 1u : 0u);
                OC::BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleClones ? 1u : 0u);
                FeedParameters(effect, *this, kRandomClonerNodeParameters);
                // Each of these vectors packs three envelopes, so they are set by hand. The
                // rotation spread is in degrees on the node and in radians for the kernel.
                CloneHelpers::SetFloat3(effect, "CLONESPREAD", m_spreadX.GetValue(), m_spreadY.GetValue(),
                                        m_spreadZ.GetValue());
                CloneHelpers::SetFloat3(effect, "CLONEROTSPREAD", RandomClonerRadians(m_spreadPitch.GetValue()),
                                        RandomClonerRadians(m_spreadHeading.GetValue()),
                                        RandomClonerRadians(m_spreadBank.GetValue()));
                Core::Matrix44 identity;
                identity.SetIdentity();
                CloneHelpers::SetMatrix(effect, "CHILDCLONERTRANSFORM", identity);
            }
            CloneHelpers::RunGeneration(effect, "GenerateRandomClones", uint32_t(n), context, clones, counts);
            // Needs the matching pop after the loop, so nothing in between may return; a failed
            // set uses continue instead.
            Cloner::PushActiveCloner(this);
            // Once combined with the outer clones, the number is no longer n, so the sets below
            // are sized for kMaxClones. The outer transform also takes the place of this node's
            // world.
            if (saved.m_transformBuffer) {
                m_helpers.CloneClones(context, clones, counts, m_worldMatrix, saved);
                context->m_cloneInstances.m_transform = saved.m_transform;
                cloneTransform = saved.m_transform;
                capacity = Cloner::kMaxClones;
            }
            // Runs after the nesting step, so the effectors work on the combined clones. The start
            // time is scaled by 0.01: 250 becomes 2.5.
            Cloner::ApplyEffectors(m_effectors, context, m_helpers, clones, counts, m_worldMatrix,
                                   float(m_startTime) * 0.01f);
            const bool split = m_spawnMode == Cloner::kSpawnIterate || m_spawnMode == Cloner::kSpawnRandom;
            // In the split modes each child gets a set of its own: with 3 children the sets start
            // at 0, 1 and 2 with stride 3. Otherwise one set, starting at 0 with stride 1, serves
            // all children. The max keeps the stride at 1 without children, when a split mode
            // makes no set.
            const uint32_t stride = split ? std::max(1u, childCount) : 1u;
            const uint32_t sets = split ? childCount : 1u;
            for (uint32_t i = 0; i < sets; ++i) {
                context->m_world = m_worldMatrix;
                context->UpdateWorldMatrices();
                // Read before AddContext, because the new set takes this index. The same index
                // also finds the previous context to pair it with.
                const uint32_t index = m_helpers.GetNumContexts();
                const CloneInstanceContext* previous = m_helpers.GetPreviousContext(index);
                CloneInstanceContext instances;
                const bool motion = CloneSetRendering::KeepsPreviousTransforms(manager);
                // Colours and previous transforms get buffers only when they are needed. A set
                // that cannot be allocated is dropped, and the loop goes on with the next.
                if (!instances.AllocateBuffers(capacity, colours, motion && previous)) {
                    instances.Release();
                    continue;
                }
                m_helpers.GenerateCloneTransforms(context, instances, clones, split ? i : 0u, stride, counts, colours,
                                                  m_spawnMode);
                // Needs the transforms generated just above, and the same condition that asked for
                // the extra buffers.
                if (motion && previous)
                    m_helpers.RemapToCurrentFrameIndices(context, instances, *previous);
                instances.m_transform = cloneTransform;
                m_helpers.AddContext(instances);
                const CloneInstanceContext& recorded = *m_helpers.GetContext(index);
                if (split) {
                    context->m_cloneInstances = recorded;
                    children[i]->RenderHierarchy(this, context, manager);
                } else {
                    for (Scenegraph::BaseNode* child : children) {
                        // Instances and world are set anew around each child, since rendering one
                        // can change them; a nested cloner, for example, writes its own world into
                        // the context.
                        context->m_cloneInstances = recorded;
                        child->RenderHierarchy(this, context, manager);
                        context->m_world = m_worldMatrix;
                        context->UpdateWorldMatrices();
                    }
                }
            }
            Cloner::PopActiveCloner();
        }
        OC::GiveBack(clones);
        OC::GiveBack(counts);
        // Drops the last set drawn; the enclosing cloner's instances return on the final line,
        // which also runs when nothing was drawn.
        context->m_cloneInstances.Reset();
        Cloner::RestoreCloneDrawState(*context, drawState);
    }
    context->m_cloneInstances = saved;
}

} // namespace Tessarine::Fwd
