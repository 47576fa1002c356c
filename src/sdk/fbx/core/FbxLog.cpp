/*
 * Builds messages as maps of named, base64-encoded fields, turns log messages into readable text
 * and hands messages to listeners. A log message gets its class path, raw text and optional id at
 * creation; Format later reads them back and fills the braces from the other fields, so creation
 * does no formatting. The field adders end in AddBinaryField and the value readers in DecodeField,
 * which keeps the encoding in one pair of places. Level tags live in one map shared by the
 * process, separate from the messages. Emit passes a message to the listeners and then ends it,
 * whereas Dispatch leaves it to the caller.
 */
#include "sdk/fbx/core/FbxLog.h"

#include "sdk/fbx/core/FbxBase64.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxTypeNames.h"
#include "sdk/fbx/core/FbxXliff.h"

#include <cinttypes>
#include <cstdio>
#include <new>

namespace Tessarine::fbx {

namespace {

// Level tags by class path; made on the first registration, kept for the life of the process.
using LogLevelMap = FbxTreeMap<FbxText, FbxText, FbxMessageFieldLess>;

// The map is built on the first call, so registration may run during static initialisation of
// other code without depending on its order.
LogLevelMap& LogLevels()
{
    static LogLevelMap levels;
    return levels;
}

struct LogLevelRow {
    const char* classPath;
    const char* tag;
};

// Lookup is by the exact path, with no fallback to a parent class. A kind without a row, such as
// "FbxLogMsg:PluginError", shows "LOG" unless its path is registered separately.
const LogLevelRow kLogLevelRows[] = {
        {"FbxLogMsg", "LOG"},
        {"FbxLogMsg:Debug", "DEBUG"},
        {"FbxLogMsg:Info", "INFO"},
        {"FbxLogMsg:Warning", "WARNING"},
        {"FbxLogMsg:Fatal", "FATAL"},
        {"FbxLogMsg:Error", "ERROR"},
        {"FbxLogMsg:Progress", "PROGRESS"},
        {"FbxLogMsg:BeginOp", "BEGIN-OP"},
        {"FbxLogMsg:EndOp", "END-OP"},
        {"FbxLogMsg:Journal", "JOURNAL"},
};

// Appends a text to the buffer while room is left; false once something did not fit.
struct FormatSink {
    char* buffer;
    int capacity; // characters, the NUL excluded
    int length = 0;
    bool cut = false;

