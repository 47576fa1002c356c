#include "fwdfx/postfx/FwdVoronoiPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using V = Fwd::VoronoiPostProcess;

const char* const kVoronoiAttributes = "Attributes";

const FXBase::PropertyRow<V> kVoronoiBindings[] = {
        {kVoronoiAttributes, "Warp Amount", "1", &V::m_warpAmount},
        {kVoronoiAttributes, "Amount", "1", &V::m_amount},
        {kVoronoiAttributes, "Noise Distortion", "1", &V::m_noiseDistortion},
        {kVoronoiAttributes, "Crack Amount", "1", &V::m_crackAmount},
        {kVoronoiAttributes, "Chromatic Aberration", "1", &V::m_chromaticAberration},
};

const std::vector<PropertyAnswer>& VoronoiAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Reflection Warping"}, {1, "Cell Colour"}}, {}},
    };
    return table;
}

} // namespace

FwdVoronoiPostProcess::FwdVoronoiPostProcess() : FwdBasePostProcessNode("Voronoi Post Process", true, true)
{
    SetNodeShape(kVideoProcessingCategory);
    BindSceneNode(&m_node);
    AddShaderProperty();
    AddIntProperty(kVoronoiAttributes, "Mode", "0", &m_mode);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kVoronoiBindings, m_node);
}

FwdVoronoiPostProcess::~FwdVoronoiPostProcess() { BindSceneNode(nullptr); }

void FwdVoronoiPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::VoronoiPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.m_colourMode = m_mode;
    HandOverShader(node);
}

bool FwdVoronoiPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoronoiAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
