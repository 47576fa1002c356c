#pragma once
// Text written into attribute values of the document's XML: the characters
// & < > and " are written as entities so that any name reads back intact.

#include <string>

namespace Tessarine::FXBase {

std::string EscapeXmlAttribute(const std::string& text);

} // namespace Tessarine::FXBase
