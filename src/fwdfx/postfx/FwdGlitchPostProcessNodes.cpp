#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kGlitchAttributes = "Attributes";

using DataMoshNode = Fwd::DataMoshPostProcess;
using BadDigitalNode = Fwd::BadDigitalPostProcess;
using SlitScanNode = Fwd::SlitScanPostProcess;

const FXBase::PropertyRow<DataMoshNode> kDataMoshBindings[] = {
        {kGlitchAttributes, "Active", "1", &DataMoshNode::m_active},
        {kGlitchAttributes, "Brightness Threshold", "0.5", &DataMoshNode::m_brightnessThreshold},
};

const FXBase::PropertyRow<BadDigitalNode> kBadDigitalBindings[] = {
        {kGlitchAttributes, "Active", "1", &BadDigitalNode::m_active},
        {kGlitchAttributes, "Break Threshold", "0.5", &BadDigitalNode::m_breakThreshold},
        {kGlitchAttributes, "Break Pos Min", "0", &BadDigitalNode::m_breakPosMin},
        {kGlitchAttributes, "Break Pos Max", "1", &BadDigitalNode::m_breakPosMax},
        {kGlitchAttributes, "Max Repeat Length", "0.5", &BadDigitalNode::m_maxRepeatLength},
};

const FXBase::PropertyRow<SlitScanNode> kSlitScanBindings[] = {
        {kGlitchAttributes, "Gap Width", "0", &SlitScanNode::m_gapWidth},
        {kGlitchAttributes, "Delay Range", "30", &SlitScanNode::m_delayRange},
};

using MotionNode = Fwd::MotionDataMoshPostProcess;

const FXBase::PropertyRow<MotionNode> kMotionBindings[] = {
        {kGlitchAttributes, "Active", "1", &MotionNode::m_active},
        {kGlitchAttributes, "Velocity Scale", "0.5", &MotionNode::m_velocityScale},
        {kGlitchAttributes, "Hold Time", "1", &MotionNode::m_holdTime},
        {kGlitchAttributes, "Velocity Update Rate", "25", &MotionNode::m_velocityUpdateRate},
};

const std::vector<PropertyAnswer>& MotionAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Use Scene Motion Vectors", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

using ColourBlocksNode = Fwd::DigitalColourBlocksPostProcess;
using ChromaNode = Fwd::DigitalChromaGlitchPostProcess;

const FXBase::PropertyRow<ColourBlocksNode> kColourBlocksBindings[] = {
        {kGlitchAttributes, "Active", "1", &ColourBlocksNode::m_active},
        {kGlitchAttributes, "Block Size", "32", &ColourBlocksNode::m_blockSize},
        {kGlitchAttributes, "Breakup Amount", "0.1", &ColourBlocksNode::m_breakupAmount},
        {kGlitchAttributes, "Breakup Frame Amount", "0.5", &ColourBlocksNode::m_breakupFrameAmount},
        {kGlitchAttributes, "Breakup Size", "0.5", &ColourBlocksNode::m_breakupSize},
        {kGlitchAttributes, "Displace Amount", "0.5", &ColourBlocksNode::m_displaceAmount},
        {kGlitchAttributes, "Glitch Rate", "15", &ColourBlocksNode::m_glitchRate},
        {kGlitchAttributes, "Glitch Duration", "0.3", &ColourBlocksNode::m_glitchDuration},
};

const FXBase::PropertyRow<ChromaNode> kChromaBindings[] = {
        {kGlitchAttributes, "Active", "1", &ChromaNode::m_active},
        {kGlitchAttributes, "Block Size", "16", &ChromaNode::m_blockSize},
        {kGlitchAttributes, "Breakup Amount", "0.1", &ChromaNode::m_breakupAmount},
        {kGlitchAttributes, "Breakup Frame Amount", "0.5", &ChromaNode::m_breakupFrameAmount},
        {kGlitchAttributes, "Breakup Size", "0.5", &ChromaNode::m_breakupSize},
        {kGlitchAttributes, "Displace Amount", "0.5", &ChromaNode::m_displaceAmount},
        {kGlitchAttributes, "Glitch Rate", "15", &ChromaNode::m_glitchRate},
        {kGlitchAttributes, "Glitch Duration", "0.3", &ChromaNode::m_glitchDuration},
        {kGlitchAttributes, "Glitch Level Blend", "0.5", &ChromaNode::m_glitchLevelBlend},
};

const std::vector<PropertyAnswer>& ChromaAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Hold Glitch Frames", R::WIDGET_CHECKBOX, {}, {}},
            {"Colour Channel Mode", R::WIDGET_DROPDOWN,
             {{0, "Red / Green+Blue"}, {1, "Luminance Dark / Light"}, {2, "No Split"}}, {}},
    };
    return table;
}

using LineDistortNode = Fwd::LineDistortPostProcess;

const FXBase::PropertyRow<LineDistortNode> kLineDistortBindings[] = {
        {kGlitchAttributes, "Amount", "1", &LineDistortNode::m_amount},
        {kGlitchAttributes, "Rotation", "0", &LineDistortNode::m_rotation},
        {kGlitchAttributes, "Sparseness", "1", &LineDistortNode::m_sparseness},
        {kGlitchAttributes, "Threshold", "0", &LineDistortNode::m_threshold},
        {kGlitchAttributes, "Line Wave Amount", "1", &LineDistortNode::m_lineWaveAmount},
        {kGlitchAttributes, "Line Width", "1", &LineDistortNode::m_lineWidth},
};

