#include "fxbase/application/DocumentRenderQueueItem.h"

#include "core/system/Stream.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

bool DocumentRenderQueueItem::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetStream(saveContext);
    if (!s) return false;
    s->Printf("\t\t<DocumentRenderQueueItem enabled=\"%d\" targetFilename=\"%s\" >\n", int(m_enabled),
              XmlFormat::Escape(m_targetFilename).c_str());
    m_profile.Write(*s, 3);
    s->Printf("\t\t</DocumentRenderQueueItem>\n");
    return true;
}

} // namespace Tessarine::FXBase
