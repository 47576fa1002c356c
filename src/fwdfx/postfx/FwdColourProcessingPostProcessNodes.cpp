#include "fwdfx/postfx/FwdColourProcessingPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/CubeLUTAndIcon.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using ColourProcessingR = FXBase::PropertyRequest;

constexpr const char* kColourProcessingAttributes = "Attributes";
constexpr const char* kSolidGeometryOnly = "Apply To Solid Geometry Only";
constexpr const char* kActive = "Active";
constexpr const char* kColourProcessingShader = "Shader";
constexpr const char* kBlendAmount = "Blend Amount";
constexpr const char* kColour = "Colour";
constexpr int32_t kCheckBox = ColourProcessingR::WIDGET_CHECKBOX;
constexpr int32_t kColourWidget = ColourProcessingR::WIDGET_COLOUR;
constexpr const char* kGradingNeutral = "0.5,0.5,0.5,0";
const char* const kCubeLUTTypes[] = {FwdCubeLUTResource::kTypeId, nullptr};
constexpr const char* kColourImageTypes[] = {kPostEffectImageResourceType, nullptr};
constexpr FXBase::PropertyChoice kWorkingColourSpaces[] = {{0, "Gamma 2.2"}, {1, "Linear"}};
constexpr FXBase::PropertyChoice kToneMapModes[] = {
        {0, "Direct (Pass Through Linear)"}, {1, "Linear To Gamma"}, {2, "Reinhard"},          {3, "Filmic"},
        {4, "Max-White"},                    {5, "Linear-Camera"},   {6, "AutoLinear-Camera"}, {7, "Preserve Contrast"}};
constexpr FXBase::PropertyChoice kStrobeModes[] = {{0, "Constant Colour"}, {1, "Invert"}};
constexpr FXBase::PropertyChoice kStrobeTimeModes[] = {{0, "Frames Per Strobe"}, {1, "Strobes Per Second"}};

using G = Fwd::ColourGradingNode;
using TintNode = Fwd::TintPostProcess;
constexpr FXBase::PropertyChannels<TintNode> kTintChannels{
        {&TintNode::m_colourR, &TintNode::m_colourG, &TintNode::m_colourB, &TintNode::m_colourA}};

} // namespace

// ---------------------------------------------------------------- Local Contrast

FwdLocalContrastPostProcess::FwdLocalContrastPostProcess() : FwdBasePostProcessNode("Local Contrast", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::LocalContrastPostProcessNode;
    using Row = FXBase::PropertyRow<N, FwdLocalContrastPostProcess>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kSolidGeometryOnly, "0"}.Copies(&N::m_solidGeometryOnly),
            Row{kColourProcessingAttributes, kActive, "1"}.Drives(&N::m_active),
            Row{kColourProcessingAttributes, "Brightness", "1"}.Drives(&N::m_brightness),
            Row{kColourProcessingAttributes, "Contrast", "1"}.Drives(&N::m_contrast),
            Row{kColourProcessingAttributes, "Local Area Size", "1"}.Drives(&N::m_localAreaSize),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}
                    .Keeps(&FwdLocalContrastPostProcess::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdLocalContrastPostProcess::~FwdLocalContrastPostProcess() { BindSceneNode(nullptr); }

void FwdLocalContrastPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    HandOverShader(OwnTarget(target, m_node));
}

// ---------------------------------------------------------------- Colour Grading

