#include "fxbase/application/DisplayGroup.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlText.h"

namespace Tessarine::FXBase {

void DisplayGroup::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, "Application\\DisplayGroup", "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
}

bool DisplayGroup::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, "Application\\DisplayGroup");
    if (!stream) return false;
    stream->Printf("\t\t\t<DisplayGroup name=\"%s\" visible=\"%d\" key=\"%d\" />\n",
                                 EscapeXmlAttribute(m_name).c_str(), m_visible ? 1 : 0, m_key);
    return true;
}

} // namespace Tessarine::FXBase
