/*
 * Forms the common document side of nodes that generate an image: it registers their shared
 * properties, pushes them into the run-time generator, and offers thumbnails and an image sequence
 * export. No generator is embedded here; it is looked up through the scene node on each use and
 * may be absent. Values reach it in two ways, fully in ApplyProperties and by comparison in each
 * Update, and both go through PushValues. A change sets the generator's m_parametersChanged, while
 * thumbnails and export ask for output through m_outputRequested.
 */
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "core/system/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fwdfx/video/ImageSequenceTarget.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"

#include <algorithm>
#include <tuple>

namespace Tessarine::FwdFX {

namespace {

// Serves as the action's name, the text RunAction compares with, and the title of the save dialog.
const char* const kExportImageSequence = "Export Image Sequence";

using Request = FXBase::PropertyRequest;

using GeneratorRow = FXBase::PropertyRow<Fwd::BaseGeneratorNode, FwdBaseGeneratorNode>;

} // namespace

FwdBaseGeneratorNode::FwdBaseGeneratorNode(const char* displayName) : FwdBaseNode(displayName)
{
    SetColour(0xD5CA97);
    SetNodeShape(8);
    using N = Fwd::BaseGeneratorNode;
    using T = FwdBaseGeneratorNode;
    using R = FXBase::PropertyRequest;
    // Values the apply step pushes into the generator keep in the node.
    static const GeneratorRow kRows[] = {
            GeneratorRow{"Attributes", "Active", "1"}.Drives(&N::m_active),
            GeneratorRow{"Attributes", "Preview In Viewport", "0"}
                    .Copies(&N::m_previewInViewport)
                    .Widget(R::WIDGET_CHECKBOX),
            GeneratorRow{"Attributes", "Preview Alpha In Viewport", "0"}
                    .Copies(&N::m_previewAlphaInViewport)
                    .Widget(R::WIDGET_CHECKBOX),
            GeneratorRow{"Attributes", "Width", "256"}.Keeps(&T::m_width),
            GeneratorRow{"Attributes", "Height", "256"}.Keeps(&T::m_height),
            GeneratorRow{"Attributes", "Update Time Mode", "0"}
                    .Keeps(&T::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
            GeneratorRow{"Attributes", "Static Image (Process Only Once)", "0"}
                    .Keeps(&T::m_staticImage)
                    .Widget(R::WIDGET_CHECKBOX),
            GeneratorRow{"Rendering", "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(R::WIDGET_COLOUR),
            GeneratorRow{"Rendering", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            GeneratorRow{"Rendering", "Blend Mode", "1"}.Keeps(&T::m_blendMode).NumberedChoices(kBlendModes),
            GeneratorRow{"Rendering", "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    // Registered without a run-time node, as none is known yet; the pointer is kept so that
    // ApplyProperties can run the rows on the generator it finds.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    AddGroupAlias("Rendering", "Attributes");
}

FwdBaseGeneratorNode::~FwdBaseGeneratorNode() = default;

int FwdBaseGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    FwdBaseVideoProcessingNode::KeepOnePreview(*this, property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdBaseGeneratorNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kExportImageSequence;
    action.m_flag1 = 1;
    actions.push_back(action);
}

void FwdBaseGeneratorNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name == kExportImageSequence) ExportImageSequence(ownerWindow);
}

// Returns null when the scene node is missing or is no generator, so callers must check. The cast
// is needed because GetSceneNode is not const.
Fwd::BaseGeneratorNode* FwdBaseGeneratorNode::GetGenerator() const
{
    return Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(const_cast<FwdBaseGeneratorNode*>(this)->GetSceneNode()));
}

// Returns whether the generator held anything different beforehand. The comparison therefore has
// to come before the first assignment. The shader is not part of it and is handed over only by
// ApplyProperties.
bool FwdBaseGeneratorNode::PushValues(Fwd::BaseGeneratorNode& generator) const
{
    bool changed = generator.m_blendMode != m_blendMode || generator.m_width != m_width ||
                   generator.m_height != m_height || generator.m_timeMode != m_updateTimeMode ||
                   generator.m_staticImage != m_staticImage;
    for (int32_t c = 0; c < 4; ++c) changed = changed || generator.m_baseColour[c] != m_colour[c];
    generator.m_blendMode = m_blendMode;
    std::copy(m_colour, m_colour + 4, generator.m_baseColour);
    // A size outside what the image can have is drawn at the nearest one it
    // can (a negative one at the largest); say so once, when it is set.
    for (const auto& [what, value, previous] :
         {std::tuple{"width", m_width, generator.m_width}, std::tuple{"height", m_height, generator.m_height}}) {
        // Warns only when the value differs from the one the generator already holds, so a bad
        // size that stays the same is not logged on every frame. The 64-bit comparison keeps a
        // negative size from turning into a large unsigned one and passing as equal.
        const uint32_t used = Fwd::BaseGeneratorNode::ClampSize(value);
        if (value != previous && int64_t(used) != int64_t(value))
            TESS_LOG(Core::LogLevel::Warning, "Effects\\FwdBaseGeneratorNode", "")
                << "Warning: \"" << GetName() << "\": a " << what << " of " << value << " is outside "
                << Fwd::BaseGeneratorNode::kMinSize << " to " << Fwd::BaseGeneratorNode::kMaxSize << "; the image is "
                << used << " pixels " << (what[0] == 'w' ? "wide" : "high") << ".";
    }
    // Stored as set, not as clamped, and only after the loop, which still needs the previous
    // sizes.
    generator.m_width = m_width;
    generator.m_height = m_height;
    generator.m_timeMode = m_updateTimeMode;
    generator.m_staticImage = m_staticImage;
    return changed;
}

void FwdBaseGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Without a target the values go to this node's own scene node.
    Fwd::BaseGeneratorNode* generator =
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!generator) return;
    m_rows->ApplyTo(*this, *generator);
    generator->m_thumbnailExpanded = GetThumbExpanded();
    generator->m_currentShader = ShaderResource::GetShaderOf(m_shader);
    PushValues(*generator);
    // Set whatever PushValues returns, because the rows and the shader may have changed something
    // it does not compare.
    generator->m_parametersChanged = true;
}

void FwdBaseGeneratorNode::Update(FXBase::UpdateContext& context)
{
    // The base step comes first, then the kept values are compared; an unchanged frame leaves the
    // flag alone, so it asks for no new image.
    FwdBaseNode::Update(context);
    // A keyframed colour, size or mode changes the image frame by frame.
    if (Fwd::BaseGeneratorNode* generator = GetGenerator(); generator && PushValues(*generator))
        generator->m_parametersChanged = true;
}

void FwdBaseGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    // Leaving the range or resetting frees the frame resources and restarts the generator's clock,
    // before the base class sees the event.
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE)
        if (Fwd::BaseGeneratorNode* generator = GetGenerator()) {
            generator->ReleaseFrameResources();
            generator->ResetTime();
        }
    FwdBaseNode::OnEvent(event);
}

