#pragma once
// Messages and the message emitter.
//
// A message is a small dictionary of named fields whose values are kept as base64 texts of their bytes (a text
// field keeps its characters and the closing NUL; an integer field keeps its decimal text). Log messages
// (FbxLogMsg) carry a class path such as "FbxLogMsg:Warning", a raw text that may name fields in braces, and an
// optional id under which a translation is looked up; they are formatted when a listener writes them.
//
// The emitter points at its listeners (it does not own them) and hands every message to each of them in the order
// they were added. Messages and emitters live in the library's heap: make them with their Create functions and end
// them with Destroy (Emit ends the message it hands out).

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstdint>
#include <cstring>

namespace Tessarine::fbx {

class FbxErrorState;
class FbxXliffLanguage;

// Field names with a meaning of their own.
inline constexpr const char* kFbxMessageClassField = "FbxMessageClass";
inline constexpr const char* kFbxLogMsgRawMessageField = "FbxLogMsgRawMessage";
inline constexpr const char* kFbxLogMsgIdField = "FbxLogMsgID";
inline constexpr const char* kFbxLogMsgMessageCodeField = "FbxLogMsgMessageCode";
inline constexpr const char* kFbxLogMsgProgressField = "progress";
inline constexpr const char* kFbxLogMsgGranularityField = "granularity";
inline constexpr const char* kFbxLogMsgInitialCompletenessField = "initial_completeness";

// Byte-wise order of field names.
struct FbxMessageFieldLess {
    bool operator()(const FbxText& a, const FbxText& b) const { return std::strcmp(a.GetChars(), b.GetChars()) < 0; }
};

// Field name -> base64 text of the field's bytes.
using FbxMessageFieldMap = FbxTreeMap<FbxText, FbxText, FbxMessageFieldLess>;

class FbxMessage {
public:
    // A new message whose "FbxMessageClass" field holds the class path (none for a null path).
    static FbxMessage* Create(const char* classPath);

    // Ends the message and releases its memory.
    virtual void Destroy();
    virtual ~FbxMessage();
    virtual const char* GetClassName() const;

    // True when the class path equals the name or one of its ':'-separated parts does (byte comparison).
    bool IsOfClass(const char* name) const;

    // Each adds a field under a new name and answers true; a name already present keeps its old value (false),
    // as does a null or empty name, null text or null bytes with a size above 0.
    bool AddTextField(const char* name, const char* text);
    bool AddBinaryField(const char* name, const void* bytes, int64_t size);
    // Integer fields keep their decimal text, so the text, integer and floating-point readers all read them.
    bool AddIntField(const char* name, int32_t value);
    bool AddInt64Field(const char* name, int64_t value);

    // Each answers false, out unchanged, when the field is absent or does not decode.
    bool HasField(const char* name) const;
    // The field's characters up to its first NUL.
    bool GetTextField(const char* name, FbxText& out) const;
    // The field's text read as a decimal integer (saturating at the type's limits; text that is not a number
    // reads 0), as a floating-point number, and as a bool (true only for "true").
    bool GetIntField(const char* name, int32_t& out) const;
    bool GetInt64Field(const char* name, int64_t& out) const;
    bool GetDoubleField(const char* name, double& out) const;
    bool GetBoolField(const char* name, bool& out) const;
    // A new buffer from the library's heap (MemRelease it) holding the field's bytes, and their count.
    bool GetBinaryField(const char* name, void*& outBytes, int64_t& outSize) const;

    const FbxMessageFieldMap& GetFields() const { return mFields; }

