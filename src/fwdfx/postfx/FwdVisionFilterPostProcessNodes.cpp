#include "fwdfx/postfx/FwdVisionFilterPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& MorphologyAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Horizontal+Vertical"}, {1, "Horizontal"}, {2, "Vertical"}, {4, "Cross"}}, {}},
    };
    return table;
}

const std::vector<PropertyAnswer>& NormalMapAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Invert Normal X", R::WIDGET_CHECKBOX, {}, {}},
            {"Invert Normal Y", R::WIDGET_CHECKBOX, {}, {}},
            {"Invert Normal Z", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

const char* const kCropEdges[4] = {"Crop Left", "Crop Right", "Crop Top", "Crop Bottom"};
const char* const kCropDefaults[4] = {"0", "1", "0", "1"};
const char* const kInvertNames[3] = {"Invert Normal X", "Invert Normal Y", "Invert Normal Z"};

} // namespace

// ---- Bit Crush

FwdBitCrushPostProcessNode::FwdBitCrushPostProcessNode() : FwdBasePostProcessNode("Bit Crush", false, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Level Count", "8", nullptr);
    SetName("Video Bit Crush");
}

FwdBitCrushPostProcessNode::~FwdBitCrushPostProcessNode() { BindSceneNode(nullptr); }

void FwdBitCrushPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::BitCrushPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Level Count", 0, &node.m_levelCount);
}

// ---- Dilate, Erode

FwdMorphologyPostProcessNode::FwdMorphologyPostProcessNode(const char* name) : FwdBasePostProcessNode(name, false, false)
{
    AddFloatProperty(kAttributes, "Iterations (Effect Size)", "1", nullptr);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
}

FwdMorphologyPostProcessNode::~FwdMorphologyPostProcessNode() = default;

void FwdMorphologyPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::MorphologyPostProcessNode& node = MorphologyTarget(target);
    BindEnvelope(kAttributes, "Iterations (Effect Size)", 0, &node.m_iterations);
    node.m_mode = m_mode;
}

bool FwdMorphologyPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MorphologyAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Median Filter

FwdMedianFilterPostProcessNode::FwdMedianFilterPostProcessNode() : FwdBasePostProcessNode("Median Filter", true, false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Iterations (Effect Size)", "1", &m_iterations);
}

FwdMedianFilterPostProcessNode::~FwdMedianFilterPostProcessNode() { BindSceneNode(nullptr); }

void FwdMedianFilterPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    OwnTarget(target, m_node).m_iterations = m_iterations;
}

// ---- Crop

FwdCropPostProcessNode::FwdCropPostProcessNode() : FwdBasePostProcessNode("Crop", false, false)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    for (int32_t i = 0; i < 4; ++i) AddFloatProperty("Crop", kCropEdges[i], kCropDefaults[i], nullptr);
}

FwdCropPostProcessNode::~FwdCropPostProcessNode() { BindSceneNode(nullptr); }

void FwdCropPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CropPostProcessNode& node = OwnTarget(target, m_node);
    BindActive(node);
    Scenegraph::Envelope* edges[4] = {&node.m_cropLeft, &node.m_cropRight, &node.m_cropTop, &node.m_cropBottom};
    for (int32_t i = 0; i < 4; ++i) BindEnvelope("Crop", kCropEdges[i], 0, edges[i]);
}

// ---- Generate Normal Map

FwdGenerateNormalMapPostProcessNode::FwdGenerateNormalMapPostProcessNode()
    : FwdBasePostProcessNode("Generate Normal Map", false, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Depth Scale", "0.05", nullptr);
    for (int32_t i = 0; i < 3; ++i) AddIntProperty(kAttributes, kInvertNames[i], "0", &m_invert[i]);
}

FwdGenerateNormalMapPostProcessNode::~FwdGenerateNormalMapPostProcessNode() { BindSceneNode(nullptr); }

void FwdGenerateNormalMapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::GenerateNormalMapPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Depth Scale", 0, &node.m_depthScale);
    int32_t flags = 0;
    for (int32_t i = 0; i < 3; ++i) flags |= (m_invert[i] != 0 ? 1 : 0) << i;
    // The base wrote the channel mask; the flag word takes its place.
    node.m_blendChannels = flags;
}

bool FwdGenerateNormalMapPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, NormalMapAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
