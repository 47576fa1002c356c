#pragma once
// What a document's parts say of each other, checked as it is read. Nodes
// name each other by GUID and properties name resources by id; a name that
// leads nowhere, or links that feed a node from itself, would otherwise make
// content vanish (or the evaluation recurse without end) without a word.
//
// Each finding gives one warning record naming the layer, the node (and
// its input or property) and the name at fault; everything else is kept:
// - two nodes of a layer with one GUID: links reach the first of them;
// - a child or input link whose GUID names no node of the layer (or is no
//   GUID at all), or whose sub-node id names no record of that node;
// - an input link from a node (or sub-node record) to itself: dropped;
// - an input link that closes a loop of input links: dropped, and the
//   record names the two nodes it joined;
// - a resource property whose id names no resource of the document.
// An instance's links that come from its source are checked on the source.

#include <cstdint>

namespace Tessarine::FXBase {

class Document;
class Layer;
class ResourceManager;

// The loops: self-links and links that close a loop of input links are
// dropped, one record each. Run when a layer's nodes are read, before its
// maps and run-time graph are built (rebuild them after a drop); answers the
// number of records. Links that lead nowhere are left to the check below.
int32_t DropInputLinkLoops(Layer* layer);
// The names, once the whole document is read (instances joined to their
// sources): shared GUIDs, links that lead nowhere and resource ids of no
// resource (resources may be null: no resource check). Answers the number
// of records. Links to the nodes the document's reader skipped (and said)
// are not said again.
int32_t CheckLayerReferences(Layer* layer, const ResourceManager* resources, const Document* document = nullptr);
// CheckLayerReferences for every layer of every scene.
int32_t CheckDocumentReferences(Document* document);

} // namespace Tessarine::FXBase
