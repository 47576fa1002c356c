#pragma once
// Particle nodes written for the particle system's tests: an emitter and an
// affector that record how the system calls them (and may act on the
// buffer set through a callback), and plain nodes of the other kinds the
// system gathers by type.
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "scenegraph/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace TessTest {

namespace Fwd = Tessarine::Fwd;
namespace Scenegraph = Tessarine::Scenegraph;

// Calls in order, as "<name>.<operation>" texts.
using CallLog = std::vector<std::string>;

class TestEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    TestEmitter(const char* name, CallLog* log = nullptr) : m_log(log)
    {
        SetName(name);
        m_maxParticleCount.SetValue(1000000.0f); // as evaluated without keys
    }
    void Emit(Fwd::RenderContext* context, Fwd::ParticleGPUBufferSet* buffers) override
    {
        ++m_emitCalls;
        Record("Emit");
        if (m_onEmit) m_onEmit(context, buffers);
    }
    void ApplyAffector(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("ApplyAffector"); }
    bool TakesAffectorPass(int32_t passType) override { return passType == m_affectorPass; }

    void Record(const char* what)
    {
        if (m_log) m_log->push_back(GetName() + "." + what);
    }

    CallLog* m_log;
    int m_emitCalls = 0;
    int32_t m_affectorPass = 1;
    std::function<void(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*)> m_onEmit;
};

class TestAffector : public Fwd::ParticleGPUAffectorNode {
public:
    TestAffector(const char* name, CallLog* log = nullptr) : m_log(log) { SetName(name); }
    void ApplyAffector(Fwd::RenderContext* context, Fwd::ParticleGPUBufferSet* buffers) override
    {
        Record("Apply");
        if (m_onApply) m_onApply(context, buffers);
    }
    void ApplyAffectorPostPass(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("PostPass"); }
    void ApplyCollision(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("Collision"); }
    void ApplyToEmittedParticles(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("Emitted"); }
    void BeginAffectorPass(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("Begin"); }
    void EndAffectorPass(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { Record("End"); }
    int32_t GetAffectorOrder() override { return m_order; }
    bool RunsInStage(int32_t stage) override
    {
        for (int32_t s : m_stages)
            if (s == stage) return true;
        return false;
    }
    bool NeedsPostPass() override { return m_postPass; }
    bool IsAffectorActive(Fwd::RenderContext*) override { return m_active; }

    void Record(const char* what)
    {
        if (m_log) m_log->push_back(GetName() + "." + what);
    }

    CallLog* m_log;
    int32_t m_order = 1000;
    std::vector<int32_t> m_stages{1};
    bool m_postPass = false;
    bool m_active = true;
    std::function<void(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*)> m_onApply;
};

// The engine's shading, displacement and render members with nothing to do:
// the system casts a node of their type id to their class, so a stand-in
// must be one of them.
class TestShading : public Fwd::ParticleGPUShadingNode {
public:
    void Apply(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*, int32_t) override {}
};

class TestDisplacement : public Fwd::ParticleGPUDisplacementNode {
public:
    void Displace(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

class TestRenderer : public Fwd::ParticleGPURenderNode {
protected:
    Fwd::BaseShader* GetOwnShader() override { return nullptr; }
    const char* GetLogSource() const override { return "TestRenderer"; }
};

// A node whose type id carries the given prime, for kinds the system knows
// by kind alone (fields); renderer, shading, displacement and event nodes
// are cast to their class and are made as such.
class KindNode : public Scenegraph::Node {
public:
    explicit KindNode(uint32_t prime) : m_typeId(Scenegraph::Node::kTypeId * prime) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    uint32_t m_typeId;
};

class TestObjectDeformer : public Fwd::BaseObjectDeformerNode {
public:
    void DeformMesh(Fwd::RenderContext*, const Fwd::DeformerBuffers&) override {}
    void DeformParticles(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override { ++m_particleCalls; }
    int m_particleCalls = 0;
};

} // namespace TessTest
