/*
 * Feeds an author's settings into an embedded run-time particle system and renders that system
 * offline for export. A changed particle count is only flagged, and the next ApplyProperties or
 * Activate does the sizing. The recording exports share Record, which steps the layer through
 * time, captures the particle buffers and hands the frames to a callback that writes them or
 * leaves them in the recorder. ExportFile differs: it captures the particles as they stand and
 * renders nothing.
 */
#include "fwdfx/particles/FwdParticleGPUNode.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwd/particles/ParticleCacheRecorder.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/video/ImageSequenceTarget.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "resource/BakedParticleAnimation.h"
#include "resource/BlenderPointCache.h"
#include "resource/RealflowFrame.h"
#include "resource/lightwave/LwoBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "FwdParticleGPUNode";
const char* const kParticleGPUNodeAttributes = "Attributes";

// ListActions and RunAction both use these constants, and RunAction finds its action by comparing
// the text, so each label doubles as a key.
const char* const kExportLightwave = "Export to Lightwave (.LWO)";
const char* const kWriteCache = "Write Particle Cache";
const char* const kExportRealflow = "Export Data to Realflow";
const char* const kBakeSequence = "Bake Sequence for Android";
const char* const kExportBlender = "Export Data to Blender Cache";

// The constructor registers rows under these names, and DescribeProperty and OnPropertyChanged
// recognise the properties by them, so both sides must share one constant.
constexpr const char* kNumParticles = "Num Particles";
constexpr const char* kFixedUpdateMode = "Fixed Update Mode";
constexpr const char* kFixedUpdateFramerate = "Fixed Update Framerate";
// The stored number is a code that ParticleCountOf decodes, not a count. The even code 256 gives
// 256 x 256 = 65536 for "64 000"; the odd code 257 gives 256 x 512 = 131072 for "125 000".
constexpr FXBase::PropertyChoice kParticleCounts[] = {
        {8, "64"},           {9, "125"},          {16, "250"},         {17, "500"},         {32, "1 000"},
        {33, "2 000"},       {64, "4 000"},       {65, "8 000"},       {128, "16 000"},     {129, "32 000"},
        {256, "64 000"},     {257, "125 000"},    {512, "250 000"},    {513, "500 000"},    {1024, "1 Million"},
        {1025, "2 Million"}, {2048, "4 Million"}, {2049, "8 Million"}, {4096, "16 Million"}};
constexpr FXBase::PropertyChoice kFixedUpdateModes[] = {{0, "Lock Update Delta"}, {1, "Interpolate"}};
using RootRow = FXBase::PropertyRow<Fwd::ParticleGPUNode, FwdParticleGPUNode>;

// A null property matches no name, so callers can pass a request's property unchecked.
bool IsNamed(const FXBase::Property* property, const char* name)
{
    return property && property->GetName() == name;
}

} // namespace

FwdParticleGPUNode::FwdParticleGPUNode() : FwdBaseModifier("Particle Root"), m_node(std::make_unique<Fwd::ParticleGPUNode>())
{
    // The base class gets a plain pointer while m_node keeps ownership, so the destructor has to
    // undo this binding.
    BindSceneNode(m_node.get());
    using N = Fwd::ParticleGPUNode;
    using T = FwdParticleGPUNode;
    using R = FXBase::PropertyRequest;
    // The table is static and holds member pointers, so one copy serves every node of this class.
    // Rows with Keeps store into this class, and the apply step has to carry those values over by
    // hand. Rows with Copies or Of name members of the run-time node itself.
    static const RootRow kRows[] = {
            RootRow{kParticleGPUNodeAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            RootRow{kParticleGPUNodeAttributes, kNumParticles, "256"}
                    .Keeps(&T::m_numParticles)
                    .NumberedChoices(kParticleCounts),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_prerollTime)
                    .Named("Pre-roll Time"),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_emissionUpdateActive),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_physicsVelocityDampening),
            RootRow{kParticleGPUNodeAttributes, "Fixed Update Rate Enabled", "0"}
                    .Keeps(&T::m_fixedUpdateEnabled)
                    .Widget(R::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_fixedUpdateRate)
                    .Named(kFixedUpdateFramerate),
            RootRow{kParticleGPUNodeAttributes, kFixedUpdateMode, "0"}
                    .Copies(&N::m_fixedUpdateMode)
                    .NumberedChoices(kFixedUpdateModes),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_shadingSmoothing),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_motionSmoothing),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_terminalVelocity)
                    .Default("1000000"),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_masterSizeScale),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_masterAlphaScale),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_masterBrightnessScale),
            RootRow::Of(kParticleGPUNodeAttributes, Fwd::kParticleGPUNodeParameters, &N::m_masterUpdateEnabled),
            RootRow{kParticleGPUNodeAttributes, "Deterministic", "0"}
                    .Copies(&N::m_deterministic)
                    .Widget(R::WIDGET_CHECKBOX),
            RootRow{kParticleGPUNodeAttributes, "Show Metrics", "0"}
                    .Copies(&N::m_showMetrics)
                    .Widget(R::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, *m_node);
    SetName(GetTypeName());
}

