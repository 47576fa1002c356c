/*
 * Holds one counted reference on a resource, describes it as text and writes it as a queue
 * element. Changes of resource go through SetResource, which the destructor calls with null to
 * give the reference back.
 */
#include "fxbase/application/TranscodeRenderQueueItem.h"

#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

TranscodeRenderQueueItem::~TranscodeRenderQueueItem()
{
    SetResource(nullptr);
}

std::string TranscodeRenderQueueItem::GetDescription() const
{
    if (!m_resource) return std::string();
    return Core::GetFileName(m_resource->GetName()) + " " + m_resource->GetInfo();
}

bool TranscodeRenderQueueItem::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetStream(saveContext);
    if (!s) return false;
    // An item without a resource writes nothing and still reports success.
    if (!m_resource) return true;
    s->Printf("\t\t<TranscodeRenderQueueItem enabled=\"%d\" resId=\"%d\" targetFilename=\"%s\" >\n", int(m_enabled),
              m_resource->GetId(), XmlFormat::Escape(m_targetFilename).c_str());
    m_profile.Write(*s, 3);
    s->Printf("\t\t</TranscodeRenderQueueItem>\n");
    return true;
}

void TranscodeRenderQueueItem::SetResource(Resource* resource)
{
    // Taken before the release, so setting the resource already held cannot drop its last
    // reference.
    if (resource) resource->AddRef();
    if (m_resource) m_resource->Release();
    m_resource = resource;
}

} // namespace Tessarine::FXBase
