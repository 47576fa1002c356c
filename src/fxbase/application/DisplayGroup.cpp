/*
 * Keeps a group's visibility and process-wide key, hands the group to tree visitors and writes its
 * element. The constructor and SetKey share one counter that only moves up, so later groups take
 * keys past those read from documents.
 */
#include "fxbase/application/DisplayGroup.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlText.h"

#include <cstdint>

namespace Tessarine::FXBase {

int32_t DisplayGroup::s_nextKey = 1;

DisplayGroup::DisplayGroup() : m_key(s_nextKey)
{
    if (s_nextKey < INT32_MAX) ++s_nextKey;
}

bool DisplayGroup::ToggleVisible()
{
    m_visible = !m_visible;
    return m_visible;
}

void DisplayGroup::SetKey(int32_t key)
{
    m_key = key;
    // With the counter at 3, key 7 moves it to 8 and key 2 leaves it; INT32_MAX is excluded
    // because adding one would overflow.
    if (key >= s_nextKey && key < INT32_MAX) s_nextKey = key + 1;
}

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
    stream->Printf("\t\t\t<DisplayGroup name=\"%s\" visible=\"%d\" key=\"%d\">\n\t\t\t</DisplayGroup>\n",
                                 EscapeXmlAttribute(m_name).c_str(), m_visible ? 1 : 0, m_key);
    return true;
}

} // namespace Tessarine::FXBase
