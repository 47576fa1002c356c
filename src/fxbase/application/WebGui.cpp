/*
 * Serves the embedded page files and answers control queries with JSON, while leaving all document
 * access to ApplyQueuedValues. A query takes one of three paths in HandleQuery: it queues a
 * transport action, queues a property value, or raises a request counter and sleeps until a
 * description exists. The frame side swaps the values out, applies them, and builds one
 * description that releases every sleeper. The queues, both counters, the description text and the
 * closing flag are shared under m_lock; document calls are made with the lock released.
 */
#include "fxbase/application/WebGui.h"

#include "core/system/HttpRequest.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/EmbeddedWebGuiFiles.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace Tessarine::FXBase {

namespace {

constexpr const char* kWebGuiSource = "Application\\WebGui";

// The page's files by request path (compared exactly, without the query).
struct PageFile {
    const char* m_path;
    const char* m_name; // embedded file
    const char* m_contentType;
};

constexpr PageFile kPageFiles[] = {
        {"/", "index.html", "text/html"},
        {"/index.html", "index.html", "text/html"},
        {"/gui.css", "gui.css", "text/css"},
        {"/gui.js", "gui.js", "application/x-javascript"},
        {"/oo.js", "oo.js", "application/x-javascript"},
        {"/misc.js", "misc.js", "application/x-javascript"},
};

// The text as a JSON string, quotes included.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // escaped as control characters; this way UTF-8 text passes through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", unsigned(c));
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(float value)
{
    char text[32];
    // Nine significant digits bring any finite float back exactly; 0.1f is written as 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

std::string JsonMember(const char* name, const std::string& jsonValue)
{
    // Only the name is quoted and escaped here. The value goes in as it is, so it must already be
    // JSON.
    return JsonString(name) + ":" + jsonValue;
}

std::string JsonStringArray(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + JsonString(texts[i]);
    return out + "]";
}

// The control of one exposed entry; "" for an entry without properties.
std::string DescribeControl(const Document& document, int32_t index)
{
    const Document::BaseExposedProperty* base = document.GetExposedProperty(index);
    if (!base) return std::string();
    // Kind 1 entries take their choices directly from the option list. They must be told apart
    // before the cast below, which is made for the other kinds only.
    const bool layerSelection = base->GetKind() == 1;
    if (!layerSelection && static_cast<const Document::ExposedProperty*>(base)->m_targets.GetCount() == 0)
        return std::string();
    char value[1024] = {};
    document.GetExposedPropertyValueText(index, value);
    std::vector<std::string> choices;
    // Enum is the starting type, so layer selections, dropdown numbers and resources only have to
    // fill choices.
    std::string type = "Enum";
    std::string range;
    if (layerSelection) {
        document.GetExposedPropertyOptionList(index, choices);
    } else {
        switch (document.GetExposedPropertyKind(index)) {
        case Property::KIND_NUMBER: {
            char typeName[64] = {};
            document.GetExposedPropertyTypeName(index, typeName);
            const int32_t widget = document.GetExposedPropertyWidgetKind(index);
            if (widget == PropertyRequest::WIDGET_COLOUR) {
                type = "Color";
            } else if (widget == PropertyRequest::WIDGET_DROPDOWN) {
                document.GetExposedPropertyOptionList(index, choices);
            } else if (std::strncmp(typeName, "int", 3) == 0) {
                // The test compares three characters, so a longer type name such as int2 also
                // counts as Int.
                type = "Int";
            } else {
                type = "Float";
                float minimum = 0.0f, maximum = 1.0f;
                // When there is no range, both limits are set again, so the page gets 0 to 1
                // whatever the call left in them.
                if (!document.GetExposedPropertyRange(index, &minimum, &maximum)) {
                    minimum = 0.0f;
                    maximum = 1.0f;
                }
                // The leading comma lets range be appended straight after the value member; it
                // stays empty for the types without limits.
                range = "," + JsonMember("min", JsonNumber(minimum)) + "," + JsonMember("max", JsonNumber(maximum));
            }
            break;
        }
        case Property::KIND_RESOURCE:
            document.GetExposedPropertyOptionList(index, choices);
            break;
        default:
            type = "String";
            break;
        }
    }
    // The value is sent as a JSON string even for numbers, while min and max are bare JSON
    // numbers.
    std::string control = "{" + JsonMember("uniqueId", JsonString(base->m_key)) + "," +
                          JsonMember("name", JsonString(base->m_name)) + "," +
                          JsonMember("groupName", JsonString(base->m_group)) + "," +
                          JsonMember("type", JsonString(type)) + "," + JsonMember("value", JsonString(value));
    if (type == "Enum" && !choices.empty()) control += "," + JsonMember("enums", JsonStringArray(choices));
    return control + range + "}";
}

} // namespace

WebGui::WebGui() = default;

WebGui::~WebGui()
{
    {
        // The flag is set under the lock so that a request between testing its condition and
        // falling asleep cannot miss the notification.
        std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
    }
    m_descriptionReady.notify_all();
    // The waiting requests are woken first, so none has to sleep out its time limit while the
    // server stops.
    Stop();
}

bool WebGui::GetFile(const char* path, const char*& data, int32_t& size, std::string& contentType)
{
    if (!path) return false;
    const char* query = std::strchr(path, '?');
    // The part from the question mark on is dropped: "/gui.js?v=2" is looked up as "/gui.js".
    const std::string file(path, query ? size_t(query - path) : std::strlen(path));
    for (const PageFile& page : kPageFiles) {
        if (file != page.m_path) continue;
        const EmbeddedWebGuiFile* embedded = FindEmbeddedWebGuiFile(page.m_name);
        if (!embedded) return false;
        // The caller gets a pointer to the embedded bytes, not a copy. The three outputs are
        // written only on success.
        data = embedded->m_data;
        size = int32_t(embedded->m_size);
        contentType = page.m_contentType;
        return true;
    }
    return false;
}

std::string WebGui::HandleQuery(const std::string& path)
{
    const std::string transport = Core::GetParameter(path, "transportAction");
    const std::string uid = Core::GetParameter(path, "uid");
    // A transport action takes precedence: when a query carries both, its uid is ignored. An
    // action other than the three known words is still answered OK but queues nothing.
    if (!transport.empty()) {
        const int32_t action = transport == "play" ? kPlay : transport == "pause" ? kPause : transport == "rewind" ? kRewind
                                                                                                                   : kNoAction;
        if (action != kNoAction) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_transportActions.push_back(action);
        }
        return "{\"Status\":\"OK\"}";
    }
    if (!uid.empty()) {
        const std::string value = Core::GetParameter(path, "value");
        if (!value.empty()) {
            std::lock_guard<std::mutex> lock(m_lock);
            // Several values for one uid all stay queued in order of arrival, so the latest is
            // applied last.
            m_queuedValues.push_back({uid, value});
        }
        return "{\"Status\":\"OK\"}";
    }
    return WaitForDescription();
}