FwdParticleGPUNode::~FwdParticleGPUNode()
{
    // Members are destroyed before the base class, so without this the base destructor would run
    // while still bound to a deleted particle system.
    BindSceneNode(nullptr);
}

uint32_t FwdParticleGPUNode::ParticleCountOf(int32_t value)
{
    // Negative values must stop here, since the unsigned cast below would turn them into huge
    // numbers. Zero gives the minimum too.
    if (value <= 0) return kMinParticles;
    const uint64_t b = uint64_t(value) & ~uint64_t(1);
    // The product is formed in 64 bits because 65536 squared already exceeds 32. A value of 1
    // leaves b at 0, and the clamp lifts the result to 64.
    const uint64_t count = (value & 1) ? b * 2 * b : b * b;
    return uint32_t(std::clamp<uint64_t>(count, kMinParticles, kMaxParticles));
}

uint32_t FwdParticleGPUNode::BudgetedParticleCount() const
{
    using Buffers = Fwd::ParticleGPUBufferSet;
    const uint32_t wanted = ParticleCountOf(m_numParticles);
    // The budget, or on a device that binds smaller views than the budget
    // holds, the largest view it binds (else nothing would draw).
    const D3D11::ItemLimit limit = Buffers::GetParticleLimit();
    if (wanted <= limit.m_most) return wanted;
    // Only the returned count shrinks. m_numParticles keeps the author's choice, which is measured
    // against the limit again on the next call.
    const uint32_t most = uint32_t(limit.m_most);
    RecordSizeClamp(*this, kNumParticles, m_numParticles,
                    "asks for " + std::to_string(wanted) + " particles, " +
                            std::to_string(uint64_t(wanted) * Buffers::GetBytesPerParticle() >> 20) +
                            " MB of buffers, beyond " + limit.Describe(),
                    std::to_string(most) + " particles");
    return most;
}

bool FwdParticleGPUNode::Activate()
{
    // Evaluation comes before the apply step, otherwise the particle system would receive values
    // from before the evaluation.
    EvaluateProperties(0.0f, 0.0f);
    ApplyProperties(GetSceneNode());
    // Sized whether or not a change is flagged, because a node whose count was never edited still
    // needs one. Clearing the flag keeps the next apply from sizing it again.
    m_node->SetParticleCount(BudgetedParticleCount());
    m_countChanged = false;
    FwdBaseModifier::Activate();
    return true;
}

void FwdParticleGPUNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ParticleGPUNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUNode>(target, *m_node);
    // Applies that carry only other settings leave the particle count alone, and clearing the flag
    // makes one edit cause one resize.
    if (m_countChanged) {
        node.SetParticleCount(BudgetedParticleCount());
        m_countChanged = false;
    }
    node.SetUpdateShader(ShaderResource::GetShaderOf(m_shader));
    node.m_sortEmitters = m_sortEmitters != 0;
    // The checkbox is kept as an integer and becomes a bool here; DescribeProperty reads the same
    // integer.
    node.m_fixedUpdateEnabled = m_fixedUpdateEnabled != 0;
}

