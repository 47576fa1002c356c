#pragma once
// "Baked Lighting Generator": the document side of the lighting bake. Its
// properties set the bake node (mode, light-map size, refinement passes,
// the three effects, the path tracer's lighting), and three actions write
// the baked light to files: "Bake Frame" the current light map as a grey
// 24-bit TGA, "Bake Keyframes" one TGA per key of "Bake Keyframes" (named
// with the key's global time), "Bake Sequence" a light-map animation
// (".bla") over the node's time at 10 frames a second. A file is written
// whole or not at all: a failed bake or write leaves no file and a record.

#include "fwd/lights/LightingBakeNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::TessarineResource {
class BakedLightmapAnimation;
}

namespace Tessarine::FwdFX {

// The values the rows keep for the bake's steps.
struct LightingBakerValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_pathTracerShader = nullptr;
    int32_t m_lightingMode = 0;
    int32_t m_aoRays = 8;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_passes = 10;
    int32_t m_visualise = 1;
};

// Declared by its catalogue row and rows (LightingTypeOf); the clamps and
// the bake actions are its own.
// A document-side class for events and actions of its own, values it keeps itself, an apply step of its own.
class FwdLightingBakerNode : public LightingTypeOf<FwdLightingBakerNode, Fwd::LightingBakeNode, LightingBakerValues> {
public:
    using N = Fwd::LightingBakeNode;
    using V = LightingBakerValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "767AD192-1A30-4C1C-89C1-D1864B927A44";
    static const Row kRows[];

    static constexpr int32_t kMinSize = 4;
    static constexpr int32_t kMaxSize = 4096;
    static constexpr int32_t kMaxRefinementPasses = 500;
    static constexpr int32_t kKeyframeRefinementPasses = 500;
    static constexpr int32_t kSequenceFrameRate = 10;

    FwdLightingBakerNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::LightingBakeNode& GetBakeNode() { return m_node; }

    // The actions' work once a path is chosen; false (with a record, no file
    // left behind) when nothing could be baked or written.
    bool BakeFrame(const std::string& path);
    bool BakeKeyframes(const std::string& path);
    bool BakeSequence(const std::string& path);

    // The light map (width x height bytes, row 0 first) as a grey 24-bit TGA.
    static bool WriteLightmapImage(const std::string& path, const uint8_t* lightmap, uint32_t width,
                                   uint32_t height);
    static bool WriteLightmapAnimation(const std::string& path,
                                       const TessarineResource::BakedLightmapAnimation& animation);

private:
    bool ExportCurrent(std::vector<uint8_t>& bytes, Core::Matrix44* viewProjection, const std::string& path);

};

} // namespace Tessarine::FwdFX