    FbxMessage(const FbxMessage&) = delete;
    FbxMessage& operator=(const FbxMessage&) = delete;

protected:
    FbxMessage() = default;
    // The decoded bytes of a field in a text (which also ends them with a NUL); false when absent or invalid.
    bool DecodeField(const char* name, FbxText& bytes, int64_t& size) const;

private:
    FbxMessageFieldMap mFields;
};

class FbxLogMsg : public FbxMessage {
public:
    // Every kind sets "FbxMessageClass" to its class path, "FbxLogMsgRawMessage" to the text and, when the id is
    // not null, "FbxLogMsgID" to the id.
    static FbxLogMsg* Create(const char* classPath, const char* text, const char* id = nullptr);
    static FbxLogMsg* CreateDebug(const char* text, const char* id = nullptr);   // "FbxLogMsg:Debug"
    static FbxLogMsg* CreateInfo(const char* text, const char* id = nullptr);    // "FbxLogMsg:Info"
    static FbxLogMsg* CreateWarning(const char* text, const char* id = nullptr); // "FbxLogMsg:Warning"
    static FbxLogMsg* CreateFatal(const char* text, const char* id = nullptr);   // "FbxLogMsg:Fatal"
    static FbxLogMsg* CreateError(const char* text, const char* id = nullptr);   // "FbxLogMsg:Error"
    // "FbxLogMsg:Error" with the state's message as its text.
    static FbxLogMsg* CreateErrorFromState(const FbxErrorState& state, const char* id = nullptr);
    // "FbxLogMsg:Progress" with the "progress" field.
    static FbxLogMsg* CreateProgress(const char* text, int64_t progress, const char* id = nullptr);
    // "FbxLogMsg:BeginOp" with "granularity" and "initial_completeness".
    static FbxLogMsg* CreateBeginOp(const char* text, int64_t granularity, int64_t initialCompleteness,
                                    const char* id = nullptr);
    static FbxLogMsg* CreateEndOp(const char* text, const char* id = nullptr);         // "FbxLogMsg:EndOp"
    static FbxLogMsg* CreateJournal(const char* text, const char* id = nullptr);       // "FbxLogMsg:Journal"
    static FbxLogMsg* CreateInvalidImages(const char* text, const char* id = nullptr); // "FbxLogMsg:InvalidImages"
    // "FbxLogMsg:FbxOOPRendererCrash"
    static FbxLogMsg* CreateRendererCrash(const char* text, const char* id = nullptr);
    // "FbxLogMsg:InsufficientDisk"
    static FbxLogMsg* CreateInsufficientDisk(const char* text, const char* id = nullptr);
    // "FbxLogMsg:InsufficientMemory"
    static FbxLogMsg* CreateInsufficientMemory(const char* text, const char* id = nullptr);
    // "FbxLogMsg:PluginError" with "FbxLogMsgMessageCode".
    static FbxLogMsg* CreatePluginError(const char* text, int32_t code, const char* id = nullptr);

    const char* GetClassName() const override;

    // Writes the message text into the buffer: the raw text, or with a language table its translation (looked up
    // by the id, else by the raw text); "\{" writes "{"; "{name}" writes the field's text (translated when a table
    // is given) when the message has that field and stays as written otherwise; a "{" without a later "}" is a
    // plain character. At most size - 1 characters, then a NUL. True when the whole text fit; false when it was
    // cut, and (buffer untouched) for a null buffer, a size below 1 or a message without raw text.
    virtual bool Format(char* buffer, int size, const FbxXliffLanguage* table) const;
    // The level tag registered for the message's class path, "LOG" when it has none.
    virtual const char* GetLevelTag() const;

protected:
    FbxLogMsg() = default;
};

// Level tags of log-message class paths, shared by the process. Sets or replaces a path's tag (nothing for a null
// path or tag); removes a path's entry; the registered tag or null.
void RegisterLogLevelTag(const char* classPath, const char* tag);
void UnregisterLogLevelTag(const char* classPath);
const char* FindLogLevelTag(const char* classPath);
// The ten built-in log-message classes ("FbxLogMsg" "LOG", "FbxLogMsg:Debug" "DEBUG", ... "FbxLogMsg:Journal"
// "JOURNAL"), entered and removed with the manager's class registration.
void FbxRegisterLogMessageClasses();
void FbxUnregisterLogMessageClasses();

class FbxMessageListener {
public:
    virtual ~FbxMessageListener() = default;
    virtual void Receive(FbxMessage* message) = 0;

protected:
    FbxMessageListener() = default;
};

class FbxMessageEmitter {
public:
    // A new emitter in the library's heap, for the manager to own.
    static FbxMessageEmitter* Create();
    // Ends an emitter made by Create; nothing for null.
    static void Destroy(FbxMessageEmitter* emitter);

    FbxMessageEmitter() = default;
    virtual ~FbxMessageEmitter();

    // Appends (a null listener is ignored); removes the first occurrence.
    virtual void AddListener(FbxMessageListener* listener);
    virtual void RemoveListener(FbxMessageListener* listener);
    virtual int GetListenerCount() const;
    // Null outside 0 .. count - 1.
    virtual FbxMessageListener* GetListener(int index) const;
    // Dispatches the message, then destroys it (nothing for null).
    virtual void Emit(FbxMessage* message);
    // Hands the message to every listener in the order of addition.
    virtual void Dispatch(FbxMessage* message);

    FbxMessageEmitter(const FbxMessageEmitter&) = delete;
    FbxMessageEmitter& operator=(const FbxMessageEmitter&) = delete;

private:
    FbxDynArray<FbxMessageListener*> mListeners;
};

} // namespace Tessarine::fbx
