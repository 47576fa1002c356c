#include "fbx/ReaderNotes.h"

#include "core/system/LogMessage.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <cstring>
#include <string>

namespace Tessarine::TessarineFBX
{

namespace
{
constexpr const char* kReaderNotesLogSource = "FBX\\FBXFile";
constexpr const char* kWarningPrefix = "Warning: ";
constexpr const char* kErrorPrefix = "ERROR: ";
// The note the COLLADA reader posts whenever it refuses a document.
constexpr const char* kColladaRefused = "Unable to parse xml/dae file";
} // namespace

ReaderNotes::ReaderNotes(fbx::FbxManager* manager, const std::string& fileName)
    : m_manager(manager), m_fileName(fileName)
{
    if (!m_manager) return;
    // No log file: the notes go to the engine's log only.
    fbx::FbxUserNotification::Create(m_manager, "", "");
    m_listener.SetCallback(
        [](fbx::FbxMessage* message, void* notes) {
            fbx::FbxText text;
            if (!message || !message->GetTextField(fbx::kFbxLogMsgRawMessageField, text) || text.IsEmpty()) return;
            const int level = message->IsOfClass("Info")                                   ? Core::LogLevel::Info
                              : message->IsOfClass("Warning")                              ? Core::LogLevel::Warning
                              : message->IsOfClass("Error") || message->IsOfClass("Fatal") ? Core::LogLevel::Error
                                                                                           : -1;
            if (level < 0) return;
            // A message that names the file already (the library knows the
            // stream's name) gets no head of its own.
            const std::string& file = static_cast<const ReaderNotes*>(notes)->m_fileName;
            const bool named = !file.empty() && std::strstr(text.GetChars(), file.c_str());
            TESS_LOG(level, kReaderNotesLogSource, "") << (named ? std::string() : FileTag(file)) << text.GetChars();
        },
        this);
    m_emitter = m_manager->GetMessageEmitter();
    if (m_emitter) m_emitter->AddListener(&m_listener);
}

ReaderNotes::~ReaderNotes()
{
    if (m_emitter) m_emitter->RemoveListener(&m_listener);
    Log();
}

void ReaderNotes::Log()
{
    const fbx::FbxUserNotification* report = m_manager ? m_manager->GetNotificationTarget() : nullptr;
    if (!report) return;
    // A text posted again gets a record without a detail of its own: each
    // text is logged once.
    const auto& records = report->GetDetailRecords();
    for (; m_logged < records.GetCount(); ++m_logged) {
        const fbx::FbxNotificationRecord* record = records[m_logged];
        const fbx::FbxText* detail = record && record->entry ? record->entry->GetDetail(record->detailIndex) : nullptr;
        if (!detail) continue;
        // The log's level says it is a warning; the line ends are the log's.
        std::string text = detail->GetChars();
        if (text.rfind(kWarningPrefix, 0) == 0) text.erase(0, std::strlen(kWarningPrefix));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!m_refusal.empty() && text.rfind(kErrorPrefix, 0) == 0) {
            const std::string said = text.substr(std::strlen(kErrorPrefix));
            if (said == kColladaRefused || m_refusal.rfind(said, 0) == 0) continue;
        }
        TESS_LOG(Core::LogLevel::Warning, kReaderNotesLogSource, "") << FileTag(m_fileName) << text;
    }
}

} // namespace Tessarine::TessarineFBX