const std::vector<PropertyAnswer>& LineDistortAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

const std::vector<PropertyAnswer>& LineDirectionAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Direction", R::WIDGET_DROPDOWN, {{0, "Horizontal"}, {1, "Vertical"}}, {}},
    };
    return table;
}

const std::vector<PropertyAnswer>& SlitScanAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Direction", R::WIDGET_DROPDOWN, {{0, "+X"}, {1, "+Y"}, {2, "-X"}, {3, "-Y"}}, {}},
    };
    return table;
}

} // namespace

// ---- Pixel Sorting Glitches

FwdDataMoshPostProcess::FwdDataMoshPostProcess() : FwdBasePostProcessNode("Datamosh", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kDataMoshBindings, m_node);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdDataMoshPostProcess::~FwdDataMoshPostProcess() { BindSceneNode(nullptr); }

void FwdDataMoshPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    DataMoshNode& node = OwnTarget(target, m_node);
    node.m_direction = m_direction;
    HandOverShader(node);
}

bool FwdDataMoshPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineDirectionAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Bad Digital

FwdBadDigitalPostProcess::FwdBadDigitalPostProcess() : FwdBasePostProcessNode("Bad Digital", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBadDigitalBindings, m_node);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdBadDigitalPostProcess::~FwdBadDigitalPostProcess() { BindSceneNode(nullptr); }

void FwdBadDigitalPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    BadDigitalNode& node = OwnTarget(target, m_node);
    node.m_direction = m_direction;
    HandOverShader(node);
}

bool FwdBadDigitalPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineDirectionAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Motion Datamosh

FwdMotionDataMoshPostProcess::FwdMotionDataMoshPostProcess() : FwdBasePostProcessNode("Datamosh", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kMotionBindings, m_node);
    AddIntProperty(kGlitchAttributes, "Use Scene Motion Vectors", "0", &m_useSceneMotionVectors);
    AddShaderProperty();
}

FwdMotionDataMoshPostProcess::~FwdMotionDataMoshPostProcess() { BindSceneNode(nullptr); }

void FwdMotionDataMoshPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    MotionNode& node = OwnTarget(target, m_node);
    node.m_useSceneMotionVectors = m_useSceneMotionVectors;
    HandOverShader(node);
}

bool FwdMotionDataMoshPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MotionAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Digital Block Glitch

FwdDigitalColourBlocksPostProcess::FwdDigitalColourBlocksPostProcess()
    : FwdBasePostProcessNode("Digital Block Glitch", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kColourBlocksBindings, m_node);
    AddShaderProperty();
}

FwdDigitalColourBlocksPostProcess::~FwdDigitalColourBlocksPostProcess() { BindSceneNode(nullptr); }

void FwdDigitalColourBlocksPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    ColourBlocksNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Digital Chroma Glitch

FwdDigitalChromaGlitchPostProcess::FwdDigitalChromaGlitchPostProcess()
    : FwdBasePostProcessNode("Digital Block Glitch", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kChromaBindings, m_node);
    AddIntProperty(kGlitchAttributes, "Hold Glitch Frames", "0", &m_holdGlitchFrames);
    AddIntProperty(kGlitchAttributes, "Colour Channel Mode", "0", &m_colourChannelMode);
    AddShaderProperty();
}

FwdDigitalChromaGlitchPostProcess::~FwdDigitalChromaGlitchPostProcess() { BindSceneNode(nullptr); }

void FwdDigitalChromaGlitchPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    ChromaNode& node = OwnTarget(target, m_node);
    node.m_hold = m_holdGlitchFrames;
    node.m_mode = m_colourChannelMode;
    HandOverShader(node);
}

bool FwdDigitalChromaGlitchPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == "Glitch Level Blend") {
        const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kGlitchAttributes, "Colour Channel Mode"));
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        return true;
    }
    return AnswerFromTable(request, ChromaAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Slit Scan

FwdSlitScanPostProcess::FwdSlitScanPostProcess() : FwdBasePostProcessNode("Slit Scan", false, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kSlitScanBindings, m_node);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdSlitScanPostProcess::~FwdSlitScanPostProcess() { BindSceneNode(nullptr); }

void FwdSlitScanPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    SlitScanNode& node = OwnTarget(target, m_node);
    node.m_direction = m_direction;
    HandOverShader(node);
}

bool FwdSlitScanPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SlitScanAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Line Distortion

FwdLineDistortion::FwdLineDistortion() : FwdBaseModifier("Line Distortion")
{
    BindSceneNode(&m_node);
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    AddResourceProperty(kGlitchAttributes, "Shader", "0", &m_shaderResource);
    FXBase::AddPropertyRows(*this, kLineDistortBindings, m_node);
    SetName("Line Distortion");
}

FwdLineDistortion::~FwdLineDistortion() { BindSceneNode(nullptr); }

void FwdLineDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    LineDistortNode& node = FXBase::ApplyTargetOf<LineDistortNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdLineDistortion::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineDistortAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
