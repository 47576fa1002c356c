/*
 * Keeps a lighting bake node in step with its document properties and turns its light map into
 * image or animation files. Property values pass through the rows into kept values, then through
 * the apply step into the run-time node. A bake action asks for a path, renders the layer at the
 * times it needs, copies the node's light map into a byte buffer and hands that to a writer. The
 * keyframe and sequence bakes must render before they export, because the export reads whatever
 * the node holds at that moment. Both writers go through one helper that replaces the target by a
 * rename.
 */
#include "fwdfx/lights/FwdLightingBakerNode.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/TgaWriter.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"
#include "platform/os/FileSystem.h"
#include "resource/BakedLightmapAnimation.h"

#include <algorithm>
#include <filesystem>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "FwdLightingBakerNode";
const char* const kGroup = "Attributes";
const char* const kBakeSequence = "Bake Sequence";
const char* const kBakeFrame = "Bake Frame";
// Names both the property that holds the keys and the action that bakes them, so the row, the
// action list and the lookup in BakeKeyframes all depend on this one string.
const char* const kBakeKeyframes = "Bake Keyframes";

// Shared by the rows and the clamp table in ApplyProperties, which finds the properties again by
// these names.
const char* const kLightingBakerLightmapWidth = "Lightmap Width";
const char* const kLightingBakerLightmapHeight = "Lightmap Height";
const char* const kRefinementPasses = "Num Refinement Passes";
// The choices offered are narrower than what is accepted: the apply step allows any size from 4 to
// 4096, so a document that holds 100 keeps it.
constexpr FXBase::PropertyChoice kLightmapSizes[] = {{32, "32"},   {64, "64"},     {128, "128"},   {256, "256"},
                                                     {512, "512"}, {1024, "1024"}, {2048, "2048"}, {4096, "4096"}};
// These numbers are copied unchanged into the run-time node, so they must agree with the values
// its mode field understands.
constexpr FXBase::PropertyChoice kModes[] = {{0, "Camera Map"}, {1, "UV Map"}, {2, "Vertex Colours"}};
constexpr FXBase::PropertyChoice kLightingModes[] = {{0, "Bidirectional Path Trace"}, {1, "Ambient Occlusion Only"}};
using LightingBakerBakerRow = FwdLightingBakerNode::Row;

// Writes through a file beside the target, moved onto it only once every
// byte is written: a failed write leaves no file (and an older one as it
// was).
template <class Write> bool WriteWhole(const std::string& path, const char* what, Write write)
{
    // The partial file sits in the target's own directory, so the final step is a rename and not a
    // copy between volumes.
    const std::string partial = path + ".part";
    Core::FileStreamPosix file;
    TESS_GUARD_FALSE(file.Create(partial, true, false), Warning, kSource, "",
                     what << " could not be created: " << path);
    const bool written = write(file);
    file.Close();
    // The stream is closed by now, so the rename acts on a finished file. A failed write skips the
    // rename, and either failure deletes the partial file.
    if (!written || !Platform::RenameFile(partial, path)) {
        Platform::DeleteFile(partial);
        TESS_LOG(Core::LogLevel::Warning, kSource, "") << what << " could not be written: " << path;
        return false;
    }
    return true;
}

} // namespace

