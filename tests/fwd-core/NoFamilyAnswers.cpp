// This program links the render core alone, without a family room: the
// questions the core asks of the node types above it (familybase/FamilyHooks.h)
// get the answer every family gives about a node that is not its own. That
// these are all it needs is the linker's proof that the core knows no family.
#include "fwd/familybase/FamilyHooks.h"

namespace Tessarine::Fwd::FamilyHooks {

void ClearGeneratorParametersChanged(Scenegraph::BaseNode*) {}
bool EmitGenerator2D(Scenegraph::BaseNode*, RenderContext*, D3D11::RenderTarget*&) { return false; }
bool FieldImage(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool GeneratorImage(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool GeneratorParametersChanged(Scenegraph::BaseNode*) { return false; }
bool GeneratorSlotTexture(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool ImageSlotTexture(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool IsRenderLayerNode(const Scenegraph::BaseNode*) { return false; }
bool PictureImage(Scenegraph::BaseNode*, const RenderContext*, D3D11::Texture*&, Core::Matrix44*) { return false; }
bool RampSlotTexture(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool RenderToSurfacesRunsChildren(const Scenegraph::BaseNode*, bool&) { return false; }
bool RenderToTextureImage(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool RenderToTextureMotionTarget(Scenegraph::BaseNode*, const D3D11::RenderTarget*&) { return false; }
bool RenderToTextureSlotTexture(Scenegraph::BaseNode*, D3D11::Texture*&) { return false; }
bool RequestGeneratorOutput(Scenegraph::BaseNode*) { return false; }
bool VideoMotionTarget(Scenegraph::BaseNode*, const D3D11::RenderTarget*&) { return false; }
} // namespace Tessarine::Fwd::FamilyHooks