void FwdParticleGPUNode::OnEvent(FXBase::Event& event)
{
    switch (event.GetType()) {
    case FXBase::EVENT_TIME:
        // The event's time is the node's own (hundredths from its start).
        if (event.m_time < 0.001) m_node->ResetSimulation();
        // Hundredths become seconds, so an event time of 250 is passed as 2.5. This runs after a
        // rewind's reset as well, so the jump test sees each time event.
        m_node->ResetIfTimeJumped(event.m_time * 0.01);
        break;
    case FXBase::EVENT_OUTOFRANGE:
        m_node->ReleaseSimulationBuffers();
        m_node->ResetSimulation();
        break;
    case FXBase::EVENT_RESETSTATE: m_node->ResetSimulation(); break;
    default: break;
    }
    // The base class gets every event too, after the simulation has dealt with it.
    FwdBaseModifier::OnEvent(event);
}

bool FwdParticleGPUNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    // Mode and framerate are reported as disabled while the fixed update checkbox is off.
    // Returning true marks the request as answered; requests not handled here go on to the base
    // class.
    if (request.m_code == R::REQUEST_ENABLED &&
        (IsNamed(request.m_property, kFixedUpdateMode) || IsNamed(request.m_property, kFixedUpdateFramerate))) {
        request.m_enabled = m_fixedUpdateEnabled != 0;
        return true;
    }
    if (request.m_code == R::REQUEST_FLAG15 && IsNamed(request.m_property, kNumParticles)) {
        request.m_flag15 = false;
        return true;
    }
    // The test is on the parent group's name, so it covers properties directly inside a group
    // called "Colour". The pointer checks come first because a property may have no group.
    if (request.m_code == R::REQUEST_WIDGET_KIND && request.m_property &&
        request.m_property->GetParentGroup() && request.m_property->GetParentGroup()->GetName() == "Colour") {
        request.m_widgetKind = R::WIDGET_COLOUR;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

int FwdParticleGPUNode::OnPropertyChanged(FXBase::Property* property)
{
    // Only notes the change; no resize happens inside the notification.
    if (IsNamed(property, kNumParticles)) m_countChanged = true;
    return FwdBaseModifier::OnPropertyChanged(property);
}

// ---- actions

void FwdParticleGPUNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    for (const char* name : {kExportLightwave, kWriteCache, kExportRealflow, kBakeSequence, kExportBlender}) {
        FXBase::NodeAction action;
        action.m_name = name;
        actions.push_back(action);
    }
}

void FwdParticleGPUNode::RunAction(const std::string& name, void* ownerWindow)
{
    // Each row ties a label to its dialog settings and to the member function that does the work.
    // A new action needs a constant, an entry in ListActions and a row here; a name without a row
    // does nothing.
    const struct {
        const char* m_action;
        const char* m_filter;
        const char* m_title;
        const char* m_extension;
        bool (FwdParticleGPUNode::*m_run)(const std::string&);
    } kActions[] = {
        {kExportLightwave, "Lightwave Object Files (*.lwo)", "Lightwave Object Files", ".lwo",
         &FwdParticleGPUNode::ExportFile},
        {kWriteCache, "Particle Cache Files (*.pcache)", "Particle Cache Files", ".pcache",
         &FwdParticleGPUNode::WriteParticleCache},
        {kExportRealflow, "Realflow Files (*.bin)", "Realflow Files", ".bin", &FwdParticleGPUNode::ExportRealflow},
        {kBakeSequence, "Particle Baked Animation Files (*.pba)", "Bake Particle Animation", ".pba",
         &FwdParticleGPUNode::BakeSequence},
        {kExportBlender, "Blender Cache Files (*.bphys)", "Blender Cache Files", ".bphys",
         &FwdParticleGPUNode::ExportBlenderCache},
    };
    for (const auto& action : kActions) {
        if (name != action.m_action) continue;
        std::string chosen;
        // A false result from the dialog ends the action before anything is rendered or written.
        if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, action.m_filter, action.m_title, action.m_extension,
                                                chosen))
            return;
        (this->*action.m_run)(chosen);
        return;
    }
}