// Rows with Keeps store into this class's values, which ApplyProperties passes on by hand; rows
// with Copies name a field of the run-time node directly. A new Keeps row therefore has no effect
// on the bake until the apply step uses its value.
const LightingBakerBakerRow FwdLightingBakerNode::kRows[] = {
        Row{kGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
        Row{kGroup, "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
        Row{kGroup, "Path Tracer Shader", "0"}
                .Keeps(&V::m_pathTracerShader)
                .Accepts(kShaderResourceTypes),
        Row{kGroup, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
        Row{kGroup, "Lighting Mode", "0"}
                .Keeps(&V::m_lightingMode)
                .NumberedChoices(kLightingModes),
        Row{kGroup, "Num Ambient Occlusion Rays Per Pixel", "8"}.Keeps(&V::m_aoRays),
        // Sizes and passes are clamped by the apply step.
        Row{kGroup, kLightingBakerLightmapWidth, "1024"}
                .Keeps(&V::m_width)
                .NumberedChoices(kLightmapSizes),
        Row{kGroup, kLightingBakerLightmapHeight, "1024"}
                .Keeps(&V::m_height)
                .NumberedChoices(kLightmapSizes),
        Row{kGroup, kRefinementPasses, "10"}.Keeps(&V::m_passes),
        Row{kGroup, "Visualise Results", "1"}
                .Keeps(&V::m_visualise)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        // The property whose keys the action of the same name bakes.
        Row{kGroup, kBakeKeyframes, "0"}.Kind(FXBase::kRowFloat),
        Row::Of(kGroup, Fwd::kLightingBakeNodeParameters, &N::m_previousFrameBlend),
        Row::Of(kGroup, Fwd::kLightingBakeNodeParameters, &N::m_emissiveScale),
};

FwdLightingBakerNode::FwdLightingBakerNode() = default;

void FwdLightingBakerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // Runs first because the steps below read the kept values that the rows fill.
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightingBakeNode& node = FXBase::ApplyTargetOf<Fwd::LightingBakeNode>(target, m_node);
    // Out-of-range sizes and passes are clamped, and the clamped values
    // stored back into the document.
    const struct {
        const char* name;
        int32_t* value;
        int32_t low, high;
    } clamped[] = {{kLightingBakerLightmapWidth, &m_width, kMinSize, kMaxSize},
                   {kLightingBakerLightmapHeight, &m_height, kMinSize, kMaxSize},
                   {kRefinementPasses, &m_passes, 1, kMaxRefinementPasses}};
    for (const auto& c : clamped) {
        // A width of 5000 becomes 4096 and a pass count of 0 becomes 1; a value already in range
        // leaves the document untouched.
        const int32_t value = ClampDocumentSize(*this, c.name, *c.value, c.low, c.high);
        if (value == *c.value) continue;
        *c.value = value;
        // If the property is missing or not numeric, only the write-back is skipped; the clamped
        // value is still used for the node.
        if (auto* property = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kGroup, c.name)))
            property->SetChannelValueInt(value, 0);
    }
    node.m_width = m_width;
    node.m_height = m_height;
    node.m_refinementPasses = m_passes;
    node.m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    node.SetOctreeShader(ShaderResource::GetShaderOf(m_octreeShader));
    node.SetPathTracerShader(ShaderResource::GetShaderOf(m_pathTracerShader));
    node.m_visualiseResults = m_visualise != 0;
    node.GetPathTracer().m_mode = m_lightingMode;
    node.GetPathTracer().m_ambientOcclusionRays = m_aoRays;
}

void FwdLightingBakerNode::OnEvent(FXBase::Event& event)
{
    // The node's frame resources are let go when it leaves its time range or its state is reset,
    // before the base class handles the event.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

void FwdLightingBakerNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    for (const char* name : {kBakeSequence, kBakeFrame, kBakeKeyframes}) actions.push_back({name, 1, 0, 0});
}

void FwdLightingBakerNode::RunAction(const std::string& name, void* ownerWindow)
{
    // Each entry ties an action name to its dialog texts and bake method. A new action needs an
    // entry here and its name in ListActions; a name not found here does nothing.
    const struct {
        const char* m_action;
        const char* m_filter;
        const char* m_title;
        const char* m_extension;
        bool (FwdLightingBakerNode::*m_run)(const std::string&);
    } kActions[] = {
        {kBakeSequence, "Baked Lightmap Animation Files (*.bla)", "Bake Lightmap Animation", ".bla",
         &FwdLightingBakerNode::BakeSequence},
        {kBakeFrame, "Image files (*.tga)", "Bake Image", ".tga", &FwdLightingBakerNode::BakeFrame},
        {kBakeKeyframes, "Baked Lightmap Files (*.tga)", "Bake Lightmap Animation", ".tga",
         &FwdLightingBakerNode::BakeKeyframes},
    };
    for (const auto& action : kActions) {
        if (name != action.m_action) continue;
        std::string chosen;
        // A dialog that returns false, as on cancel, ends the action before anything is rendered.
        if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, action.m_filter, action.m_title, action.m_extension,
                                                chosen))
            return;
        (this->*action.m_run)(chosen);
        return;
    }
}

bool FwdLightingBakerNode::ExportCurrent(std::vector<uint8_t>& bytes, Core::Matrix44* viewProjection,
                                         const std::string& path)
{
    // Widening to size_t before multiplying keeps the product from wrapping at 32 bits. The buffer
    // belongs to the caller, so a loop can reuse its memory from frame to frame.
    bytes.assign(size_t(m_node.GetWidth()) * m_node.GetHeight(), 0);
    TESS_GUARD_FALSE(m_node.ExportLightmap(bytes.data(), viewProjection), Warning, kSource, "",
                     "Baked Lighting Generator: no light map to write to " << path);
    return true;
}

