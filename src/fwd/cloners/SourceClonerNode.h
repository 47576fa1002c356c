#pragma once
// What the cloners that place clones on a source share (a mesh, a spline, a
// transform array, particles): the "Effectors" input, the clone helpers, the
// pooled generation jobs and the clean-up job, the class effect with its
// "Shader" override, and the frame around each generation.
//
// While the scene renders, RenderChildren borrows the clone-instance
// contexts (one for all children, or one per cloneable child under
// "Iterate" and "Random"), records them with the clone helpers, renders the
// children into them and queues a generation job; the job, run before the
// frame's passes, asks the kind to append its records (GenerateRecords),
// then counts them, multiplies them under a parent cloner, runs the
// effectors in link order and builds each context's transforms. The
// clean-up job, after the passes, keeps this frame's records for the next
// frame's motion vectors.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/ClonerJobs.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;
struct CloneInstanceContext;

class SourceClonerNode : public Scenegraph::Node, public ClonerJobOwner {
public:
    // Clones of one generation and instances of one context.
    static constexpr uint32_t kMaxClones = 262144;
    static constexpr int32_t kMaxEffectorLinks = 1000;
    // The UV delta stride that gives every clone index its own deltas.
    static constexpr uint32_t kUVDeltaStrideNone = 0x10000000;

    enum SpawnMode : int32_t { kSpawnAll = 0, kSpawnIterate = 1, kSpawnRandom = 2 };

    // classEffect: the shared effect this kind generates with ("Shader"
    // overrides it); logSource: the name its messages go under.
    SourceClonerNode(ObjectEffect classEffect, const char* logSource);
    ~SourceClonerNode() override;
    SourceClonerNode(const SourceClonerNode&) = delete;
    SourceClonerNode& operator=(const SourceClonerNode&) = delete;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // The clone helpers' frame buffers and the held clone buffer back to
    // the cache.
    void ReleaseFrameResources() override;
    // The kind's inputs, "Effectors", then the Node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The generation job's work: records for the contexts the job recorded
    // (from its first record on), with the cloner's world matrix of that
    // rendering.
    void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) override;
    // Ends the clone helpers' frame and starts the job pool again.
    void EndClonerFrame() override;

    // The effect a "Shader" resource gives (null: the class effect).
    void SetShaderOverride(BaseShader* effect);
    // The effect generation uses: the override, else the class effect
    // (made on first use); null when neither can be had.
    BaseShader* GetEffect();

    CloneHelpers& GetCloneHelpers() { return m_cloneHelpers; }
    // The records of the last generation (null when none is held).
    D3D11::StructuredBuffer* GetHeldCloneBuffer() const { return m_cloneBuffer; }

    Scenegraph::NodeInput m_effectors;
    int32_t m_spawnMode = kSpawnAll;
    int32_t m_colourClones = 0;

protected:
    // What the kind decides, with N the clone count of the generation.
    // The kind's own inputs, listed before "Effectors".
    virtual int32_t GetSourceInputs(Scenegraph::NodeInputList& out) = 0;
    // Whether a source is there to clone onto at the context's time; without
    // one the children are not rendered.
    virtual bool HasActiveSource(RenderContext& context) = 0;
    // N as the document asks for it, below 1 for none (NaN and negatives
    // included); not yet limited to kMaxClones.
    virtual int64_t GetRequestedClones() const = 0;
    // Instances of one context for N requested clones: min(N, kMaxClones)
    // rounded up to a multiple of 16.
    virtual uint32_t GetInstanceCapacity(int64_t requested) const;
    // Appends the generation's records to a buffer of the kind's choosing
    // (usually BorrowCloneBuffer) and answers it, or null when there is
    // nothing to clone onto; requested is set to the clone count N that
    // the later steps use. The context's world matrix holds the cloner's.
    virtual D3D11::StructuredBuffer* GenerateRecords(RenderContext& context, RenderManager& manager,
                                                     uint32_t firstRecord, int64_t& requested) = 0;
    // Set the clone texture-coordinate deltas to none in the job (else in
    // RenderChildren).
    virtual bool SetsUVDeltasInJob() const { return true; }
    // Whether the job keeps the clone buffer (until the next generation);
    // otherwise it is returned at the end of the job.
    virtual bool HoldsCloneBuffer() const { return true; }
    // The line the "numCloneableChildren" record names.
    virtual int32_t GetLogLine() const = 0;

    // A clone buffer for min(count, kMaxClones) records rounded up to a
    // multiple of 16, counter reset, every record cleared; null without a
    // cache.
    static D3D11::StructuredBuffer* BorrowCloneBuffer(int64_t count);
    static uint32_t RoundedCapacity(int64_t count);
    // Back to the cache; nothing for null.
    static void GiveBack(D3D11::StructuredBuffer* buffer);

    // Values by semantic on the generation effect; nothing when it lacks
    // the variable.
    static void BindUInt(BaseShader* effect, const char* semantic, uint32_t value);
    static void BindFloat(BaseShader* effect, const char* semantic, float value);
    static void BindFloats(BaseShader* effect, const char* semantic, const float* values, int32_t count);
    static void BindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value);
    // Selects the technique and dispatches the groups with the context's
    // standard values bound; false without the technique.
    static bool Dispatch(BaseShader* effect, const char* technique, RenderContext& context, uint32_t groupsX,
                         uint32_t groupsY = 1);
    static uint32_t GroupsFor(uint32_t count) { return (count + 63) / 64; }
    // The integer part of a document value as a count: 0 for NaN and below 1.
    static int64_t WholeCount(float value);
    static uint32_t ClampToUInt(int64_t value);
    // WholeCount of "Num Clones", with one record (once per node) for a
    // value that is not a count (NaN, negative) or above kMaxClones, of
    // which only kMaxClones are kept.
    int64_t CheckedCount(float value) const;
    // "First Clone": its integer part when positive, else 0.
    static uint32_t FirstCloneOf(float value);

    // Whether a link of the input is enabled and in its time range at the
    // context's time (and, with accept, accepted by it).
    static bool HasActiveLink(const Scenegraph::NodeInput& input, const RenderContext& context,
                              bool (*accept)(Scenegraph::BaseNode*) = nullptr);
    // The values every generation kernel reads: "CLONECOUNT", "FIRSTCLONE",
    // "CLONERTRANSFORM" (the node's local transform), "CLONESCALE" (below 0
    // taken as 0), "COLOURCLONES" and "CHILDCLONERTRANSFORM" (identity).
    void BindCloneValues(BaseShader* effect, int64_t count, float firstClone, float cloneScale) const;
    // Whether any "Effectors" link asks for clone colours, or the node's
    // own colour flag is set.
    bool WantsCloneColours() const;
    // "numCloneableChildren", once per node.
    void LogNoChildren();
    // Sets the context's clone texture-coordinate deltas to none.
    static void ClearCloneUVDeltas(RenderContext& context);

    const char* m_logSource;
    mutable bool m_loggedCount = false;
    bool m_loggedNoChildren = false;

private:
    ObjectEffect m_classEffectId;
    BaseShader* m_classEffect = nullptr; // one reference on the shared effect
    Core::Ref<BaseShader> m_override;
    CloneHelpers m_cloneHelpers;
    D3D11::StructuredBuffer* m_cloneBuffer = nullptr; // held from the last generation
    ClonerJobPool m_jobs{this};
};

} // namespace Tessarine::Fwd
