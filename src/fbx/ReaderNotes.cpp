#include "fbx/ReaderNotes.h"

#include "core/system/LogMessage.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <cstring>
#include <string>

namespace Tessarine::TessarineFBX
{

namespace
{
constexpr const char* kLogSource = "FBX\\FBXFile";
constexpr const char* kWarningPrefix = "Warning: ";
} // namespace

ReaderNotes::ReaderNotes(fbx::FbxManager* manager) : m_manager(manager)
{
    // No log file: the notes go to the engine's log only.
    if (m_manager) fbx::FbxUserNotification::Create(m_manager, "", "");
}

ReaderNotes::~ReaderNotes() { Log(); }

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
        TESS_LOG(Core::LogLevel::Warning, kLogSource, "") << text;
    }
}

} // namespace Tessarine::TessarineFBX
