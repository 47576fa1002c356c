#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <cstdint>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

constexpr const char* kGlitchAttributes = "Attributes";
constexpr const char* kDirection = "Direction";
constexpr const char* kColourChannelMode = "Colour Channel Mode";
constexpr const char* kGlitchLevelBlend = "Glitch Level Blend";
constexpr const char* kBlockSize = "Block Size";
constexpr const char* kBreakupAmount = "Breakup Amount";
constexpr const char* kBreakupFrameAmount = "Breakup Frame Amount";
constexpr const char* kBreakupSize = "Breakup Size";
constexpr const char* kDisplaceAmount = "Displace Amount";
constexpr const char* kGlitchRate = "Glitch Rate";
constexpr const char* kGlitchDuration = "Glitch Duration";

constexpr PropertyChoice kLineDirections[] = {{0, "Horizontal"}, {1, "Vertical"}};
constexpr PropertyChoice kSlitScanDirections[] = {{0, "+X"}, {1, "+Y"}, {2, "-X"}, {3, "-Y"}};
constexpr PropertyChoice kColourChannelModes[] = {
        {0, "Red / Green+Blue"}, {1, "Luminance Dark / Light"}, {2, "No Split"}};

using DataMoshNode = Fwd::DataMoshPostProcess;
using BadDigitalNode = Fwd::BadDigitalPostProcess;
using SlitScanNode = Fwd::SlitScanPostProcess;

using DataMoshRow = FXBase::PropertyRow<DataMoshNode>;
const DataMoshRow kDataMoshBindings[] = {
        DataMoshRow::Of(kGlitchAttributes, Fwd::kDataMoshPostProcessParameters, &DataMoshNode::m_brightnessThreshold)
                .Default("0.5"),
        DataMoshRow{kGlitchAttributes, kDirection, "0"}
                .Copies(&DataMoshNode::m_direction)
                .NumberedChoices(kLineDirections),
};

using BadDigitalRow = FXBase::PropertyRow<BadDigitalNode>;
const BadDigitalRow kBadDigitalBindings[] = {
        BadDigitalRow::Of(kGlitchAttributes, Fwd::kBadDigitalPostProcessParameters, &BadDigitalNode::m_breakThreshold)
                .Default("0.5"),
        BadDigitalRow::Of(kGlitchAttributes, Fwd::kBadDigitalPostProcessParameters, &BadDigitalNode::m_breakPosMin),
        BadDigitalRow::Of(kGlitchAttributes, Fwd::kBadDigitalPostProcessParameters, &BadDigitalNode::m_breakPosMax)
                .Default("1"),
        BadDigitalRow::Of(kGlitchAttributes, Fwd::kBadDigitalPostProcessParameters, &BadDigitalNode::m_maxRepeatLength)
                .Default("0.5"),
        BadDigitalRow{kGlitchAttributes, kDirection, "0"}
                .Copies(&BadDigitalNode::m_direction)
                .NumberedChoices(kLineDirections),
};

using SlitScanRow = FXBase::PropertyRow<SlitScanNode>;
const SlitScanRow kSlitScanBindings[] = {
        SlitScanRow::Of(kGlitchAttributes, Fwd::kSlitScanPostProcessParameters, &SlitScanNode::m_gapWidth),
        SlitScanRow::Of(kGlitchAttributes, Fwd::kSlitScanPostProcessParameters, &SlitScanNode::m_delayRange)
                .Default("30"),
        SlitScanRow{kGlitchAttributes, kDirection, "0"}
                .Copies(&SlitScanNode::m_direction)
                .NumberedChoices(kSlitScanDirections),
};

using MotionNode = Fwd::MotionDataMoshPostProcess;

using MotionRow = FXBase::PropertyRow<MotionNode>;
const MotionRow kMotionBindings[] = {
        MotionRow::Of(kGlitchAttributes, Fwd::kMotionDataMoshPostProcessParameters, &MotionNode::m_velocityScale)
                .Default("0.5"),
        MotionRow::Of(kGlitchAttributes, Fwd::kMotionDataMoshPostProcessParameters, &MotionNode::m_holdTime),
        MotionRow::Of(kGlitchAttributes, Fwd::kMotionDataMoshPostProcessParameters, &MotionNode::m_velocityUpdateRate),
        MotionRow{kGlitchAttributes, "Use Scene Motion Vectors", "0"}
                .Copies(&MotionNode::m_useSceneMotionVectors)
                .Widget(R::WIDGET_CHECKBOX),
};

using ColourBlocksNode = Fwd::DigitalColourBlocksPostProcess;
using ChromaNode = Fwd::DigitalChromaGlitchPostProcess;

const FXBase::PropertyRow<ColourBlocksNode> kColourBlocksBindings[] = {
        {kGlitchAttributes, kBlockSize, "32", &ColourBlocksNode::m_blockSize},
        {kGlitchAttributes, kBreakupAmount, "0.1", &ColourBlocksNode::m_breakupAmount},
        {kGlitchAttributes, kBreakupFrameAmount, "0.5", &ColourBlocksNode::m_breakupFrameAmount},
        {kGlitchAttributes, kBreakupSize, "0.5", &ColourBlocksNode::m_breakupSize},
        {kGlitchAttributes, kDisplaceAmount, "0.5", &ColourBlocksNode::m_displaceAmount},
        {kGlitchAttributes, kGlitchRate, "15", &ColourBlocksNode::m_glitchRate},
        {kGlitchAttributes, kGlitchDuration, "0.3", &ColourBlocksNode::m_glitchDuration},
};

