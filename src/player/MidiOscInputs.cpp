/*
 * Creates the MIDI and OSC handlers a document needs and drives them until Stop. MIDI is opened
 * only if the document's text contains the class id of a node type that reads it, while OSC
 * follows the project's settings. BeforeUpdate then services whichever handlers exist, and a null
 * pointer marks an input that is not in use.
 */
#include "player/MidiOscInputs.h"

#include "core/system/LogMessage.h"
#include "core/system/MIDIHandler.h"
#include "core/system/OscHandler.h"
#include "core/system/StringUtils.h"
#include "fwdfx/NodeTypeTable.h"
#include "fxbase/application/Settings.h"
#include "player/LaunchSettings.h"

#include <string>

namespace Tessarine::FXApplication {

namespace {

const char* const kSource = "Application\\MidiOscInputs";

// The catalogue's node types that read the MIDI handler.
const char* const kMidiReaders[] = {"MIDI Modifier", "MIDI Keyboard Texture"};

// The names are resolved to class ids through the node type table, so the ids are not repeated
// here. Class ids compare without regard to case, names exactly.
bool IsMidiReader(std::string_view classId)
{
    for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows)
        for (const char* name : kMidiReaders)
            if (std::string_view(row.m_name) == name &&
                Core::CompareNoCase(std::string(classId), std::string(row.m_classId)) == 0)
                return true;
    return false;
}

} // namespace

MidiOscInputs::MidiOscInputs() = default;

MidiOscInputs::~MidiOscInputs()
{
    Stop();
}

bool MidiOscInputs::ReadsMidi(std::string_view documentText)
{
    // The text is searched, not parsed, so a match inside an XML comment counts as well. A value
    // without a closing quote ends the search.
    const std::string_view attribute = "classId=\"";
    for (size_t at = documentText.find(attribute); at != std::string_view::npos;
         at = documentText.find(attribute, at + 1)) {
        const size_t begin = at + attribute.size();
        const size_t end = documentText.find('"', begin);
        if (end == std::string_view::npos)
            break;
        if (IsMidiReader(documentText.substr(begin, end - begin)))
            return true;
    }
    return false;
}

void MidiOscInputs::Start(std::string_view documentText, const FXBase::Settings& settings,
                          const LaunchSettings& launch)
{
    // Dropping the earlier handlers first lets Start be called again for another document.
    Stop();
    if (ReadsMidi(documentText)) {
        m_midi = std::make_unique<Core::MIDIHandler>();
        m_midi->Init();
    }
    if (settings.m_oscEnabled) {
        m_osc = std::make_unique<Core::OscHandler>();
        // The listening port comes from the launch settings, the sender's address and port from
        // the project. Either may fail without stopping the other, and the handler is kept in both
        // cases.
        if (!m_osc->StartListener(launch.m_oscPort))
            TESS_LOG(Core::LogLevel::Warning, kSource, "StartListener") << "OSC input is off";
        if (!m_osc->StartSender(settings.m_oscAddress.c_str(), settings.m_oscPort))
            TESS_LOG(Core::LogLevel::Warning, kSource, "StartSender") << "OSC output is off";
    }
}

void MidiOscInputs::BeforeUpdate()
{
    if (m_midi)
        m_midi->Update();
    if (m_osc)
        m_osc->SwapBuffers();
}

void MidiOscInputs::Stop()
{
    // Resetting an empty pointer does nothing, so Stop may be called repeatedly or before Start.
    m_osc.reset();
    m_midi.reset();
}

} // namespace Tessarine::FXApplication
