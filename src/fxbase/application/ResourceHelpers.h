#pragma once
// Small pieces shared by the importers and resources of the document model:
// registering an importer's properties, setting a property from text (on an
// importer or on a node, which is then told), and the current document's
// folder.

#include <string>

namespace Tessarine::FXBase {

class Document;
class Node;
class Property;
class PropertyManager;

enum ImporterPropertyKind { IMPORTER_STRING, IMPORTER_INTEGER };

// Adds a property bound to no member to the named group (made when missing)
// with the default as its value.
Property* AddImporterProperty(PropertyManager& manager, const std::string& group, const std::string& name,
                              const std::string& defaultText, ImporterPropertyKind kind);
// Sets the property from text when it exists; false when it does not.
bool SetPropertyText(PropertyManager& manager, const std::string& group, const std::string& name,
                     const std::string& text);
// Sets a node's property from text and reports the change to the node.
bool SetNodePropertyText(Node* node, const std::string& group, const std::string& name, const std::string& text);
// The document's folder: drive and folder of its file, with the trailing
// separator; "" for no document or a document without a file.
std::string GetDocumentFolder(const Document* document);
// True when the path, with "." and ".." folded, lies inside the folder. A
// path from a document may carry "..\" pieces that lead out of it.
bool IsInsideFolder(const std::string& path, const std::string& folder);

} // namespace Tessarine::FXBase
