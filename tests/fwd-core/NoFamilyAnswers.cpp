// This program links the render core alone, without a family room: the
// questions the core asks of the node types above it (familybase/FamilyHooks.h)
// get the answer every family gives about a node that is not its own. That
// these are all it needs is the linker's proof that the core knows no family.
#include "fwd/familybase/FamilyHooks.h"

namespace Tessarine::Fwd::FamilyHooks {

bool DescribeSkyLight(Scenegraph::BaseNode*, const RenderManager*, SkyLightView*) { return false; }
D3D11::StructuredBuffer* GenerateLightList(Scenegraph::LightNode*, RenderContext*, Scenegraph::LightRecord&)
{
    return nullptr;
}
uint32_t SkyLightExcludedObjectMask(const Scenegraph::BaseNode*) { return 0; }
// Asked of a volumetric lighting node, which only the lights make.
bool VolumetricAffectsLight(TiledVolumetricLightingNode*, const Scenegraph::BaseNode*) { return false; }
} // namespace Tessarine::Fwd::FamilyHooks
