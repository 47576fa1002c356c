#pragma once
// Writes a node as the Effect element of the document format: its
// attributes, time, sub-node records, child and input links, property
// manager and nested nodes, in the writers' order. Node types call it from
// their Save.

#include <string>

namespace Tessarine::FXBase {

class Node;
class SaveContext;

class EffectXmlWriter {
public:
    // colour is the node type's colour as the writer sees it.
    static bool Write(SaveContext* saveContext, Node& node, const std::string& classId);
};

} // namespace Tessarine::FXBase
