#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdDesktopWindowGrabberNode::FwdDesktopWindowGrabberNode() : FwdBaseNode("Desktop Window Grabber")
{
    BindSceneNode(&m_node);
    using GrabberRow = FXBase::PropertyRow<Fwd::DesktopWindowGrabber, FwdDesktopWindowGrabberNode>;
    static const GrabberRow kRows[] = {
            GrabberRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdDesktopWindowGrabberNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

} // namespace Tessarine::FwdFX
