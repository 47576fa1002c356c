#include "fwdfx/layers/FwdRenderToSurfacesNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kRenderToSurfacesAttributes = "Attributes";
using RenderToSurfacesRequest = FXBase::PropertyRequest;

using SurfacesRow = FXBase::PropertyRow<Fwd::RenderToSurfacesNode, FwdRenderToSurfacesNode>;

} // namespace

FwdRenderToSurfacesNode::FwdRenderToSurfacesNode() : FwdBaseModifier("Render To Surfaces")
{
    BindSceneNode(&m_node);
    SetName("Render To Texture");
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    using N = Fwd::RenderToSurfacesNode;
    using T = FwdRenderToSurfacesNode;
    static const SurfacesRow kRows[] = {
            SurfacesRow{kRenderToSurfacesAttributes, "Width", "1024"}.Keeps(&T::m_width),
            SurfacesRow{kRenderToSurfacesAttributes, "Height", "1024"}.Keeps(&T::m_height),
            SurfacesRow{kRenderToSurfacesAttributes, "Background Colour", "0,0,0,0"}
                    .Keeps(&T::m_backgroundColour)
                    .Widget(RenderToSurfacesRequest::WIDGET_COLOUR),
            SurfacesRow{kRenderToSurfacesAttributes, "Disable Render To Texture (Pass Through)", "0"}
                    .Copies(&N::m_passThrough)
                    .Widget(RenderToSurfacesRequest::WIDGET_CHECKBOX),
            SurfacesRow{kRenderToSurfacesAttributes, "Use 360 Degree Camera", "0"}
                    .Copies(&N::m_use360)
                    .Widget(RenderToSurfacesRequest::WIDGET_CHECKBOX),
            SurfacesRow{kRenderToSurfacesAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRenderToSurfacesNode::~FwdRenderToSurfacesNode()
{
    BindSceneNode(nullptr);
}

void FwdRenderToSurfacesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RenderToSurfacesNode* node = &FXBase::ApplyTargetOf<Fwd::RenderToSurfacesNode>(target, m_node);
    node->m_width = uint32_t(std::max(m_width, 1));
    node->m_height = uint32_t(std::max(m_height, 1));
    std::copy(m_backgroundColour, m_backgroundColour + 4, node->m_backgroundColour);
    node->m_gBufferMode = m_gBufferMode;
    node->m_overrideEffect = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
