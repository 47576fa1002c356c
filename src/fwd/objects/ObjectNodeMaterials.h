#pragma once
// The materials an object node draws its layer with: one overlay per
// sub-material of the shown layer, in the layer's order. An overlay carries
// the animatable parameters that override its sub-material (seeded from the
// state the sub-material was loaded with) and a node input, named after the
// sub-material, to which material nodes (or input selectors choosing one)
// are linked. Before each draw the node writes, for every overlay, the first
// accepting linked material, else the overlay's own parameters, into the
// sub-material's current state. Clones share their original's overlays.

#include "core/system/RefCounter.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/NodeInput.h"

#include <memory>
#include <vector>

namespace Tessarine::TessarineResource {
class SubMaterial;
}

namespace Tessarine::Fwd {

struct ObjectNode::MaterialOverlay {
    // Holds one reference on the sub-material (null: the overlay overrides
    // nothing).
    explicit MaterialOverlay(TessarineResource::SubMaterial* subMaterial);
    ~MaterialOverlay();
    MaterialOverlay(const MaterialOverlay&) = delete;
    MaterialOverlay& operator=(const MaterialOverlay&) = delete;

    TessarineResource::SubMaterial* m_subMaterial = nullptr;
    TessarineResource::MaterialParameters m_parameters;
    // Named by the parameters' own name text, which never moves.
    Scenegraph::NodeInput m_input;
};

class ObjectNode::MaterialOverlayBuffer : public Core::RefCounter {
public:
    std::vector<std::unique_ptr<MaterialOverlay>> m_overlays;
};

} // namespace Tessarine::Fwd