    // Copies as much as fits and keeps length at or below capacity. A piece that is cut fills the
    // buffer exactly, so nothing put later can slip in behind the gap. With capacity 5 and length
    // 3, putting "abcd" stores "ab" and sets cut.
    void Put(const char* chars, int count)
    {
        const int room = capacity - length;
        const int taken = count < room ? count : room;
        if (taken > 0) std::memcpy(buffer + length, chars, static_cast<size_t>(taken));
        length += taken;
        if (taken < count) cut = true;
    }
    void Put(char c) { Put(&c, 1); }
};

} // namespace

// ---- FbxMessage ----

FbxMessage* FbxMessage::Create(const char* classPath)
{
    // The object is constructed in place in heap memory, so it must end through Destroy, not
    // through delete.
    void* block = MemAllocate(sizeof(FbxMessage));
    FbxMessage* message = block ? ::new (block) FbxMessage() : nullptr;
    if (message && classPath) message->AddTextField(kFbxMessageClassField, classPath);
    return message;
}

void FbxMessage::Destroy()
{
    // The cast gives the start of the whole object, whatever class it was made as, which is the
    // address MemRelease needs. It must come before the destructor call, since the object's type
    // can't be asked for afterwards.
    void* block = dynamic_cast<void*>(this);
    this->~FbxMessage();
    MemRelease(block);
}

FbxMessage::~FbxMessage() = default;

const char* FbxMessage::GetClassName() const { return "FbxMessage"; }

// Compares the whole path first, then walks it part by part. For "FbxLogMsg:Warning" the names
// "FbxLogMsg", "Warning" and the full path match, but "Fbx" does not, because the part lengths
// must be equal. A name that itself holds a colon can match only as the full path.
bool FbxMessage::IsOfClass(const char* name) const
{
    if (!name) return false;
    FbxText path;
    if (!GetTextField(kFbxMessageClassField, path)) return false;
    const char* chars = path.GetChars();
    if (std::strcmp(chars, name) == 0) return true;
    const size_t nameLength = std::strlen(name);
    for (const char* part = chars;;) {
        const char* end = std::strchr(part, ':');
        const size_t partLength = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (partLength == nameLength && std::memcmp(part, name, nameLength) == 0) return true;
        if (!end) return false;
        part = end + 1;
    }
}

bool FbxMessage::AddBinaryField(const char* name, const void* bytes, int64_t size)
{
    if (!name || !*name || size < 0 || (!bytes && size > 0)) return false;
    const FbxText key(name);
    // An existing field is refused before any encoding is done; a field is never overwritten, so
    // the first value stays.
    if (mFields.Find(key)) return false;
    FbxText value;
    if (!FbxBase64::Encode(value, bytes, size)) return false;
    return mFields.Insert(key, value).second;
}

bool FbxMessage::AddTextField(const char* name, const char* text)
{
    if (!text) return false;
    // The closing NUL is counted in, so the text "40" is kept as three bytes and an empty text as
    // one. GetTextField relies on that NUL to find the end, and GetBinaryField on a text field
    // reports it in the size.
    return AddBinaryField(name, text, static_cast<int64_t>(std::strlen(text)) + 1);
}

bool FbxMessage::AddIntField(const char* name, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and a NUL.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%" PRId32, value);
    return AddTextField(name, digits);
}

bool FbxMessage::AddInt64Field(const char* name, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a NUL.
    char digits[24];
    std::snprintf(digits, sizeof(digits), "%" PRId64, value);
    return AddTextField(name, digits);
}

bool FbxMessage::HasField(const char* name) const { return name && mFields.Find(FbxText(name)); }

// Sizes the buffer by the upper bound for the encoded length, then decodes into it and learns the
// true size, negative for invalid input. On failure bytes and size may already have changed, so
// the public readers pass locals and touch their own outputs only after success.
bool FbxMessage::DecodeField(const char* name, FbxText& bytes, int64_t& size) const
{
    if (!name) return false;
    const FbxMessageFieldMap::Node* node = mFields.Find(FbxText(name));
    if (!node) return false;
    const FbxText& encoded = node->value;
    const int64_t capacity = FbxBase64::DecodedCapacity(encoded.GetLength());
    bytes.Clear();
    if (capacity > 0 && !bytes.AllocateLength(static_cast<int>(capacity))) return false;
    size = FbxBase64::Decode(bytes.GetBuffer(), capacity, encoded.GetChars(), encoded.GetLength());
    if (size < 0) return false;
    if (capacity > 0) bytes.GetBuffer()[size] = '\0';
    return true;
}

bool FbxMessage::GetTextField(const char* name, FbxText& out) const
{
    FbxText bytes;
    int64_t size = 0;
    if (!DecodeField(name, bytes, size)) return false;
    // The decoded bytes end with a NUL: the text is what comes before the first one.
    out = bytes.GetChars();
    return true;
}

bool FbxMessage::GetIntField(const char* name, int32_t& out) const
{
    FbxText text;
    return GetTextField(name, text) && ParseTextAsInt(out, text);
}

bool FbxMessage::GetInt64Field(const char* name, int64_t& out) const
{
    FbxText text;
    return GetTextField(name, text) && ParseTextAsLongLong(out, text);
}

bool FbxMessage::GetDoubleField(const char* name, double& out) const
{
    FbxText text;
    return GetTextField(name, text) && ParseTextAsDouble(out, text);
}

bool FbxMessage::GetBoolField(const char* name, bool& out) const
{
    FbxText text;
    return GetTextField(name, text) && ParseTextAsBool(out, text);
}

bool FbxMessage::GetBinaryField(const char* name, void*& outBytes, int64_t& outSize) const
{
    FbxText bytes;
    int64_t size = 0;
    if (!DecodeField(name, bytes, size)) return false;
    // An empty field still gets one byte, so success hands the caller a real block to release,
    // with size 0.
    void* copy = MemAllocate(size > 0 ? static_cast<size_t>(size) : 1);
    if (!copy) return false;
    if (size > 0) std::memcpy(copy, bytes.GetChars(), static_cast<size_t>(size));
    outBytes = copy;
    outSize = size;
    return true;
}

// ---- FbxLogMsg ----

FbxLogMsg* FbxLogMsg::Create(const char* classPath, const char* text, const char* id)
{
    // Allocates for itself rather than through FbxMessage::Create, because the block must have the
    // size and type of the derived class.
    void* block = MemAllocate(sizeof(FbxLogMsg));
    FbxLogMsg* message = block ? ::new (block) FbxLogMsg() : nullptr;
    if (!message) return nullptr;
    if (classPath) message->AddTextField(kFbxMessageClassField, classPath);
    if (text) message->AddTextField(kFbxLogMsgRawMessageField, text);
    if (id) message->AddTextField(kFbxLogMsgIdField, id);
    return message;
}

FbxLogMsg* FbxLogMsg::CreateDebug(const char* text, const char* id) { return Create("FbxLogMsg:Debug", text, id); }
FbxLogMsg* FbxLogMsg::CreateInfo(const char* text, const char* id) { return Create("FbxLogMsg:Info", text, id); }
FbxLogMsg* FbxLogMsg::CreateWarning(const char* text, const char* id) { return Create("FbxLogMsg:Warning", text, id); }
FbxLogMsg* FbxLogMsg::CreateFatal(const char* text, const char* id) { return Create("FbxLogMsg:Fatal", text, id); }
FbxLogMsg* FbxLogMsg::CreateError(const char* text, const char* id) { return Create("FbxLogMsg:Error", text, id); }

FbxLogMsg* FbxLogMsg::CreateErrorFromState(const FbxErrorState& state, const char* id)
{
    return Create("FbxLogMsg:Error", state.GetMessage(), id);
}

// The number is stored as decimal text, so the message text can name it: "{progress} done" with
// progress 40 formats as "40 done".
FbxLogMsg* FbxLogMsg::CreateProgress(const char* text, int64_t progress, const char* id)
{
    FbxLogMsg* message = Create("FbxLogMsg:Progress", text, id);
    if (message) message->AddInt64Field(kFbxLogMsgProgressField, progress);
    return message;
}

FbxLogMsg* FbxLogMsg::CreateBeginOp(const char* text, int64_t granularity, int64_t initialCompleteness, const char* id)
{
    FbxLogMsg* message = Create("FbxLogMsg:BeginOp", text, id);
    if (message) {
        message->AddInt64Field(kFbxLogMsgGranularityField, granularity);
        message->AddInt64Field(kFbxLogMsgInitialCompletenessField, initialCompleteness);
    }
    return message;
}

FbxLogMsg* FbxLogMsg::CreateEndOp(const char* text, const char* id) { return Create("FbxLogMsg:EndOp", text, id); }
FbxLogMsg* FbxLogMsg::CreateJournal(const char* text, const char* id) { return Create("FbxLogMsg:Journal", text, id); }
FbxLogMsg* FbxLogMsg::CreateInvalidImages(const char* text, const char* id)
{
    return Create("FbxLogMsg:InvalidImages", text, id);
}
FbxLogMsg* FbxLogMsg::CreateRendererCrash(const char* text, const char* id)
{
    return Create("FbxLogMsg:FbxOOPRendererCrash", text, id);
}
FbxLogMsg* FbxLogMsg::CreateInsufficientDisk(const char* text, const char* id)
{
    return Create("FbxLogMsg:InsufficientDisk", text, id);
}
FbxLogMsg* FbxLogMsg::CreateInsufficientMemory(const char* text, const char* id)
{
    return Create("FbxLogMsg:InsufficientMemory", text, id);
}

FbxLogMsg* FbxLogMsg::CreatePluginError(const char* text, int32_t code, const char* id)
{
    FbxLogMsg* message = Create("FbxLogMsg:PluginError", text, id);
    if (message) message->AddIntField(kFbxLogMsgMessageCodeField, code);
    return message;
}

const char* FbxLogMsg::GetClassName() const { return "FbxLogMsg"; }

// Picks the pattern, then copies it in one pass from left to right. Inserted field values are not
// scanned again, so braces inside a value appear as they are.
bool FbxLogMsg::Format(char* buffer, int size, const FbxXliffLanguage* table) const
{
    FbxText raw;
    if (!buffer || size <= 0 || !GetTextField(kFbxLogMsgRawMessageField, raw) || raw.IsEmpty()) return false;

    const char* pattern = raw.GetChars();
    if (table) {
        FbxText id;
        // The id takes precedence over the raw text as a key; if neither is in the table, the raw
        // text itself is the pattern.
        if (GetTextField(kFbxLogMsgIdField, id) && table->HasText(id.GetChars())) {
            pattern = table->GetText(id.GetChars());
        } else if (table->HasText(pattern)) {
            pattern = table->GetText(pattern);
        }
    }

    // One character is held back for the closing NUL, so a size of 1 yields an empty text.
    FormatSink sink{buffer, size - 1};
    for (const char* c = pattern; *c;) {
        // Must be tested before the plain brace below, and skips both characters. Thus "\{name}"
        // comes out as "{name}" even when the message has a field of that name.
        if (c[0] == '\\' && c[1] == '{') {
            sink.Put('{');
            c += 2;
            continue;
        }
        if (*c == '{') {
            // The name runs to the first closing brace. With a field a holding "3" and no field b,
            // "{a} of {b}" becomes "3 of {b}".
            const char* close = std::strchr(c + 1, '}');
            if (close) {
                const FbxText name(c + 1, static_cast<int>(close - c - 1));
                FbxText value;
                if (GetTextField(name.GetChars(), value)) {
                    const char* shown = table ? table->GetText(value.GetChars()) : value.GetChars();
                    sink.Put(shown, static_cast<int>(std::strlen(shown)));
                } else {
                    sink.Put(c, static_cast<int>(close - c + 1));
                }
                c = close + 1;
                continue;
            }
        }
        sink.Put(*c++);
    }
    buffer[sink.length] = '\0';
    return !sink.cut;
}

// The returned pointer refers to the map's entry or to a literal, not to the local path, so it
// outlives this call. It holds only until the entry is replaced or removed.
const char* FbxLogMsg::GetLevelTag() const
{
    FbxText path;
    const char* tag = GetTextField(kFbxMessageClassField, path) ? FindLogLevelTag(path.GetChars()) : nullptr;
    return tag ? tag : "LOG";
}

// ---- Level tags ----

void RegisterLogLevelTag(const char* classPath, const char* tag)
{
    if (!classPath || !tag) return;
    LogLevelMap::InsertResult inserted = LogLevels().Insert(FbxText(classPath), FbxText(tag));
    // Insert leaves an existing entry alone and returns its node, so the new tag is written there.
    if (!inserted.second) inserted.first->value = tag;
}

void UnregisterLogLevelTag(const char* classPath)
{
    if (classPath) LogLevels().Remove(FbxText(classPath));
}

const char* FindLogLevelTag(const char* classPath)
{
    if (!classPath) return nullptr;
    const LogLevelMap::Node* node = LogLevels().Find(FbxText(classPath));
    return node ? node->value.GetChars() : nullptr;
}

void FbxRegisterLogMessageClasses()
{
    for (const LogLevelRow& row : kLogLevelRows) RegisterLogLevelTag(row.classPath, row.tag);
}

// Removes by path, so a built-in path goes even if its tag was replaced in the meantime.
void FbxUnregisterLogMessageClasses()
{
    for (const LogLevelRow& row : kLogLevelRows) UnregisterLogLevelTag(row.classPath);
}

// ---- FbxMessageEmitter ----

FbxMessageEmitter* FbxMessageEmitter::Create()
{
    void* block = MemAllocate(sizeof(FbxMessageEmitter));
    return block ? ::new (block) FbxMessageEmitter() : nullptr;
}

void FbxMessageEmitter::Destroy(FbxMessageEmitter* emitter)
{
    if (!emitter) return;
    void* block = dynamic_cast<void*>(emitter);
    emitter->~FbxMessageEmitter();
    MemRelease(block);
}

FbxMessageEmitter::~FbxMessageEmitter() { mListeners.Free(); }

// Duplicates are not filtered: a listener added twice receives each message twice and needs two
// removals.
void FbxMessageEmitter::AddListener(FbxMessageListener* listener)
{
    if (listener) mListeners.Add(listener);
}

void FbxMessageEmitter::RemoveListener(FbxMessageListener* listener) { mListeners.RemoveItem(listener); }

int FbxMessageEmitter::GetListenerCount() const { return mListeners.GetCount(); }

FbxMessageListener* FbxMessageEmitter::GetListener(int index) const
{
    return (index >= 0 && index < mListeners.GetCount()) ? mListeners[index] : nullptr;
}

// Takes ownership: the message must come from a Create function, and neither the caller nor a
// listener may use its pointer afterwards.
void FbxMessageEmitter::Emit(FbxMessage* message)
{
    if (!message) return;
    Dispatch(message);
    message->Destroy();
}

void FbxMessageEmitter::Dispatch(FbxMessage* message)
{
    // The count is read again on each round, so a listener appended during Receive also gets this
    // message.
    for (int i = 0; i < mListeners.GetCount(); ++i) mListeners[i]->Receive(message);
}

} // namespace Tessarine::fbx