using ChromaRow = FXBase::PropertyRow<ChromaNode>;
const ChromaRow kChromaBindings[] = {
        {kGlitchAttributes, kBlockSize, "16", &ChromaNode::m_blockSize},
        {kGlitchAttributes, kBreakupAmount, "0.1", &ChromaNode::m_breakupAmount},
        {kGlitchAttributes, kBreakupFrameAmount, "0.5", &ChromaNode::m_breakupFrameAmount},
        {kGlitchAttributes, kBreakupSize, "0.5", &ChromaNode::m_breakupSize},
        {kGlitchAttributes, kDisplaceAmount, "0.5", &ChromaNode::m_displaceAmount},
        {kGlitchAttributes, kGlitchRate, "15", &ChromaNode::m_glitchRate},
        {kGlitchAttributes, kGlitchDuration, "0.3", &ChromaNode::m_glitchDuration},
        ChromaRow::Of(kGlitchAttributes, Fwd::kDigitalChromaGlitchPostProcessParameters,
                      &ChromaNode::m_glitchLevelBlend),
        ChromaRow{kGlitchAttributes, "Hold Glitch Frames", "0"}.Copies(&ChromaNode::m_hold).Widget(R::WIDGET_CHECKBOX),
        ChromaRow{kGlitchAttributes, kColourChannelMode, "0"}
                .Copies(&ChromaNode::m_mode)
                .NumberedChoices(kColourChannelModes),
};

using LineDistortNode = Fwd::LineDistortPostProcess;


} // namespace

// ---- Pixel Sorting Glitches

FwdDataMoshPostProcess::FwdDataMoshPostProcess() : FwdBasePostProcessNode("Datamosh", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kDataMoshBindings, m_node);
    AddShaderProperty();
}

FwdDataMoshPostProcess::~FwdDataMoshPostProcess() { BindSceneNode(nullptr); }

void FwdDataMoshPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    DataMoshNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

// ---- Bad Digital

FwdBadDigitalPostProcess::FwdBadDigitalPostProcess() : FwdBasePostProcessNode("Bad Digital", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kBadDigitalBindings, m_node);
    AddShaderProperty();
}

FwdBadDigitalPostProcess::~FwdBadDigitalPostProcess() { BindSceneNode(nullptr); }

void FwdBadDigitalPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    BadDigitalNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

// ---- Motion Datamosh

FwdMotionDataMoshPostProcess::FwdMotionDataMoshPostProcess() : FwdBasePostProcessNode("Datamosh", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kMotionBindings, m_node);
    AddShaderProperty();
}

FwdMotionDataMoshPostProcess::~FwdMotionDataMoshPostProcess() { BindSceneNode(nullptr); }

void FwdMotionDataMoshPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    MotionNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

// ---- Digital Block Glitch

FwdDigitalColourBlocksPostProcess::FwdDigitalColourBlocksPostProcess()
    : FwdBasePostProcessNode("Digital Block Glitch", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kColourBlocksBindings, m_node);
    AddShaderProperty();
}

FwdDigitalColourBlocksPostProcess::~FwdDigitalColourBlocksPostProcess() { BindSceneNode(nullptr); }

void FwdDigitalColourBlocksPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    ColourBlocksNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

// ---- Digital Chroma Glitch

FwdDigitalChromaGlitchPostProcess::FwdDigitalChromaGlitchPostProcess()
    : FwdBasePostProcessNode("Digital Block Glitch", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kChromaBindings, m_node);
    AddShaderProperty();
}

FwdDigitalChromaGlitchPostProcess::~FwdDigitalChromaGlitchPostProcess() { BindSceneNode(nullptr); }

void FwdDigitalChromaGlitchPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    ChromaNode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

bool FwdDigitalChromaGlitchPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kGlitchLevelBlend) {
        const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kGlitchAttributes, kColourChannelMode));
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        return true;
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Slit Scan

FwdSlitScanPostProcess::FwdSlitScanPostProcess() : FwdBasePostProcessNode("Slit Scan", false, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kSlitScanBindings, m_node);
    AddShaderProperty();
}

FwdSlitScanPostProcess::~FwdSlitScanPostProcess() { BindSceneNode(nullptr); }

void FwdSlitScanPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    SlitScanNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Line Distortion

FwdLineDistortion::FwdLineDistortion() : FwdBaseModifier("Line Distortion")
{
    BindSceneNode(&m_node);
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    using N = LineDistortNode;
    using Row = FXBase::PropertyRow<N, FwdLineDistortion>;
    static const Row kRows[] = {
            Row{kGlitchAttributes, "Shader", "0"}.Keeps(&FwdLineDistortion::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kGlitchAttributes, "Amount", "1"}.Drives(&N::m_amount),
            Row{kGlitchAttributes, "Rotation", "0"}.Drives(&N::m_rotation),
            Row{kGlitchAttributes, "Sparseness", "1"}.Drives(&N::m_sparseness),
            Row{kGlitchAttributes, "Threshold", "0"}.Drives(&N::m_threshold),
            Row{kGlitchAttributes, "Line Wave Amount", "1"}.Drives(&N::m_lineWaveAmount),
            Row{kGlitchAttributes, "Line Width", "1"}.Drives(&N::m_lineWidth),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Line Distortion");
}

FwdLineDistortion::~FwdLineDistortion() { BindSceneNode(nullptr); }

void FwdLineDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    LineDistortNode& node = FXBase::ApplyTargetOf<LineDistortNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
