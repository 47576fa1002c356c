#pragma once
// What the nodes that use another layer of the document (layer instances
// and precompositions) share: finding that layer by id and listing the
// layers a node may choose.

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Layer;
class Node;
struct PropertyListEntry;

namespace LayerReferences {

// The current document's layer with that id (its own layers first, then
// those of its referenced documents); null when none, or when it is the
// node's own layer (or a layer with the own layer's id).
Layer* FindOtherLayer(const Node* node, const std::string& id);

// "<None>" (value text "0"), then every layer of every scene of the current
// document and then of its referenced documents, except the node's own
// layer: value text the layer's id, display text its name.
void ListOtherLayers(const Node* node, std::vector<PropertyListEntry>& entries);

} // namespace LayerReferences

} // namespace Tessarine::FXBase
