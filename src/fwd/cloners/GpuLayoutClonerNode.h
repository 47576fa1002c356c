#pragma once
// The base of the cloners laid out by a GPU pass of their own (image,
// volume, procedural): their effect (a project's, else the class effect),
// the pooled render jobs, the clone helpers and the "Effectors" input, with
// the steps that start a rendering and a generation the same way for each.
// The scene-graph base is a parameter, so that a cloner that is also a
// procedural root keeps that kind; the bases are instantiated in the
// source file.

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/ClonerJobs.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

class BaseShader;

template <class Base> class GpuLayoutCloner : public Base, public ClonerJobOwner {
public:
    // sharedEffect: the class's shared effect slot; effectName: its source.
    GpuLayoutCloner(BaseShader*& sharedEffect, const char* effectName);
    GpuLayoutCloner(const GpuLayoutCloner&) = delete;
    GpuLayoutCloner& operator=(const GpuLayoutCloner&) = delete;

    // ClonerJobOwner: the helpers' frame ends and the pool rewinds.
    void EndClonerFrame() override;

    // The effect a project's "Shader" resource gives; null returns the node
    // to its class effect at the next render.
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }
    // The class effect (taken on first use), or null.
    BaseShader* AcquireClassEffect() { return m_classEffect.Acquire(); }
    CloneHelpers& GetCloneHelpers() { return m_helpers; }
    const ClonerJobPool& GetJobPool() const { return m_jobs; }

    Scenegraph::NodeInput m_effectors{"Effectors", 1000};

protected:
    // The start of a rendering: the effect (the class effect when none is
    // set), then the invocation begun at the node's world and the pool's
    // clean-up queued. False, with nothing begun, without a context, a
    // manager or an effect.
    bool BeginRendering(RenderContext* context, RenderManager* manager, CloneSetRendering::Invocation& invocation);
    // The start of a generation: the job's world becomes the node's and the
    // context's; the cloneable children into children, with an error from
    // source (missing: the text) when there are none. Returns their number.
    uint32_t BeginGeneration(RenderContext* context, const ClonerRenderJob& job,
                             std::vector<Scenegraph::BaseNode*>& children, const char* source, const char* missing);

    ClonerJobPool m_jobs{this};
    CloneHelpers m_helpers;
    ClassEffectHolder m_classEffect;
    BaseShader* m_effect = nullptr; // current effect, not owned
};

using GpuLayoutClonerNode = GpuLayoutCloner<Scenegraph::Node>;
extern template class GpuLayoutCloner<Scenegraph::Node>;

} // namespace Tessarine::Fwd