bool FwdLightingBakerNode::BakeFrame(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // Exports the light map as it stands, without rendering; no camera matrix is wanted, hence the
    // null.
    return ExportCurrent(bytes, nullptr, path) &&
           WriteLightmapImage(path, bytes.data(), m_node.GetWidth(), m_node.GetHeight());
}

bool FwdLightingBakerNode::BakeKeyframes(const std::string& path)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kGroup, kBakeKeyframes));
    if (!GetLayer() || !property) return false;
    const Core::Keyframe* track = property->GetKeyframe();
    // Having no keys counts as success, and no file is written.
    if (!track || track->GetNumKeys() == 0) return true;
    const std::filesystem::path chosen(path);
    // The key's global time goes between stem and extension: "out/map.tga" with a key at 250 gives
    // "out/map_250.tga". Keys that map to the same global time share one file name, so the later
    // one replaces the earlier.
    const std::string stem = (chosen.parent_path() / chosen.stem()).string();
    const std::string extension = chosen.extension().string();

    // Raised for the still images and put back after the loop. The loop ends through its flag
    // instead of returning, so a failed key also reaches the line that restores the count.
    m_node.m_refinementPasses = kKeyframeRefinementPasses;
    bool good = true;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < track->GetNumKeys() && good; ++i) {
        const Core::KeyframeKey* key = track->GetKey(i);
        if (!key) continue;
        const int32_t t = GetTime().LocalToGlobal(key->GetTime(), 0, nullptr);
        const std::string file = stem + "_" + std::to_string(t) + extension;
        // The order matters: render at the key's time, export that result, then write it. The
        // first step to fail skips the rest and stops the loop.
        good = RenderLayerFrameAt(*this, double(t), 0.0) && ExportCurrent(bytes, nullptr, file) &&
               WriteLightmapImage(file, bytes.data(), m_node.GetWidth(), m_node.GetHeight());
    }
    m_node.m_refinementPasses = std::clamp(m_passes, 1, kMaxRefinementPasses);
    return good;
}

bool FwdLightingBakerNode::BakeSequence(const std::string& path)
{
    TessarineResource::BakedLightmapAnimation animation;
    // AddFrame is given no size, so every frame must have the width and height set here.
    animation.Init(m_node.GetWidth(), m_node.GetHeight(), kSequenceFrameRate);
    std::vector<uint8_t> bytes;
    const int32_t start = GetTime().GetStart(), end = GetTime().GetEnd();
    // Each step is 100 / 10 = 10 time units, matching the 0.1 seconds passed to the render. The
    // end is excluded: a range from 0 to 25 gives frames at 0, 10 and 20. The 64-bit counter
    // cannot overflow when the end lies near the 32-bit limit. The rate must divide 100 evenly, or
    // the integer step no longer matches it.
    for (int64_t t = start; t < end; t += 100 / kSequenceFrameRate) {
        Core::Matrix44 camera;
        if (!RenderLayerFrameAt(*this, double(t), 1.0 / kSequenceFrameRate) || !ExportCurrent(bytes, &camera, path))
            return false;
        // The camera matrix exported with the light map is stored beside it, so each frame carries
        // its own view.
        animation.AddFrame(bytes.data(), &camera.m[0][0]);
    }
    // Must come after the last frame and before saving; the writer takes the animation as const
    // and does not finalise it.
    animation.Finalize();
    return WriteLightmapAnimation(path, animation);
}

bool FwdLightingBakerNode::WriteLightmapImage(const std::string& path, const uint8_t* lightmap, uint32_t width,
                                              uint32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    // One light-map byte fills all three channels: pixel 5 with value 200 sets bytes 15, 16 and 17
    // to 200.
    for (size_t i = 0; i < size_t(width) * height; ++i) std::fill_n(&pixels[i * 3], 3, lightmap[i]);
    return WriteWhole(path, "Light-map image",
                      [&](Core::FileStreamPosix& file) { return Core::WriteTga24(pixels.data(), width, height, &file); });
}

bool FwdLightingBakerNode::WriteLightmapAnimation(const std::string& path,
                                                  const TessarineResource::BakedLightmapAnimation& animation)
{
    return WriteWhole(path, "Baked lightmap animation",
                      [&](Core::FileStreamPosix& file) { return animation.Save(file); });
}

} // namespace Tessarine::FwdFX
