/*
 * Writes a cue point as one self-closing XML element, with the name escaped for an attribute;
 * without a save stream it writes nothing and answers false.
 */
#include "fxbase/application/CuePoint.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlText.h"

namespace Tessarine::FXBase {

bool CuePoint::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, "Application\\CuePoint");
    if (!stream) return false;
    stream->Printf("\t\t\t<CuePoint name=\"%s\" time=\"%d\" />\n", EscapeXmlAttribute(m_name).c_str(),
                                 m_time);
    return true;
}

} // namespace Tessarine::FXBase
