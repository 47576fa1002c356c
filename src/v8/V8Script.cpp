/*
 * Runs one compiled script: its top-level code at construction, then its entry functions when
 * Update, OnKeyPress, OnReset or Init is called. These four share one path, which refreshes the
 * UpdateContext and Document globals, calls the function with the global as this, and logs a
 * failure. The rooted script and functions sit in one block that is absent when the engine or
 * context was unusable, so running and calling test for it first. An entry call stopped by the
 * time limit empties the functions, and later calls then succeed without running anything.
 */
#include "v8/V8Script.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "v8/V8Context.h"
#include "v8/V8Engine.h"
#include "v8/V8Globals.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/ValueArray.h>
#include <jsapi.h>

#include <optional>
#include <string>

namespace Tessarine::V8 {

namespace {
// The entry functions, in the order they are looked up.
const char* const kEntryNames[] = {"Init", "OnReset", "Update", "OnKeyPress"};
// These are indices into kEntryNames, and the lookup follows this order, not that of the names.
// The names must stay in step with the Entry enum, because the same index picks the slot in
// m_functions.
const int kLookupOrder[] = {2, 0, 1, 3}; // "Update", "Init", "OnReset", "OnKeyPress"

// Distinct errors said for one script; past it further ones are counted
// only, so that a script whose errors differ every frame cannot fill the log.
constexpr size_t kMostDistinctErrors = 64;
} // namespace

// Takes the exception off the context first, so nothing stays pending whether or not a line is
// logged.
void V8Script::LogPendingException(JSContext* cx, FXBase::Node* node)
{
    std::optional<ScriptException> taken = TakeException(cx);
    if (!taken) return;
    const std::string nodeName = node ? node->GetName() : std::string();
    // Node name, line and text together tell errors apart: the same throw on nodes A and B gives
    // two keys, each with its own count, while nodes of the same name share one.
    const std::string key = nodeName + '\n' + std::to_string(taken->line) + '\n' + taken->text;
    auto found = m_errorsSeen.find(key);
    if (found == m_errorsSeen.end()) {
        if (m_errorsSeen.size() >= kMostDistinctErrors) return;
        m_errorsSeen.emplace(key, 1);
        V8BaseScript::LogScriptError(taken->text, m_context->GetScriptName(), taken->line, nodeName);
        if (m_errorsSeen.size() == kMostDistinctErrors)
            V8BaseScript::LogScriptError("further distinct errors of this script are not said",
                                         m_context->GetScriptName(), 0, nodeName);
        return;
    }
    // A repeat is said at 10, 100, 1000 ... times.
    const uint64_t times = ++found->second;
    // Finds the first power of ten not below the count: 57 stops at 100 and is not said, 100 stops
    // at 100 and is. Counts 2 to 9 stop at 10 and stay silent.
    uint64_t power = 10;
    while (power < times) power *= 10;
    if (power == times)
        V8BaseScript::LogScriptError(taken->text, m_context->GetScriptName(), taken->line, nodeName, times);
}

// Persistent roots keep the script and functions alive, and their pointers current, across garbage
// collections between calls. They must be gone before the JSContext is destroyed. An empty
// function slot means the script has no such entry.
struct V8Script::Handles {
    Handles(JSContext* cx, JSScript* script)
        : m_script(cx, script), m_functions{JS::PersistentRootedObject(cx), JS::PersistentRootedObject(cx),
                                            JS::PersistentRootedObject(cx), JS::PersistentRootedObject(cx)}
    {
    }
    JS::PersistentRootedScript m_script;
    JS::PersistentRootedObject m_functions[4];
};

V8Script::V8Script(JS::HandleScript script, V8Context* context) : m_context(context)
{
    JSContext* cx = V8Engine::Get();
    // Acquired before the early return, so that the release in the destructor is matched even for
    // a script that never got its handles.
    m_httpClient = AcquireSharedHttpClient();
    if (!cx || !context || !context->IsValid()) return;
    m_handles = std::make_unique<Handles>(cx, script);
    JS::RootedObject global(cx, context->GetGlobal());
    JSAutoRealm realm(cx, global);
    // The entry functions are looked for even when the top-level code threw:
    // what it defined before the throw is found.
    Run();
    for (int index : kLookupOrder) {
        JS::RootedValue value(cx);
        // A global can be a getter that throws. That entry then stays empty and the remaining
        // names are still looked up.
        if (!JS_GetProperty(cx, global, kEntryNames[index], &value)) {
            JS_ClearPendingException(cx);
            continue;
        }
        if (value.isObject() && JS_ObjectIsFunction(&value.toObject()))
            m_handles->m_functions[index] = &value.toObject();
    }
}

V8Script::~V8Script()
{
    m_handles.reset();
    ReleaseSharedHttpClient(m_httpClient);
    m_httpClient = nullptr;
}

bool V8Script::Run()
{
    JSContext* cx = V8Engine::Get();
    if (!cx || !m_handles) return false;
    JS::RootedObject global(cx, m_context->GetGlobal());
    JSAutoRealm realm(cx, global);
    JS::RootedScript script(cx, m_handles->m_script);
    JS::RootedValue result(cx);
    // Lives across the execution, so that Stopped can ask it afterwards why the script ended.
    ScriptRun run;
    if (!JS_ExecuteScript(cx, script, &result)) {
        // The stop reasons are asked first, so that a stopped run is not also reported as an
        // exception.
        if (!Stopped(run)) LogPendingException(cx, nullptr);
        return false;
    }
    // A closing value that cannot be converted to text is dropped without a message, and the run
    // still counts as successful.
    if (!result.isUndefined())
        if (std::optional<std::string> text = ToUtf8(cx, result)) LogScriptMessage(text->c_str());
    return true;
}

bool V8Script::Update(FXBase::Node* node, FXBase::UpdateContext* record)
{
    return CallEntry(Entry::Update, node, record, nullptr);
}

bool V8Script::OnKeyPress(FXBase::Node* node, int32_t keyCode)
{
    return CallEntry(Entry::OnKeyPress, node, nullptr, &keyCode);
}

// No record is passed, so the time accessors read 0 during this call and setting them changes
// nothing.
bool V8Script::OnReset(FXBase::Node* node)
{
    return CallEntry(Entry::OnReset, node, nullptr, nullptr);
}

bool V8Script::Init(FXBase::Node* node, FXBase::UpdateContext* record)
{
    return CallEntry(Entry::Init, node, record, nullptr);
}

// False when the script defined no such function, and also after an entry call ran into the time
// limit.
bool V8Script::HasUpdate() const
{
    return m_handles && m_handles->m_functions[int(Entry::Update)].get();
}

bool V8Script::HasOnKeyPress() const
{
    return m_handles && m_handles->m_functions[int(Entry::OnKeyPress)].get();
}

void V8Script::PrepareCallObjects(FXBase::Node* node, FXBase::UpdateContext* record)
{
    JSContext* cx = V8Engine::Get();
    if (!cx || !m_context || !m_context->IsValid()) return;
    JS::RootedObject global(cx, m_context->GetGlobal());
    JSAutoRealm realm(cx, global);
    JS::RootedObject update(cx, NewUpdateContextObject(cx, record, node ? node->GetLayer() : nullptr, node));
    // Defining, unlike assigning, replaces whatever the script stored under this name without
    // running a setter. If it fails, the old value stays and the entry call still goes ahead.
    if (update && !JS_DefineProperty(cx, global, "UpdateContext", update, JSPROP_ENUMERATE))
        JS_ClearPendingException(cx);
    JS::RootedObject document(cx, NewDocumentObject(cx, FXBase::Document::GetCurrentDocument()));
    if (document && !JS_DefineProperty(cx, global, "Document", document, JSPROP_ENUMERATE))
        JS_ClearPendingException(cx);
}

bool V8Script::CallEntry(Entry entry, FXBase::Node* node, FXBase::UpdateContext* record, const int32_t* keyCode)
{
    JSContext* cx = V8Engine::Get();
    // Nothing to call counts as success; false is kept for a call that threw or was stopped.
    if (!cx || !m_handles) return true;
    JS::RootedObject function(cx, m_handles->m_functions[int(entry)]);
    if (!function) return true;
    JS::RootedObject global(cx, m_context->GetGlobal());
    JSAutoRealm realm(cx, global);
    PrepareCallObjects(node, record);
    JS::RootedValueArray<1> argument(cx);
    unsigned count = 0;
    if (keyCode) {
        // The low byte read as UTF-8: a byte above 127 alone is no letter and
        // reads as U+FFFD.
        const uint8_t byte = uint8_t(*keyCode & 0xFF);
        // Key code 65 gives "A", and so does 321 (0x141), whose low byte is 0x41. Code 200 gives
        // the replacement character.
        const std::string text = byte == 0 ? std::string() : byte < 0x80 ? std::string(1, char(byte)) : "\xEF\xBF\xBD";
        JSString* key = NewUtf8String(cx, text);
        if (!key) return true;
        argument[0].setString(key);
        count = 1;
    }
    JS::RootedValue receiver(cx, JS::ObjectValue(*global));
    JS::RootedValue callee(cx, JS::ObjectValue(*function));
    JS::RootedValue result(cx);
    ScriptRun run;
    // The subarray passes only what was filled in: one string for a key press, no arguments at all
    // for the other entries.
    if (!JS::Call(cx, receiver, callee, JS::HandleValueArray::subarray(argument, 0, count), &result)) {
        if (!Stopped(run)) LogPendingException(cx, node);
        return false;
    }
    return true;
}

bool V8Script::Stopped(ScriptRun& run)
{
    const char* name = m_context->GetScriptName().c_str();
    if (run.StoppedByTimeLimit(name)) {
        // A script that ran over its time once would every frame: its
        // entries are not called again.
        for (auto& function : m_handles->m_functions) function = nullptr;
        return true;
    }
    // Unlike the time limit, a quit request leaves the functions in place.
    return run.StoppedByQuit(name);
}

} // namespace Tessarine::V8
