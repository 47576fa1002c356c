/*
 * Forwards to XmlFormat::Escape, so callers need not include the format header.
 */
#include "fxbase/application/XmlText.h"

#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

std::string EscapeXmlAttribute(const std::string& text)
{
    return XmlFormat::Escape(text);
}

} // namespace Tessarine::FXBase