bool FwdParticleGPUNode::RenderAtTime(double seconds, double step)
{
    // Only the time is scaled to hundredths, 1.5 s becoming 150; the step is passed on in seconds.
    return RenderLayerFrameAt(*this, seconds * 100.0, step);
}

double FwdParticleGPUNode::RecordingEnd() const
{
    const FXBase::Layer* layer = GetLayer();
    const int32_t start = GetTime().GetStart();
    int32_t end = GetTime().GetEnd();
    // With a start of 200, an end of 1000 and a layer length of 900, the end becomes min(1000,
    // 700) = 700, or 7.0 s. Without a layer the node's own end stands.
    if (layer) end = std::min(end, layer->GetTime().GetLength() - start);
    return double(end) * 0.01;
}

template <class Written>
bool FwdParticleGPUNode::Record(Fwd::ParticleCacheRecorder& recorder, double end, int32_t rate, int32_t substeps,
                                Written written)
{
    // A rate of 30 with 2 substeps gives steps of 1/60 s. Frames 0, 2, 4 and so on are captured,
    // while those between are still rendered so that time advances in the smaller step.
    const double step = 1.0 / double(rate * substeps);
    bool rendered = false;
    int32_t frame = 0;
    for (double t = double(GetTime().GetStart()) * 0.01; t < end; t += step, ++frame) {
        // A failed render ends the loop but not the recording: whatever was captured before it is
        // still flushed and written.
        if (!RenderAtTime(t, step)) break;
        rendered = true;
        if (frame % substeps != 0) continue;
        if (Fwd::ParticleGPUBufferSet* buffers = m_node->GetBufferSet()) recorder.Capture(*buffers);
        // A failed write leaves at once, skipping the flush and the remaining renders.
        if (!written(recorder)) return false;
    }
    // Captures may still be pending in the recorder, so the callback runs once more after the
    // flush, or the last frames would be lost. It stands before the rendered test so that it runs
    // in either case. An empty time range renders nothing and returns false.
    recorder.Flush();
    return written(recorder) && rendered;
}

bool FwdParticleGPUNode::WriteParticleCache(const std::string& path)
{
    ImageSequenceTarget target;
    if (!target.SetPath(path)) return false;
    Core::FileStreamPosix file;
    TESS_GUARD_FALSE(file.Create(target.GetPath(), true, false), Warning, kSource, "",
                     "particle cache could not be created: " << target.GetPath());
    Fwd::ParticleCacheRecorder recorder;
    recorder.Reset();
    // The header is rewritten once the particle count is known.
    bool good = recorder.BeginFile(file);
    // Record stands left of the && so that it runs even when BeginFile failed, and EndFile below
    // is called the same way. An earlier failure still makes the final result false, and the file
    // is closed on every path from here.
    good = Record(recorder, RecordingEnd(), 30, 2,
                  [&file](Fwd::ParticleCacheRecorder& r) { return r.WriteFrames(file); }) &&
           good;
    good = recorder.EndFile(file) && good;
    file.Close();
    return good;
}

template <class WriteFrame>
bool FwdParticleGPUNode::RecordFrameFiles(const std::string& path, const char* extension, WriteFrame write)
{
    ImageSequenceTarget target;
    if (!target.SetPath(path)) return false;
    Fwd::ParticleCacheRecorder recorder;
    // Lives outside the callback, which Record calls repeatedly, so the numbering runs on from one
    // batch to the next.
    int32_t number = 0;
    return Record(recorder, RecordingEnd(), 30, 2, [&](Fwd::ParticleCacheRecorder& r) {
        bool good = true;
        for (const Fwd::ParticleCacheFrame& frame : r.TakeFrames()) {
            // The write comes before the test of good, so the rest of a batch is still written
            // after one frame fails; the false result then ends the recording. Captured frame 45
            // goes to a file numbered 000045.
            good = write(frame, r.GetParticleCount(), number, target.GetNumberedPath(number, 6, extension)) && good;
            ++number;
        }
        return good;
    });
}

