// The objects' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"

namespace Tessarine::Fwd::FamilyHooks {

uint32_t ObjectNodeTypeId()
{
    return ObjectNode::kTypeId;
}

TessarineResource::BaseObjectLoaderHandler* AcquireObjectLoaderHandler()
{
    return ObjectLoaderHandler::Acquire();
}

// Gives null for a null node, for one that is no object node and for an object node without a
// layer, so callers need a single test. The cast relies on the kind test above it.
TessarineResource::ObjectLayer* ObjectNodeCurrentLayer(const Scenegraph::BaseNode* node)
{
    if (!node || !node->IsKindOf(ObjectNode::kTypeId)) return nullptr;
    return static_cast<const ObjectNode*>(node)->GetCurrentLayer();
}

void UpdateMaterialTextureInputs(TessarineResource::MaterialParameters& parameters)
{
    // The class name is needed: a bare call would find this function again and never end.
    ObjectNode::UpdateMaterialTextureInputs(parameters);
}

void FillSubMaterialState(const TessarineResource::MaterialParameters& parameters,
                          TessarineResource::SubMaterial& subMaterial, RenderContext* context, bool allTextures)
{
    ObjectNode::FillSubMaterialState(parameters, subMaterial, context, allTextures);
}

// On false both outputs are left untouched. On true they point at the layer's own lists, not at
// copies, so they must not be used after the layer is gone.
bool ObjectLayerFoldData(TessarineResource::ObjectLayer* layer,
                         const std::vector<ObjectTopology::FoldRecord>*& records,
                         const std::vector<int32_t>*& recordPerPoint)
{
    auto* own = dynamic_cast<ObjectLayer*>(layer);
    if (!own) return false;
    // Built before the lists are handed out, so the caller does not get them unfilled.
    own->BuildFoldData();
    records = &own->GetFoldRecords();
    recordPerPoint = &own->GetFoldRecordPerPoint();
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
