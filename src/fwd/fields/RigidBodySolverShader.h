#pragma once
// Rigid boxes simulated on the GPU with the compute passes of the effect
// "RigidBodySolverShader": gravity, a ground plane at y = 0, body-to-body
// contacts through a wrapped 64^3 grid of unit cells, the forces of linked
// rigid-body force affectors and the contacts of linked rigid-body
// colliders, in fixed substeps of 1/240 s (at most 24 a frame, so a frame
// advances at most 0.1 s). The bodies live in a structured buffer of
// RigidBody records lent by the render-target cache (its element count is
// the capacity) with a four-word count buffer beside it (element 0: the
// live bodies); each substep writes a new buffer and gives the old one back.
// The owner gives both back (ReleaseBuffers), which ends the simulation.
//
// Users: the rigid-body solver node (a test scene of 27 boxes) and the
// cloner's rigid-body effector, which makes one body per clone and writes
// the bodies back into the clones. Render thread only.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

// While an affector or collider runs its pass: the render context's world
// matrix (and those made from it) is the node's, its previous world matrix
// the node's previous one when asked; world, time and time delta are put
// back at the end (the previous world matrix keeps the node's).
class RigidBodyPassScope {
public:
    RigidBodyPassScope(RenderContext* context, const Core::Matrix44& world, const Core::Matrix44& previousWorld,
                       bool setPreviousWorld);
    ~RigidBodyPassScope();
    RigidBodyPassScope(const RigidBodyPassScope&) = delete;
    RigidBodyPassScope& operator=(const RigidBodyPassScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_savedWorld;
    float m_savedTime;
    float m_savedDelta;
};

class RigidBodySolverShader {
public:
    static constexpr const char* kEffectName = "RigidBodySolverShader.fx";
    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kRecordSize = 104;
    static constexpr float kSubstep = 1.0f / 240.0f;
    static constexpr float kMaxFrameStep = 0.1f;
    static constexpr uint32_t kMaxSubsteps = 24;
    static constexpr uint32_t kTestSceneBodies = 27;
    // The least mass a step uses (a smaller, zero or undefined one would
    // make the accelerations infinite).
    static constexpr float kMinimumMass = 0.00001f;

    RigidBodySolverShader();
    ~RigidBodySolverShader();
    RigidBodySolverShader(const RigidBodySolverShader&) = delete;
    RigidBodySolverShader& operator=(const RigidBodySolverShader&) = delete;

    // Drops the effect reference and the box geometry.
    void Release();
    // Gives the body and count buffers back to the cache: no bodies.
    void ReleaseBuffers();

    // Advances the bodies by the context's time delta in substeps; the
    // context's time delta reads 1/240 during the step. The inputs' linked
    // force affectors and colliders act in every substep, in link order.
    // Nothing without bodies or with a time delta that is not above 0.
    void Step(RenderContext* context, void* unused, Scenegraph::NodeInput* forceAffectors,
              Scenegraph::NodeInput* colliders);
    // The test scene: 27 unit boxes in three layers above the ground.
    void InitRigidBodies(RenderContext* context);
    // Draws every live body as a box (nothing without effect or bodies).
    void Visualise(RenderContext* context);
    // Draws with the named technique of the effect (the G-buffer form).
    void Visualise(RenderContext* context, const char* technique);

    // One body per live clone, at rest; initialState gives every body the
    // initial-state flag (it then follows its clone until its first contact).
    void InitRigidBodiesFromClones(RenderContext* context, D3D11::StructuredBuffer* clones,
                                   D3D11::StructuredBuffer* cloneCount, const Core::Matrix44& clonerTransform,
                                   int32_t initialState);
    // Rebuilds the bodies in clone order, keeping the motion of clones that
    // had a body. Needs bodies of capacity BodyCapacityFor(clone capacity).
    void UpdateRigidBodiesFromClones(RenderContext* context, D3D11::StructuredBuffer* clones,
                                     D3D11::StructuredBuffer* cloneCount, const Core::Matrix44& clonerTransform);
    // Writes every body's position and orientation into its clone.
    void UpdateClonesFromRigidBodies(RenderContext* context, D3D11::StructuredBuffer* clones,
                                     D3D11::StructuredBuffer* cloneCount, const Core::Matrix44& clonerTransform,
                                     float blendAmount);

    // The body capacity for a clone buffer's capacity: at most the
    // 1,048,576 clones the reindex buffer maps (making the bodies records
    // the clamp).
    static uint32_t BodyCapacityFor(uint32_t cloneCapacity);
    // Substeps for a frame's time delta: 0 when it is not above 0, else
    // trunc(min(dt, 0.1) x 240), from 1 to 24.
    static uint32_t SubstepsFor(float dt);

    // Runs an affector's or collider's technique over the bodies (the
    // substep's new buffer) with the solver's count buffer bound.
    void RunBodyPass(RenderContext* context, BaseShader* effect, const char* technique,
                     D3D11::StructuredBuffer* bodies) const;

    // The effect in use: the document's, else the built-in one.
    BaseShader* Effect();
    void SetEffect(BaseShader* effect) { m_currentEffect = effect; }
    BaseShader* GetCurrentEffect() const { return m_currentEffect; }

    D3D11::StructuredBuffer* GetBodies() const { return m_bodies; }
    D3D11::StructuredBuffer* GetBodyCount() const { return m_bodyCount; }
    uint32_t GetCapacity() const;
    // Replaces the bodies by the buffer's records (a reference is taken),
    // `count` of them live; tests and benchmarks start from it.
    void SetBodies(D3D11::StructuredBuffer* bodies, uint32_t count);

    float m_mass = 1.0f;
    float m_gravity = 10.0f;

private:
    // Mass as the passes use it: at least kMinimumMass.
    float StepMass() const;
    void Substep(RenderContext* context, BaseShader* effect, Scenegraph::NodeInput* forceAffectors,
                 Scenegraph::NodeInput* colliders);
    // Binds the two neighour buffers; null both when the grid cannot be built.
    // With beginStep the count pass also begins the substep (gravity and the
    // ground into the new bodies).
    bool BuildCollisionGrid(RenderContext* context, BaseShader* effect, bool beginStep,
                            D3D11::StructuredBuffer*& offsets, D3D11::StructuredBuffer*& list);
    // The new bodies, their append counter, the clones and the cloner
    // transform of the clone-driven passes.
    void BindCloneBodies(BaseShader* effect, D3D11::StructuredBuffer* bodies, D3D11::StructuredBuffer* bodyCount,
                         D3D11::StructuredBuffer* clones, D3D11::StructuredBuffer* cloneCount,
                         const Core::Matrix44& clonerTransform) const;
    // A new four-word count buffer set to 0.
    static D3D11::StructuredBuffer* BorrowCount();

    BaseShader* m_currentEffect = nullptr; // the document's (not owned), else the built-in one once used
    BaseShader* m_builtInEffect = nullptr; // one reference on the shared effect
    BaseGeometry* m_boxGeometry = nullptr;
    D3D11::StructuredBuffer* m_bodies = nullptr;
    D3D11::StructuredBuffer* m_bodyCount = nullptr;
};

} // namespace Tessarine::Fwd
