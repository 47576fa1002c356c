#pragma once
// The effects a node type's run-time node asks for when it first prepares
// to render, so that a document's compiles can start on the effect
// compiler's workers as soon as it has loaded, side by side, instead of one
// after another as the first frame reaches each node. What a node type makes
// at its creation already compiles in the background; the effects listed
// here are those it makes later. A listed effect that a node then does not
// ask for (its properties choose another road) costs a compile that nobody
// takes; one it asks for that is not listed compiles when asked, as before.

#include <cstdint>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {
class Document;
class Node;
}

namespace Tessarine::FwdFX {

// The embedded effects the node will ask for (none for a type the table
// does not hold).
std::vector<const char*> ListNodeTypeEffects(FXBase::Node* node);

// Every class id and effect of the table, the deferred root's under the
// root's class id.
std::vector<std::pair<const char*, const char*>> ListNodeTypeEffectTable();

// Starts the compiles of every effect the document's nodes will ask for
// that is neither cached nor compiling; returns how many started.
int32_t StartNodeTypeEffectCompiles(FXBase::Document* document);

} // namespace Tessarine::FwdFX
