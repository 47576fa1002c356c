#pragma once
// "Voronoi Post Process": breaks the layer's image into cells around seeds
// that are the screen positions of a GPU particle system's particles or of
// an object's vertices. Each frame the seeds are projected to the screen
// (Generate2DParticles / GenerateObject2DParticles), every pixel finds its
// nearest and second-nearest seed in a two-level search (a group-wide
// pruning to at most 64 candidates, then a per-pixel search among them:
// FindClosestParticle), and one full-screen pass shifts, cracks and splits
// the image along the cell borders ("Voronoi") or paints every cell with
// the colour at its seed ("VoronoiColours"). Every instance shares
// "VoronoiPostProcessShader". Main thread only.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ObjectLayer;
class ObjectNode;
class ParticleGPUNode;

class VoronoiPostProcess : public Scenegraph::WithParameters<VoronoiPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "VoronoiPostProcessShader.fx";
    // Seed entries are made in groups of this many.
    static constexpr uint32_t kSeedGroup = 64;
    // Pixels per side of a search group.
    static constexpr uint32_t kSearchTile = 8;
    // Bytes of one per-pixel record: nearest index, its distance, second
    // index, its distance.
    static constexpr uint32_t kRecordBytes = 16;

    // The seed source chosen from "Particle Node" at a time.
    struct SeedSource {
        ParticleGPUNode* m_particles = nullptr;
        ObjectNode* m_object = nullptr;
        ObjectLayer* m_layer = nullptr;
    };

    VoronoiPostProcess();
    ~VoronoiPostProcess() override;

    // "Particle Node", "Vignette Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The links of "Particle Node" in range at the time, in order; a
    // particle system wins over an object.
    SeedSource FindSeedSource(float time) const;
    // The seed entries made for n seeds: n rounded up to a multiple of 64.
    static uint32_t SeedCapacity(uint32_t n);
    // The effect's integer hash (31 bits) and the random value in [-1, 1)
    // made from it.
    static uint32_t SeedHash(uint32_t m);
    static float SeedRandom(uint32_t m);

    // The seeds and seed entries of the last frame.
    uint32_t GetSeedCount() const { return m_seedCount; }
    uint32_t GetSeedEntries() const { return m_seedEntries; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_particleNode{"Particle Node", 1000};
    Scenegraph::NodeInput m_vignetteNode{"Vignette Node", 1000};
    Scenegraph::Envelope m_warpAmount, m_amount, m_noiseDistortion, m_crackAmount, m_chromaticAberration;
    // 0 draws "Voronoi", anything else "VoronoiColours".
    int32_t m_colourMode = 0;

private:
    BaseShader* AcquireOwnEffect();
    void BindVignette(BaseShader* effect) const;
    // The seed pass for the source; false when it did not run.
    bool GenerateSeeds(BaseShader* effect, RenderContext* context, const SeedSource& source, uint32_t n);
    void ReleaseBuffers();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
    // Borrowed for one frame's passes.
    D3D11::StructuredBuffer* m_seedPositions = nullptr;
    D3D11::StructuredBuffer* m_warpOffsets = nullptr;
    D3D11::StructuredBuffer* m_seedScales = nullptr;
    D3D11::StructuredBuffer* m_closest = nullptr;
    uint32_t m_seedCount = 0;
    uint32_t m_seedEntries = 0;
};

using VoronoiPostProcessParameter = Scenegraph::Parameter<VoronoiPostProcess>;
inline constexpr VoronoiPostProcessParameter kVoronoiPostProcessParameters[] = {
        {&VoronoiPostProcess::m_warpAmount, "Warp Amount", "1"},
        {&VoronoiPostProcess::m_amount, "Amount", "1"},
        VoronoiPostProcessParameter{&VoronoiPostProcess::m_noiseDistortion, "Noise Distortion", "1"}.Feeds(
                "NOISEDISTORTION"),
        VoronoiPostProcessParameter{&VoronoiPostProcess::m_crackAmount, "Crack Amount", "1"}.Feeds("CRACKAMOUNT"),
        VoronoiPostProcessParameter{&VoronoiPostProcess::m_chromaticAberration, "Chromatic Aberration", "1"}.Feeds(
                "CHROMATICABERRATION"),
};
constexpr const auto& ParametersOf(const VoronoiPostProcess*) { return kVoronoiPostProcessParameters; }

// The blend and channel properties, "Shader", then "Mode" ahead of
// "Active" and the amounts; it keeps the video-processing graph category.
struct VoronoiPostProcessType : Scenegraph::NodeTypeDeclaration<VoronoiPostProcess> {
    using N = VoronoiPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2024B0FA-B084-439E-BA77-639E71C8524E",
                                                            "Voronoi Post Process",
                                                            "Voronoi Post Process",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdVoronoiPostProcess"};
    static constexpr PostFxShape kShape{.m_shaderFirst = true};
    static constexpr int32_t kGraphShape = 8;
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Reflection Warping"}, {1, "Cell Colour"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_colourMode).NumberedChoices(kModes),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row::Of("Attributes", kVoronoiPostProcessParameters, &N::m_warpAmount),
            Row::Of("Attributes", kVoronoiPostProcessParameters, &N::m_amount),
            Row::Of("Attributes", kVoronoiPostProcessParameters, &N::m_noiseDistortion),
            Row::Of("Attributes", kVoronoiPostProcessParameters, &N::m_crackAmount),
            Row::Of("Attributes", kVoronoiPostProcessParameters, &N::m_chromaticAberration),
    };
};

} // namespace Tessarine::Fwd