std::string FwdBaseGeneratorNode::GetDescription() const
{
    // Shows the size as set, which can differ from the clamped size of the image; the text is
    // empty without a generator.
    return GetGenerator() ? Core::FormatString(" %d x %d", int(m_width), int(m_height)) : std::string();
}

// Only asks for the output; DrawThumbnail later draws whatever texture the generator then has.
// False means that there is no generator or that it is disabled.
bool FwdBaseGeneratorNode::RequestThumbnail()
{
    Fwd::BaseGeneratorNode* generator = GetGenerator();
    if (!generator || !generator->m_enabled) return false;
    generator->m_outputRequested = true;
    return true;
}

bool FwdBaseGeneratorNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    Fwd::BaseGeneratorNode* generator = GetGenerator();
    return generator && DrawThumbnailTexture(generator->GetOutputTexture(), rect, kFill);
}

// Renders the layer at one time after another and saves the generator's output each time. A
// cancelled dialog or an unusable path ends it before anything is rendered.
void FwdBaseGeneratorNode::ExportImageSequence(void* ownerWindow)
{
    Fwd::BaseGeneratorNode* generator = GetGenerator();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    FXBase::Layer* layer = GetLayer();
    if (!generator || !device || !layer) return;
    std::string chosen;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Image Files (*.png,*.dds)", kExportImageSequence, ".png",
                                            chosen))
        return;
    ImageSequenceTarget files;
    if (!files.SetPath(chosen)) return;
    // Asks the generator for its output, which the loop reads back through GetOutputTexture.
    generator->m_outputRequested = true;

    const int32_t start = GetTime().GetStart();
    const int32_t end = std::min(GetTime().GetEnd(), layer->GetTime().GetLength() - start);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    Core::Ref<Platform::Gpu::Texture2D> copy;
    int32_t number = 0;
    // 25 frames a second: one every four hundredths.
    for (int32_t t = start; t < end; t += 4) {
        // The step of 0.04 seconds matches the loop's 4 hundredths; change them together. The end
        // is exclusive: from 0 to 10 the times are 0, 4 and 8.
        RenderLayerFrameAt(*this, double(t), 0.04);
        D3D11::Texture* output = generator->GetOutputTexture();
        if (!output || !output->GetTexture() || !gpu) continue;
        // Created at the first frame that has an output, since the size comes from that texture,
        // and reused afterwards.
        if (!copy) {
            Platform::Gpu::Texture2DDesc desc;
            desc.Width = output->GetWidth();
            desc.Height = output->GetHeight();
            desc.Format = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
            // A staging texture can be read by the CPU but not bound to the pipeline, so the bind
            // flags must be 0.
            desc.Usage = Platform::Gpu::USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = Platform::Gpu::CPU_ACCESS_READ | Platform::Gpu::CPU_ACCESS_WRITE;
            // Without this copy no frame can be saved, so failure ends the whole export; a failed
            // conversion below skips just its own frame.
            if (Platform::Gpu::FAILED(D3D11::RenderDevice::GetGpuDevice()->CreateTexture2D(&desc, nullptr, copy.Put()))) return;
        }
        // The output is a float target: loading it converts to 8 bits a channel.
        if (Platform::Gpu::FAILED(Platform::Gpu::LoadTextureFromTexture(gpu, output->GetTexture(), nullptr, copy.Get()))) continue;
        // The number advances only after a successful save, so the files stay consecutive: if the
        // second of three frames fails, the third is saved as number 1.
        if (Platform::Gpu::SUCCEEDED(Platform::Gpu::SaveTextureToFile(gpu, copy.Get(), files.GetFormat(),
                                                       files.GetFramePath(number).c_str())))
            ++number;
    }
}

} // namespace Tessarine::FwdFX