std::string WebGui::WaitForDescription()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The ticket is the count that must be reached before this request may go on. With 4 wanted
    // and 4 made it takes 5 and sleeps until m_descriptionsMade is at least 5.
    const uint64_t ticket = ++m_descriptionsWanted;
    // The lock is released during the sleep, and the condition is tested again on each wake-up, so
    // a spurious one does no harm.
    const bool made = m_descriptionReady.wait_for(lock, std::chrono::milliseconds(m_descriptionWaitMs),
                                                  [&] { return m_closing || m_descriptionsMade >= ticket; });
    if (!made) {
        TESS_LOG(Core::LogLevel::Warning, kWebGuiSource, "false")
                << "no frame built the control description within " << m_descriptionWaitMs << " ms";
        // The ticket stays counted after a timeout, so the next ApplyQueuedValues still builds a
        // description.
        return std::string();
    }
    // The lock is held again here, so the text is copied before another build can swap it.
    return m_closing ? std::string() : m_description;
}

void WebGui::ApplyQueuedValues()
{
    std::vector<QueuedValue> values;
    bool describe;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The swap empties the queue at once, so the slower document calls below run without
        // blocking requests. Reading the counters under the same lock means that a value queued
        // before a counted description request is applied before that description is built.
        values.swap(m_queuedValues);
        describe = m_descriptionsWanted > m_descriptionsMade;
    }
    for (int32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        if (!document) continue;
        for (const QueuedValue& queued : values) {
            // The index is looked up in each document separately; a document without this id is
            // skipped.
            const int32_t index = document->FindExposedPropertyIndex(queued.m_uniqueId.c_str());
            if (index >= 0) document->SetExposedPropertyText(index, queued.m_value.c_str(), 1, nullptr);
        }
    }
    if (!describe) return;
    // Built outside the lock: requests keep queueing meanwhile.
    std::string description = DescribeControls(Document::GetCurrentDocument());
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_description.swap(description);
        // One build serves everyone counted so far: with 7 wanted and 4 made, three requests are
        // released together. A request that arrived during the build is released by it too.
        m_descriptionsMade = m_descriptionsWanted;
    }
    m_descriptionReady.notify_all();
}

int32_t WebGui::TakeTransportAction()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Play followed by rewind before this call gives rewind, and the play is dropped.
    const int32_t action = m_transportActions.empty() ? int32_t(kNoAction) : m_transportActions.back();
    m_transportActions.clear();
    return action;
}

bool WebGui::HasQueuedValues() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The answer holds only for the moment of the call, as a request may queue a value right after
    // the lock is released.
    return !m_queuedValues.empty();
}

bool WebGui::HasTransportActions() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_transportActions.empty();
}

std::string WebGui::DescribeControls(const Document* document)
{
    if (!document || document->GetNumScenes() == 0) return std::string();
    std::string json = "{";
    const std::string project = Core::GetFileName(document->GetFileName());
    // The trailing comma is valid because protocolVersion always follows.
    if (!project.empty()) json += JsonMember("projectFilename", JsonString(project)) + ",";
    json += JsonMember("protocolVersion", JsonString("100")) + "," + JsonMember("transportEnabled", JsonString("true")) +
            ",\"controls\":[";
    bool first = true;
    // Layer selections first, then the property entries, each in the document's order.
    for (const int32_t kind : {1, 0}) {
        for (int32_t i = 0; i < document->GetNumExposedProperties(); ++i) {
            if (document->GetExposedProperty(i)->GetKind() != kind) continue;
            const std::string control = DescribeControl(*document, i);
            if (control.empty()) continue;
            // The comma depends on what has been written, not on the index, so skipped entries
            // leave no stray comma, also across the two passes.
            json += (first ? "" : ",") + control;
            first = false;
        }
    }
    return json + "]}";
}

} // namespace Tessarine::FXBase