bool FwdParticleGPUNode::ExportRealflow(const std::string& path)
{
    return RecordFrameFiles(path, ".bin", [](const Fwd::ParticleCacheFrame& frame, uint32_t count, int32_t number,
                                            const std::string& file) {
        TessarineResource::RealflowFrame out;
        // The 30 repeats the rate that RecordFrameFiles passes to Record, so the two must change
        // together.
        out.Fill(frame.m_positions.data(), frame.m_velocities.data(), int32_t(count), number, 30);
        return out.WriteRealflowParticles(file);
    });
}

bool FwdParticleGPUNode::ExportBlenderCache(const std::string& path)
{
    return RecordFrameFiles(path, ".bphys", [](const Fwd::ParticleCacheFrame& frame, uint32_t count, int32_t number,
                                               const std::string& file) {
        TessarineResource::BlenderPointCache out;
        // The frame number becomes seconds through the same recording rate of 30: frame 45 lies at
        // 1.5 s.
        out.Fill(frame.m_positions.data(), frame.m_velocities.data(), count, float(number) / 30.0f);
        return out.WriteBlenderPointCache(file);
    });
}

bool FwdParticleGPUNode::BakeSequence(const std::string& path)
{
    ImageSequenceTarget target;
    if (!target.SetPath(path)) return false;
    Fwd::ParticleCacheRecorder recorder;
    // The whole time bar, the layer's length aside; frames stay captured.
    if (!Record(recorder, double(GetTime().GetEnd()) * 0.01, 30, 2, [](Fwd::ParticleCacheRecorder&) { return true; }))
        return false;
    // The callback took nothing out, so the recorder holds the whole sequence in memory and the
    // animation is built from all of it. Thinning works on that result and must come before the
    // save.
    TessarineResource::BakedParticleAnimation baked;
    recorder.MakeBakedAnimation(0.25f, baked);
    baked.Thin(0.05f);
    // Created only after the recording succeeded, so a failed recording leaves an existing file
    // untouched.
    Core::FileStreamPosix file;
    TESS_GUARD_FALSE(file.Create(target.GetPath(), true, false), Warning, kSource, "",
                     "baked particle animation could not be created: " << target.GetPath());
    const bool good = baked.Save(file);
    file.Close();
    return good;
}

bool FwdParticleGPUNode::ExportFile(const std::string& path)
{
    Fwd::ParticleGPUBufferSet* buffers = m_node->GetBufferSet();
    if (!m_node->GetPreRenderJob() || !buffers) return true;
    ImageSequenceTarget target;
    if (!target.SetPath(path)) return false;
    // Lower case lets ".LWO" match as well.
    const std::string extension = Core::ToLower(target.GetExtension());
    if (extension == ".bin") return false;
    if (extension != ".lwo") return true;

    Fwd::ParticleCacheRecorder recorder;
    // The capture needs the flush before its frame can be read, and an empty list after that
    // counts as failure.
    if (recorder.Capture(*buffers) < 0) return false;
    recorder.Flush();
    if (recorder.GetFrames().empty()) return false;
    const Fwd::ParticleCacheFrame& frame = recorder.GetFrames().front();
    const uint32_t count = recorder.GetParticleCount();
    // The object builder takes 8-bit channel values, red, green, blue and
    // alpha, one 16-bit word each.
    std::vector<uint16_t> channels(size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        // The colour array has two entries per particle, and the first of them is packed here,
        // hence the stride of 2.
        const uint32_t packed = Fwd::ParticleCacheRecorder::PackColour(&frame.m_colours[size_t(i) * 2]);
        // The packed word holds alpha in its top byte, then red, green and blue. For example,
        // 0xFF804020 gives 128, 64 and 32, with alpha 255 stored after them.
        for (int c = 0; c < 3; ++c) channels[size_t(i) * 4 + size_t(c)] = uint16_t(packed >> (8 * (2 - c)) & 0xFF);
        channels[size_t(i) * 4 + 3] = uint16_t(packed >> 24);
    }
    TessarineResource::LwoBuilder builder;
    builder.AddParticleLayer(frame.m_positions.data(), channels.data(), count, 0);
    builder.Finish();
    return builder.WriteToFile(target.GetPath());
}

} // namespace Tessarine::FwdFX
