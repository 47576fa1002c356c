#pragma once
// The GPU benchmark: three synthetic scenes standing for the engine's main
// workloads ("Lighting": tessellated primitives under fourteen lights,
// "Particles": a million-particle GPU system, "Fields": a 256-cubed field
// simulation drawn as a volume), each rendered off screen several times
// over a run of frames between two GPU timestamps. A scene's result is the
// trimmed mean of its measurements in seconds per frame. The engine's
// render device makes it; the caller owns it. Render thread only.

#include "core/renderer/Benchmark.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::D3D11 {
class TimeStampQuery;
}

namespace Tessarine::Fwd {

class Scene;

class Benchmark : public Core::Benchmark {
public:
    enum Test : uint32_t { kLighting = 0, kParticles = 1, kFields = 2, kTestCount = 3 };

    // The sizes the scenes are measured at. The defaults are the
    // benchmark's own; tests and slow devices take smaller ones.
    struct Settings {
        int32_t m_width = 1920;
        int32_t m_height = 1080;
        uint32_t m_framesPerMeasurement = 50;
        uint32_t m_measurements = 10;
        uint32_t m_particleCount = 1048576;
        int32_t m_fieldSize = 256;
    };

    Benchmark();
    explicit Benchmark(const Settings& settings);
    ~Benchmark() override;

    // Runs the three tests; without a frame target nothing is measured and
    // the results stay as they were.
    void Run() override;
    uint32_t GetTestCount() override { return kTestCount; }
    double GetScore(uint32_t index) override { return index < kTestCount ? m_results[index] : 0.0; }
    double GetTotalScore() override { return m_results[0] + m_results[1] + m_results[2]; }
    std::string GetTestName(uint32_t index) override;

    // The mean of the values strictly between the smallest and the largest;
    // 0 when none is left (all equal, or fewer than three).
    static double TrimmedMean(const std::vector<double>& values);

    const Settings& GetSettings() const { return m_settings; }

private:
    void BuildScene(Test test);
    void ReleaseScene();
    // Appends the node under its parent (the scene's root when null).
    void Add(Scenegraph::BaseNode* node, Scenegraph::BaseNode* parent = nullptr);
    // Seconds per frame of one run of frames, or a negative value when the
    // GPU gave no time.
    double Measure();
    void ReleaseNodeFrameResources();

    Settings m_settings;
    D3D11::TimeStampQuery* m_start = nullptr;
    D3D11::TimeStampQuery* m_end = nullptr;
    Scene* m_scene = nullptr;
    std::vector<Scenegraph::BaseNode*> m_nodes;
    double m_results[kTestCount] = {0.0, 0.0, 0.0};
};

} // namespace Tessarine::Fwd
