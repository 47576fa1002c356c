/*
 * Covers what the generator types' property rows can't do alone. The primitive answers visibility
 * requests for its sizes, and the object and image nodes turn kept sides and resources into
 * run-time values on apply. The image and field nodes pass their material colour on at each
 * update, after the base's.
 */
#include "fwdfx/meshing/FwdMeshingGeneratorNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

// --- "3D Primitive" -------------------------------------------------------------

bool FwdMeshingPrimitiveNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_VISIBLE && request.m_property) {
        // Null when the property is missing or isn't a number; every size is then hidden.
        const auto* type =
                dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kMeshingGeneratorGroup, kRows[0].m_name));
        // kSizeShapes runs parallel to the size rows, so a new size needs an entry in both at the
        // same place. For i = 3 the row is 1 + 3 = 4, the cone's base radius, and kSizeShapes[3]
        // is kCone.
        for (size_t i = 0; i < std::size(kSizeShapes); ++i) {
            if (request.m_property->GetName() != kRows[kFirstSize + i].m_name) continue;
            request.m_visible = type && int32_t(type->GetChannelValue(0)) == kSizeShapes[i];
            // A hidden size counts as answered too; the type, fill mode and shell thickness match
            // no size and fall through to the base.
            return true;
        }
    }
    return MeshingTypeOf::DescribeProperty(request);
}

// --- "3D Object" ----------------------------------------------------------------

void FwdMeshingObjectNode::ApplyOwn(N& node)
{
    const MeshingGridSides sdf = MeshingGrid(*this, kSdfNames, {m_sdfWidth, m_sdfHeight, m_sdfDepth});
    node.m_sdfWidth = int32_t(sdf.m_width);
    node.m_sdfHeight = int32_t(sdf.m_height);
    node.m_sdfDepth = int32_t(sdf.m_depth);
    node.m_currentShader = ShaderResource::GetShaderOf(m_sdfShader);
}

// --- "Image" --------------------------------------------------------------------

void FwdMeshingHeightmapNode::ApplyOwn(N& node)
{
    node.m_texture = PostEffectImageTexture(m_texture);
    node.m_colourTexture = PostEffectImageTexture(m_colourTexture);
}

void FwdMeshingHeightmapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

// --- "Level Set (Field)" --------------------------------------------------------

void FwdMeshingFieldNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // Copied after the base's update, so the node gets the colour as that update leaves it.
    std::copy(m_materialColour, m_materialColour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
