#pragma once
// The "Cloner" node: clones of its children laid out as an iterative chain
// (every clone rotated and scaled once more than the one before), a 3D grid
// (cubic, spherical or cylindrical fill, stagger) or a ring. It renders its
// children once per invocation with a clone-instance context per drawn set,
// and its pooled render job fills those contexts before the frame's passes:
// generation ("ClonerShader"), multiplication under a parent cloner,
// effectors, then the per-clone matrices (CloneHelpers).

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/cloners/ClonerJobs.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;

class ClonerNode : public Scenegraph::ClonerNode, public ClonerJobOwner {
public:
    ClonerNode();
    ~ClonerNode() override;

    Scenegraph::BaseNode* CreateClone() override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;

    // ClonerJobOwner.
    void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) override;
    void EndClonerFrame() override;

    // The clone count N and first clone F of the current values: in grid
    // mode the product of the rounded grid counts (each at least 1), else
    // the integer part of "Num Clones"; both limited to kMaxClones; F is at
    // least 0.
    struct Counts {
        int64_t m_clones = 0;
        int64_t m_first = 0;
    };
    Counts GetCounts() const;

    // The effect a project's "Shader" resource gives (null: the shared one).
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect; }
    CloneHelpers& GetCloneHelpers() { return m_helpers; }
    const ClonerJobPool& GetJobPool() const { return m_jobs; }

private:
    // Generates this frame's records of the current mode into a borrowed
    // buffer (m_cloneBuffer); false when nothing was generated.
    // Generates the clones below counts.m_clones, at most `made` of them
    // (the records' buffer holds them all either way).
    bool GenerateRecords(RenderContext* context, const Counts& counts, int64_t made);
    // True in a rehearsal render whose draws are trimmed (the player's
    // warm-up repeats) when the clones leave nothing behind but those
    // draws: no effector keeps per-clone state and the manager keeps no
    // previous-frame transforms. One clone then makes the same programs,
    // buffers and driver variants as all of them.
    bool RehearsalMakesOneClone(const RenderManager* manager) const;
    void GiveBackGenerationBuffers();
    BaseShader* GetSharedEffect();

    CloneHelpers m_helpers;
    D3D11::StructuredBuffer* m_cloneBuffer = nullptr;
    D3D11::StructuredBuffer* m_countBuffer = nullptr;
    BaseShader* m_effect = nullptr;       // one reference
    BaseShader* m_sharedEffect = nullptr; // one reference on the shared "ClonerShader"
    ClonerJobPool m_jobs{this};
};

} // namespace Tessarine::Fwd
