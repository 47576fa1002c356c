#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const PropertyAnswer kUVAnimationModeAnswer = {"Mode", R::WIDGET_DROPDOWN, {{0, "RGBA (16 Bit)"}, {1, "RGB (12 Bit)"}}, {}};

} // namespace

// ---- Compress UV Animation

FwdCompressUVAnimationProcessNode::FwdCompressUVAnimationProcessNode()
    : FwdBasePostProcessNode("Compress UV Animation", false, false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Mode", "1", &m_mode);
    AddIntProperty(kAttributes, "Flip V", "0", &m_flipV);
    AddFloatProperty(kAttributes, "Quantisation", "0", &m_quantisation);
}

FwdCompressUVAnimationProcessNode::~FwdCompressUVAnimationProcessNode() { BindSceneNode(nullptr); }

void FwdCompressUVAnimationProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::CompressUVAnimationPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Quantisation", 0, &node.m_quantisation);
    node.m_mode = m_mode;
    node.m_flipV = m_flipV;
    node.m_changed = true;
}

bool FwdCompressUVAnimationProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {kUVAnimationModeAnswer,
                                                         {"Flip V", R::WIDGET_CHECKBOX, {}, {}}};
    return AnswerFromTable(request, kAnswers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Decompress UV Animation

FwdDecompressUVAnimationProcessNode::FwdDecompressUVAnimationProcessNode()
    : FwdBasePostProcessNode("Decompress UV Animation", false, false)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Mode", "1", &m_mode);
}

FwdDecompressUVAnimationProcessNode::~FwdDecompressUVAnimationProcessNode() { BindSceneNode(nullptr); }

void FwdDecompressUVAnimationProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DecompressUVAnimationPostProcessNode& node = OwnTarget(target, m_node);
    node.m_changed = true;
    node.m_mode = m_mode;
}

bool FwdDecompressUVAnimationProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {kUVAnimationModeAnswer};
    return AnswerFromTable(request, kAnswers) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
