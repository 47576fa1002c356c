#pragma once
// A whole XML text as a tree of elements (XmlNode): parsed with TinyXML and
// copied into the engine's own nodes; the document node has the root element
// as its only child.

#include "core/system/XmlNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class XmlDocument : public XmlNode {
public:
    XmlDocument() = default;
    ~XmlDocument() override;

    // Reads the whole file (through the file search) and parses it. The
    // encoding is TinyXML's: 0 unknown, 1 UTF-8, 2 legacy.
    bool Load(const std::string& path, int32_t encoding);
    // Replaces the tree with the one parsed from the NUL-terminated text.
    // A refused text is logged with the reason and its line and column.
    bool Parse(const char* text, int32_t encoding);

private:
    // The same, naming the source (a file) in the record.
    bool Parse(const char* text, int32_t encoding, const std::string& source);
};

} // namespace Tessarine::Core
