#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/EnvelopePropertyTable.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kGlitchAttributes = "Attributes";

using DataMoshNode = Fwd::DataMoshPostProcess;
using BadDigitalNode = Fwd::BadDigitalPostProcess;
using SlitScanNode = Fwd::SlitScanPostProcess;

const EnvelopeProperty<DataMoshNode> kDataMoshBindings[] = {
        {kGlitchAttributes, "Active", "1", &DataMoshNode::m_active},
        {kGlitchAttributes, "Brightness Threshold", "0.5", &DataMoshNode::m_brightnessThreshold},
};

const EnvelopeProperty<BadDigitalNode> kBadDigitalBindings[] = {
        {kGlitchAttributes, "Active", "1", &BadDigitalNode::m_active},
        {kGlitchAttributes, "Break Threshold", "0.5", &BadDigitalNode::m_breakThreshold},
        {kGlitchAttributes, "Break Pos Min", "0", &BadDigitalNode::m_breakPosMin},
        {kGlitchAttributes, "Break Pos Max", "1", &BadDigitalNode::m_breakPosMax},
        {kGlitchAttributes, "Max Repeat Length", "0.5", &BadDigitalNode::m_maxRepeatLength},
};

const EnvelopeProperty<SlitScanNode> kSlitScanBindings[] = {
        {kGlitchAttributes, "Gap Width", "0", &SlitScanNode::m_gapWidth},
        {kGlitchAttributes, "Delay Range", "30", &SlitScanNode::m_delayRange},
};

using LineDistortNode = Fwd::LineDistortPostProcess;

const EnvelopeProperty<LineDistortNode> kLineDistortBindings[] = {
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
    AddEnvelopeProperties(*this, kDataMoshBindings);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdDataMoshPostProcess::~FwdDataMoshPostProcess() { BindSceneNode(nullptr); }

void FwdDataMoshPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    DataMoshNode& node = OwnTarget(target, m_node);
    BindEnvelopeProperties(*this, kDataMoshBindings, node);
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
    AddEnvelopeProperties(*this, kBadDigitalBindings);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdBadDigitalPostProcess::~FwdBadDigitalPostProcess() { BindSceneNode(nullptr); }

void FwdBadDigitalPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    BadDigitalNode& node = OwnTarget(target, m_node);
    BindEnvelopeProperties(*this, kBadDigitalBindings, node);
    node.m_direction = m_direction;
    HandOverShader(node);
}

bool FwdBadDigitalPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineDirectionAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Slit Scan

FwdSlitScanPostProcess::FwdSlitScanPostProcess() : FwdBasePostProcessNode("Slit Scan", false, false)
{
    BindSceneNode(&m_node);
    AddEnvelopeProperties(*this, kSlitScanBindings);
    AddIntProperty(kGlitchAttributes, "Direction", "0", &m_direction);
    AddShaderProperty();
}

FwdSlitScanPostProcess::~FwdSlitScanPostProcess() { BindSceneNode(nullptr); }

void FwdSlitScanPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    SlitScanNode& node = OwnTarget(target, m_node);
    BindEnvelopeProperties(*this, kSlitScanBindings, node);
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
    AddEnvelopeProperties(*this, kLineDistortBindings);
    SetName("Line Distortion");
}

FwdLineDistortion::~FwdLineDistortion() { BindSceneNode(nullptr); }

void FwdLineDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    LineDistortNode& node = FXBase::ApplyTargetOf<LineDistortNode>(target, m_node);
    BindEnvelopeProperties(*this, kLineDistortBindings, node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdLineDistortion::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineDistortAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
