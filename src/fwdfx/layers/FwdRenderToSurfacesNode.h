#pragma once
// "Render To Surfaces": the node's children are rendered at the given size
// for use on the surfaces of the scene, against the background colour and
// optionally through a shader of the project or a 360-degree camera; or,
// with "Disable Render To Texture (Pass Through)", they are drawn into the
// scene as they are. Declared by its catalogue row and rows (LayerTypeOf);
// its own step is the size, background and shader of the image.

#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/layers/LayerTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct RenderToSurfacesValues {
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_gBufferMode = 0; // not a property: always 0
    float m_backgroundColour[4] = {0, 0, 0, 0};
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdRenderToSurfacesNode
    : public LayerTypeOf<FwdRenderToSurfacesNode, Fwd::RenderToSurfacesNode, RenderToSurfacesValues> {
public:
    using N = Fwd::RenderToSurfacesNode;
    using V = RenderToSurfacesValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "844EB78D-BD0E-4F76-B5C9-15A1F6770D89";
    // A new node takes the name of the type it grew out of.
    static constexpr const char* kNodeName = "Render To Texture";
    static constexpr int32_t kNodeShape = 2;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Width", "1024"}.Keeps(&V::m_width),
            Row{"Attributes", "Height", "1024"}.Keeps(&V::m_height),
            Row{"Attributes", "Background Colour", "0,0,0,0"}
                    .Keeps(&V::m_backgroundColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{"Attributes", "Disable Render To Texture (Pass Through)", "0"}
                    .Copies(&N::m_passThrough)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Use 360 Degree Camera", "0"}
                    .Copies(&N::m_use360)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::RenderToSurfacesNode& GetSurfacesNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
