#pragma once
// "Particle Root": the node an author places to make a GPU particle system.
// It embeds one run-time particle system, registers its settings in the
// group "Attributes", pushes them into it, restarts the simulation when the
// document rewinds, and offers five actions that record the system
// offline: a particle cache, a baked animation, per-frame RealFlow and
// Blender caches, and a LightWave object of the current particles.

#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
struct NodeAction;
}

namespace Tessarine::Fwd {
class ParticleCacheRecorder;
class ParticleGPUNode;
}

namespace Tessarine::FwdFX {

// Written by hand: its system is made at activation with a budgeted count, and it runs exports and actions of its own.
class FwdParticleGPUNode : public FwdBaseModifier {
public:
    static constexpr const char* kClassId = "F3197E1B-436C-4969-8582-963B220F77C7";
    static constexpr uint32_t kMinParticles = 64;
    // The largest count the "Num Particles" list offers ("16 Million"). A
    // system gets at most what its buffers' memory budget and the device's
    // storage-buffer views hold (Fwd::ParticleGPUBufferSet::GetMaxParticles():
    // about three million within the budget, two million where a view binds
    // 128 MB).
    static constexpr uint32_t kMaxParticles = 16777216;

    FwdParticleGPUNode();
    ~FwdParticleGPUNode() override;

    // The particle count of a value v of that list: b = v with its lowest
    // bit cleared; b x b for an even v, b x 2b for an odd one; at least 64
    // and at most the list's largest.
    static uint32_t ParticleCountOf(int32_t value);
    // The node's count within the particle buffers' memory budget; a
    // record names the node when its listed count asks for more.
    uint32_t BudgetedParticleCount() const;

    // Applies the settings, sizes the system and activates the node.
    bool Activate() override;
    // Settings into the given run-time node when it is a particle system,
    // else into the embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // A rewind to 0 restarts the simulation, a time jump restarts it too;
    // out of range frees the particle buffers; a state reset restarts.
    void OnEvent(FXBase::Event& event) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Particle Root"; }

    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    // Writes the current particles to a file chosen by its extension:
    // ".lwo" a LightWave object of the live particles with their shaded
    // colours (false when it cannot be written); ".bin" is not written
    // here (false); anything else does nothing (true). True without a
    // running system.
    bool ExportFile(const std::string& path);

    // The five exports, each into the given path (a path with a ".." part
    // is refused, false). The cache, RealFlow and Blender exports render
    // the node's time bar (clamped to the layer) offline at 60 steps a
    // second and capture every second step; the bake runs the whole time
    // bar.
    bool WriteParticleCache(const std::string& path);
    bool ExportRealflow(const std::string& path);
    bool ExportBlenderCache(const std::string& path);
    bool BakeSequence(const std::string& path);

    Fwd::ParticleGPUNode& GetParticleNode() { return *m_node; }
    bool IsCountChanged() const { return m_countChanged; }

private:
    // Renders the layer at t (seconds of the node's time) with the step.
    bool RenderAtTime(double seconds, double step);
    // Renders from the node's start while below the end (seconds), capturing
    // every substeps-th frame into the recorder; after each capture the
    // callback writes what was captured. False when nothing could be
    // rendered.
    template <class Written>
    bool Record(Fwd::ParticleCacheRecorder& recorder, double end, int32_t rate, int32_t substeps, Written written);
    // Records like the cache and writes every captured frame k through
    // write (frame, particle count, k, file): the chosen path's folder and
    // name, k in six digits, then the extension.
    template <class WriteFrame>
    bool RecordFrameFiles(const std::string& path, const char* extension, WriteFrame write);
    // The end of the recording: the node's end, clamped to the layer's
    // length less the node's start; seconds of node time.
    double RecordingEnd() const;

    FXBase::Resource* m_shader = nullptr;
    int32_t m_numParticles = 256;
    int32_t m_fixedUpdateEnabled = 0;
    // No document property sets it.
    int32_t m_sortEmitters = 0;
    bool m_countChanged = false;
    std::unique_ptr<Fwd::ParticleGPUNode> m_node;
};

} // namespace Tessarine::FwdFX
