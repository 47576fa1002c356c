#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

namespace {

const std::vector<PropertyAnswer>& GrabberAnswers()
{
    static const std::vector<PropertyAnswer> table = {{"Shader", 0, {}, {kShaderResourceType}}};
    return table;
}

} // namespace

FwdDesktopWindowGrabberNode::FwdDesktopWindowGrabberNode() : FwdBaseNode("Desktop Window Grabber")
{
    BindSceneNode(&m_node);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
    SetName("Desktop Window Grabber");
}

FwdDesktopWindowGrabberNode::~FwdDesktopWindowGrabberNode()
{
    BindSceneNode(nullptr);
}

bool FwdDesktopWindowGrabberNode::Activate()
{
    m_node.CaptureDesktop();
    return FwdBaseNode::Activate();
}

void FwdDesktopWindowGrabberNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdDesktopWindowGrabberNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, GrabberAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
