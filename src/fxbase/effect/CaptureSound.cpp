/*
 * Offers an input channel and a volume as properties and turns key presses into two levels. The
 * editor's questions arrive in DescribeProperty, which passes on to Effect what it does not answer
 * itself. Key presses change m_levels directly and not through a property.
 */
#include "fxbase/effect/CaptureSound.h"

#include "core/sound/BaseSoundDevice.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Document.h"
#include "fxbase/effect/PropertyChoices.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::FXBase {

CaptureSound::CaptureSound()
{
    AddIntProperty("Attributes", "Input Channel", "0", &m_inputChannel);
    AddIntProperty("Attributes", "Volume", "255", &m_volume);
}

// One entry object is reused and copied into the list on each push, so value and text are both set
// anew per pass. Index 0 with the name "Mic" gives value 0 and "Channel 1: Mic"; an index past the
// names keeps the bare "Channel n".
void CaptureSound::ListInputChannels(PropertyRequest& request, bool haveDevice,
                                     const std::vector<std::string>& inputNames)
{
    PropertyListEntry entry;
    entry.m_value = -1;
    entry.m_displayText = "<Default>";
    request.m_listEntries.push_back(entry);
    if (!haveDevice) return;
    for (int32_t i = 0; i < kMaxListedChannels; ++i) {
        char text[32];
        std::snprintf(text, sizeof(text), "Channel %d", int(i + 1));
        entry.m_value = i;
        entry.m_displayText = text;
        if (size_t(i) < inputNames.size()) entry.m_displayText += ": " + inputNames[size_t(i)];
        request.m_listEntries.push_back(entry);
    }
}

bool CaptureSound::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Input Channel")) {
        if (PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN)) return true;
        if (request.m_code == PropertyRequest::REQUEST_LIST_ENTRIES) {
            ListInputChannels(request, Core::g_soundDevice != nullptr, {});
            return true;
        }
    }
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_RANGE, "Volume")) {
        request.m_rangeMin = 0.0f;
        request.m_rangeMax = 255.0f;
        return true;
    }
    return Effect::DescribeProperty(request);
}

void CaptureSound::Render(FrameRenderInfo& info)
{
    // No capture input of the platform's device yields an analysis.
    m_runtime.m_sound = nullptr;
    // The sound is cleared before this call, so the base rendering already meets a null sound.
    Effect::Render(info);
}

void CaptureSound::OnEvent(Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // With looping music in a document that has no file name, the event ends here: no level moves
    // and Node::OnEvent is not reached.
    if (Document* document = Document::GetCurrentDocument())
        if (document->GetSettings().m_loopMusic && document->GetFileName().empty()) return;
    if (event.GetType() == EVENT_KEYBOARD) {
        const int32_t key = static_cast<const KeyboardEvent&>(event).m_keyCode;
        // Other keys leave the pointer null and go straight on to Node::OnEvent.
        float* level = (key == 'A' || key == 'S') ? &m_levels[0] : (key == 'Q' || key == 'W') ? &m_levels[1] : nullptr;
        if (level) {
            const float step = (key == 'A' || key == 'Q') ? -kLevelStep : kLevelStep;
            *level = std::clamp(*level + step, 0.0f, kMaxLevel);
        }
    }
    Node::OnEvent(event);
}

} // namespace Tessarine::FXBase