FwdColourGradingPostProcess::FwdColourGradingPostProcess() : FwdBasePostProcessNode("Colour Grading", true, true)
{
    BindSceneNode(&m_node);
    using T = FwdColourGradingPostProcess;
    using Row = FXBase::PropertyRow<G, T>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kSolidGeometryOnly, "0"}.Keeps(&T::m_solidGeometryOnly).Widget(kCheckBox),
            Row{kColourProcessingAttributes, kActive, "1"}.Drives(&G::m_active),
            Row{"Global", "Global Tint", kGradingNeutral}.Keeps(&T::m_globalTint).Widget(kColourWidget),
            Row{"Global", "Global Offset", kGradingNeutral}.Keeps(&T::m_globalOffset).Widget(kColourWidget),
            Row{"Highlights", "Highlight Tint", kGradingNeutral}.Keeps(&T::m_highlightTint).Widget(kColourWidget),
            Row{"Highlights", "Highlight Offset", kGradingNeutral}.Keeps(&T::m_highlightOffset).Widget(kColourWidget),
            Row::Of("Highlights", Fwd::kColourGradingNodeParameters, &G::m_highlightFalloff),
            Row{"Midtones", "Midtone Tint", kGradingNeutral}.Keeps(&T::m_midtoneTint).Widget(kColourWidget),
            Row{"Midtones", "Midtone Offset", kGradingNeutral}.Keeps(&T::m_midtoneOffset).Widget(kColourWidget),
            Row::Of("Midtones", Fwd::kColourGradingNodeParameters, &G::m_midtoneFalloff),
            Row{"Midtones", "Midtone Centre Point", kGradingNeutral}.Keeps(&T::m_midtonePoint).Widget(kColourWidget),
            Row{"Shadows", "Shadow Tint", kGradingNeutral}.Keeps(&T::m_shadowTint).Widget(kColourWidget),
            Row{"Shadows", "Shadow Offset", kGradingNeutral}.Keeps(&T::m_shadowOffset).Widget(kColourWidget),
            Row::Of("Shadows", Fwd::kColourGradingNodeParameters, &G::m_shadowFalloff),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}
                    .Keeps(&T::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdColourGradingPostProcess::~FwdColourGradingPostProcess() { BindSceneNode(nullptr); }

void FwdColourGradingPostProcess::Update(FXBase::UpdateContext& context)
{
    FwdBasePostProcessNode::Update(context);
    m_node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

void FwdColourGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourGradingNode& node = OwnTarget(target, m_node);
    // The members in the run-time node's slot order.
    using T = FwdColourGradingPostProcess;
    static constexpr float (T::*kSlots[G::kGradingValueCount])[4] = {
            &T::m_globalTint,   &T::m_globalOffset,  &T::m_shadowTint,    &T::m_shadowOffset, &T::m_midtoneTint,
            &T::m_midtoneOffset, &T::m_highlightTint, &T::m_highlightOffset, &T::m_midtonePoint};
    for (int32_t slot = 0; slot < G::kGradingValueCount; ++slot)
        for (int32_t c = 0; c < 4; ++c) node.m_grading[slot][c] = (this->*kSlots[slot])[c];
    HandOverShader(node);
}

// ---------------------------------------------------------------- Apply Colour LUT

FwdColourLUTPostProcess::FwdColourLUTPostProcess() : FwdBasePostProcessNode("Apply Colour LUT", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::ColourLUTPostProcess;
    using T = FwdColourLUTPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, "Cube LUT", "0"}.Keeps(&T::m_cubeLut).Accepts(kCubeLUTTypes),
            Row{kColourProcessingAttributes, "LUT Working Colour Space", "0"}
                    .Copies(&N::m_workingColourSpace)
                    .NumberedChoices(kWorkingColourSpaces),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdColourLUTPostProcess::~FwdColourLUTPostProcess() { BindSceneNode(nullptr); }

void FwdColourLUTPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourLUTPostProcess& node = OwnTarget(target, m_node);
    // The blend property is the video-processing base's.
    BindEnvelope(kColourProcessingAttributes, kBlendAmount, 0, &node.m_blendAmount);
    HandOverShader(node);
    const auto* resource = dynamic_cast<const FwdCubeLUTResource*>(m_cubeLut);
    node.m_lutFile = resource ? resource->GetTable() : nullptr;
}

// ---------------------------------------------------------------- Tint

FwdTintPostProcess::FwdTintPostProcess() : FwdBasePostProcessNode("Tint", true, true)
{
    BindSceneNode(&m_node);
    SetDefaultColourBlendMode(4, "FwdTintPostProcess");
    using Row = FXBase::PropertyRow<TintNode, FwdTintPostProcess>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kActive, "1"}.Drives(&TintNode::m_active),
            Row{kColourProcessingAttributes, kColour, "1,1,1,1"}.Drives(kTintChannels).Widget(kColourWidget),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}
                    .Keeps(&FwdTintPostProcess::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTintPostProcess::~FwdTintPostProcess() { BindSceneNode(nullptr); }

void FwdTintPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    HandOverShader(OwnTarget(target, m_node));
}

// ---------------------------------------------------------------- Recolour

FwdRecolourPostProcessNode::FwdRecolourPostProcessNode() : FwdBasePostProcessNode("Recolour", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::RecolourPostProcessingNode;
    using T = FwdRecolourPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, "Colour Image", "0"}.Keeps(&T::m_colourImage).Accepts(kColourImageTypes),
            Row::Of(kColourProcessingAttributes, Fwd::kRecolourPostProcessingNodeParameters, &N::m_inputScale),
            Row::Of(kColourProcessingAttributes, Fwd::kRecolourPostProcessingNodeParameters, &N::m_inputOffset),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRecolourPostProcessNode::~FwdRecolourPostProcessNode() { BindSceneNode(nullptr); }

void FwdRecolourPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::RecolourPostProcessingNode& node = OwnTarget(target, m_node);
    node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
    node.m_changed = true;
}

// ---------------------------------------------------------------- modifier shapes

FwdColourModifierPostProcess::FwdColourModifierPostProcess(const char* displayName, bool graphCategory)
    : FwdBaseModifier(displayName), m_typeName(displayName)
{
    if (graphCategory) SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    SetName(displayName);
}

void FwdColourModifierPostProcess::HandOverShader(Fwd::BasePostProcessNode& node) const
{
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

// ---------------------------------------------------------------- Tone Map

FwdToneMapPostProcess::FwdToneMapPostProcess() : FwdColourModifierPostProcess("Tone Map", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::ToneMapPostProcess;
    using Row = FXBase::PropertyRow<N, FwdToneMapPostProcess>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}
                    .Keeps(&FwdToneMapPostProcess::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
            Row{kColourProcessingAttributes, "Tone Map Mode", "6"}.Copies(&N::m_mode).NumberedChoices(kToneMapModes),
            Row{kColourProcessingAttributes, "Adaption Rate", "1"}.Drives(&N::m_adaptionRate),
            Row{kColourProcessingAttributes, "Exposure", "0.01"}.Drives(&N::m_exposure),
            Row{kColourProcessingAttributes, "ISO (Sensitivity)", "100"}.Drives(&N::m_iso),
            Row{kColourProcessingAttributes, "F/stop", "2.8"}.Drives(&N::m_fstop),
            Row{kColourProcessingAttributes, "Gamma", "2.2"}.Drives(&N::m_gamma),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdToneMapPostProcess::~FwdToneMapPostProcess() { BindSceneNode(nullptr); }

void FwdToneMapPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    HandOverShader(FXBase::ApplyTargetOf<Fwd::ToneMapPostProcess>(target, m_node));
}

// ---------------------------------------------------------------- Strobe

FwdStrobePostProcess::FwdStrobePostProcess() : FwdColourModifierPostProcess("Strobe", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::StrobePostProcess;
    using T = FwdStrobePostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kBlendAmount, "1"}.Drives(&N::m_blendAmount),
            Row{kColourProcessingAttributes, "Blend Mode", "0"}.Copies(&N::m_strobeMode).NumberedChoices(kStrobeModes),
            Row{kColourProcessingAttributes, kActive, "1"}.Drives(&N::m_active),
            Row{kColourProcessingAttributes, kColour, "1,1,1,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row{kColourProcessingAttributes, "Rate", "1"}.Drives(&N::m_rate),
            Row{kColourProcessingAttributes, "Time Mode", "0"}.Copies(&N::m_timeMode).NumberedChoices(kStrobeTimeModes),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdStrobePostProcess::~FwdStrobePostProcess() { BindSceneNode(nullptr); }

void FwdStrobePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    Fwd::StrobePostProcess& node = FXBase::ApplyTargetOf<Fwd::StrobePostProcess>(target, m_node);
    for (int32_t c = 0; c < 4; ++c) node.m_strobeColour[c] = m_colour[c];
    HandOverShader(node);
}

// ---------------------------------------------------------------- Combine Colour Grades

FwdCombineColourGradesPostProcess::FwdCombineColourGradesPostProcess()
    : FwdColourModifierPostProcess("Combine Colour Grades", false)
{
    BindSceneNode(&m_node);
    using N = Fwd::CombineColourGradesPostProcess;
    using Row = FXBase::PropertyRow<N, FwdCombineColourGradesPostProcess>;
    static const Row kRows[] = {
            Row{kColourProcessingAttributes, kBlendAmount, "1"}.Drives(&N::m_blendAmount),
            Row::Of(kColourProcessingAttributes, Fwd::kCombineColourGradesPostProcessParameters, &N::m_maxRange),
            Row{kColourProcessingAttributes, "HDR", "0"}.Copies(&N::m_hdr).Widget(kCheckBox),
            Row{kColourProcessingAttributes, "Greyscale Input Only", "0"}
                    .Copies(&N::m_greyscaleInputOnly)
                    .Widget(kCheckBox),
            Row{kColourProcessingAttributes, kColourProcessingShader, "0"}
                    .Keeps(&FwdCombineColourGradesPostProcess::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdCombineColourGradesPostProcess::~FwdCombineColourGradesPostProcess() { BindSceneNode(nullptr); }

void FwdCombineColourGradesPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdColourModifierPostProcess::ApplyProperties(target);
    HandOverShader(FXBase::ApplyTargetOf<Fwd::CombineColourGradesPostProcess>(target, m_node));
}

} // namespace Tessarine::FwdFX
