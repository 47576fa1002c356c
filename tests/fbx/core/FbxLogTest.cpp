// Messages, log formatting, level tags, the emitter and the three log listeners (console, file, callback), and the
// manager's emitter.

#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxXliff.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Tessarine::fbx;

namespace {

// Ends a log message at scope exit.
struct LogMsgOwner {
    // Owned: the destructor ends this message, so one handed to an owner must not also go to Emit,
    // which ends its message itself.
    FbxMessage* message;
    explicit LogMsgOwner(FbxMessage* m) : message(m) {}
    ~LogMsgOwner()
    {
        // A null message is allowed and leaves nothing to end.
        if (message) message->Destroy();
    }
    // A copy would hold the same pointer, and the second destructor would then end a message that
    // is already gone.
    LogMsgOwner(const LogMsgOwner&) = delete;
    LogMsgOwner& operator=(const LogMsgOwner&) = delete;
};

// Keeps the level tags registered while it lives (as a manager's class registration does).
struct LogLevelScope {
    LogLevelScope() { FbxRegisterLogMessageClasses(); }
    ~LogLevelScope()
    {
        // Tags are shared with the managers, so they stay registered while a manager is alive and
        // would still look them up.
        if (FbxManager::LiveManagerCount() == 0) FbxUnregisterLogMessageClasses();
    }
};

// Runs Format into a temporary buffer and returns the text, with Format's own return value in
// *result, which must not be null. The size counts the terminating NUL, so 4 leaves room for three
// characters.
std::string LogFormatted(const FbxLogMsg& message, int size, bool* result, const FbxXliffLanguage* table = nullptr)
{
    // One character more than Format is told about, filled with '#', so any place Format leaves
    // unwritten before the NUL shows up in the comparison.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    *result = message.Format(buffer.data(), size, table);
    return buffer.data();
}

// Records what the listener receives.
struct LogRecordingListener : FbxMessageListener {
    // Borrowed, and shared by the listeners of one test, so the order of calls across listeners
    // can be read from one list.
    std::vector<std::string>* journal;
    const char* tag;
    LogRecordingListener(std::vector<std::string>* j, const char* t) : journal(j), tag(t) {}
    void Receive(FbxMessage* message) override
    {
        FbxText text;
        // A null message or one without the field leaves the text empty, and the entry is then
        // just the tag and a colon.
        if (message) message->GetTextField(kFbxLogMsgRawMessageField, text);
        journal->push_back(std::string(tag) + ":" + text.GetChars());
    }
};

// Captures what is written to the standard error stream while it lives.
class LogStderrCapture {
public:
    // Redirects file descriptor 2 instead of the stderr object, so output is caught whether it
    // goes through stdio or straight to the descriptor.
    LogStderrCapture()
    {
        // Text buffered before the capture has to leave for the real stream first, or it would end
        // up in the captured text.
        std::fflush(stderr);
        // Keeps a second descriptor to the real stream, since dup2 below closes what descriptor 2
        // refers to now.
        mSaved = ::dup(2);
        mFile = std::tmpfile();
        // Without a temporary file the stream stays where it was, and Finish returns an empty
        // text.
        if (mFile) ::dup2(::fileno(mFile), 2);
    }
    // Covers a test that leaves early through a failed ASSERT, before it reaches Finish.
    ~LogStderrCapture() { Restore(); }
    // Ends the capture and returns what was written. A second call finds no file and returns an
    // empty text.
    std::string Finish()
    {
        // Must come before Restore: text still in the buffer would otherwise be flushed to the
        // real stream and be missing from the result.
        std::fflush(stderr);
        Restore();
        std::string text;
        if (mFile) {
            // Descriptor 2 was a duplicate of this file's descriptor and shared its offset, which
            // now stands after the last byte written.
            std::rewind(mFile);
            char chunk[512];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof(chunk), mFile)) > 0) text.append(chunk, n);
            std::fclose(mFile);
            // Marks the file as closed, so a later Finish does not read or close it again.
            mFile = nullptr;
        }
        return text;
    }

private:
    void Restore()
    {
        // Finish and the destructor both come here. The -1 set after the first restore turns the
        // second call into a no-op.
        if (mSaved >= 0) {
            ::dup2(mSaved, 2);
            ::close(mSaved);
            mSaved = -1;
        }
    }
    int mSaved = -1;
    std::FILE* mFile = nullptr;
};

// Checks the shape of a time stamp, digits in groups of 4-2-2 and 2:2:2, because the value differs
// on every run. It is a raw string, so the backslashes reach the regex as written.
const char* const kLogStampPattern = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";

} // namespace

TEST(FbxLogTest, FieldsKeepTextsAndIntegers)
{
    LogMsgOwner owner(FbxMessage::Create("Custom:Thing"));
    FbxMessage& message = *owner.message;
    // GetClassName names the C++ type. The class path given to Create is kept apart from it, in a
    // field.
    EXPECT_STREQ(message.GetClassName(), "FbxMessage");

    EXPECT_TRUE(message.AddTextField("name", "hi"));
    EXPECT_FALSE(message.AddTextField("name", "second")) << "a name added twice keeps its first value";
    // A null name, an empty name and a null text are each refused.
    EXPECT_FALSE(message.AddTextField(nullptr, "x"));
    EXPECT_FALSE(message.AddTextField("", "x"));
    EXPECT_FALSE(message.AddTextField("none", nullptr));
    FbxText text;
    ASSERT_TRUE(message.GetTextField("name", text));
    EXPECT_STREQ(text.GetChars(), "hi");
    // Values are the base64 text of the characters and their NUL.
    const FbxMessageFieldMap::Node* node = message.GetFields().Find(FbxText("name"));
    ASSERT_NE(node, nullptr);
    // The bytes 68 69 00 (hex) split into the 6-bit groups 26, 6, 36 and 0, which base64 writes as
    // a, G, k and A. Three bytes fill four characters exactly, so there is no padding.
    EXPECT_STREQ(node->value.GetChars(), "aGkA");

    EXPECT_TRUE(message.AddIntField("count", -42));
    // Too large for 32 bits, so a getter or setter that narrowed the value would be noticed.
    EXPECT_TRUE(message.AddInt64Field("big", INT64_C(-9000000000123)));
    EXPECT_TRUE(message.AddTextField("ratio", "2.5"));
    EXPECT_TRUE(message.AddTextField("yes", "true"));
    EXPECT_TRUE(message.AddTextField("no", "True"));
    int32_t i = 0;
    int64_t big = 0;
    double d = 0;
    bool b = false;
    EXPECT_TRUE(message.GetIntField("count", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(message.GetInt64Field("big", big));
    EXPECT_EQ(big, INT64_C(-9000000000123));
    // Integers are stored as decimal text, so the text getter can read them too.
    EXPECT_TRUE(message.GetTextField("big", text));
    EXPECT_STREQ(text.GetChars(), "-9000000000123");
    EXPECT_TRUE(message.GetDoubleField("ratio", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_TRUE(message.GetBoolField("yes", b));
    EXPECT_TRUE(b);
    // The getter's return value says that the field exists. The value comes back through the
    // argument and is false for "True", as the comparison respects case.
    EXPECT_TRUE(message.GetBoolField("no", b));
    EXPECT_FALSE(b) << "only \"true\" is true";

    // The 0 in the middle shows that the length comes from the size argument and not from a
    // terminator.
    const unsigned char bytes[] = {1, 0, 255, 7};
    EXPECT_TRUE(message.AddBinaryField("blob", bytes, sizeof(bytes)));
    // A null pointer is accepted together with a size of 0 and still makes a field that can be
    // found.
    EXPECT_TRUE(message.AddBinaryField("empty", nullptr, 0));
    void* out = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(message.GetBinaryField("blob", out, size));
    ASSERT_EQ(size, 4);
    EXPECT_EQ(0, std::memcmp(out, bytes, 4));
    // GetBinaryField hands over a buffer that the caller has to give back with MemRelease, even
    // for the field of size 0 below.
    MemRelease(out);
    ASSERT_TRUE(message.GetBinaryField("empty", out, size));
    EXPECT_EQ(size, 0);
    MemRelease(out);

    // A getter that finds no field must leave its output alone, so the 5 has to be there
    // afterwards.
    i = 5;
    EXPECT_FALSE(message.GetIntField("missing", i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(message.GetTextField("missing", text));
    EXPECT_FALSE(message.GetBinaryField("missing", out, size));
    EXPECT_FALSE(message.HasField("missing"));
}

TEST(FbxLogTest, LogKindsCarryTheirClassAndNumbers)
{
    FbxErrorState state;
    state.SetError(7, "Broken file %d", 3);
    struct Row {
        FbxLogMsg* message;
        const char* classPath;
    };
    // The order matters: the checks after the loop pick messages by position, namely 0, 1, 5, 6, 7
    // and 14.
    const Row rows[] = {
            {FbxLogMsg::CreateDebug("t", "id"), "FbxLogMsg:Debug"},
            {FbxLogMsg::CreateInfo("t"), "FbxLogMsg:Info"},
            {FbxLogMsg::CreateWarning("t"), "FbxLogMsg:Warning"},
            {FbxLogMsg::CreateFatal("t"), "FbxLogMsg:Fatal"},
            {FbxLogMsg::CreateError("t"), "FbxLogMsg:Error"},
            {FbxLogMsg::CreateErrorFromState(state), "FbxLogMsg:Error"},
            {FbxLogMsg::CreateProgress("t", INT64_C(5000000000)), "FbxLogMsg:Progress"},
            {FbxLogMsg::CreateBeginOp("t", 100, 25), "FbxLogMsg:BeginOp"},
            {FbxLogMsg::CreateEndOp("t"), "FbxLogMsg:EndOp"},
            {FbxLogMsg::CreateJournal("t"), "FbxLogMsg:Journal"},
            {FbxLogMsg::CreateInvalidImages("t"), "FbxLogMsg:InvalidImages"},
            {FbxLogMsg::CreateRendererCrash("t"), "FbxLogMsg:FbxOOPRendererCrash"},
            {FbxLogMsg::CreateInsufficientDisk("t"), "FbxLogMsg:InsufficientDisk"},
            {FbxLogMsg::CreateInsufficientMemory("t"), "FbxLogMsg:InsufficientMemory"},
            {FbxLogMsg::CreatePluginError("t", -3), "FbxLogMsg:PluginError"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classPath);
        ASSERT_NE(row.message, nullptr);
        FbxText text;
        EXPECT_TRUE(row.message->GetTextField(kFbxMessageClassField, text));
        EXPECT_STREQ(text.GetChars(), row.classPath);
        // The C++ class is the same for each kind. What tells the kinds apart is the second part
        // of the class path.
        EXPECT_STREQ(row.message->GetClassName(), "FbxLogMsg");
        EXPECT_TRUE(row.message->IsOfClass("FbxLogMsg"));
    }
    FbxText text;
    EXPECT_TRUE(rows[0].message->GetTextField(kFbxLogMsgIdField, text));
    EXPECT_STREQ(text.GetChars(), "id");
    EXPECT_FALSE(rows[1].message->HasField(kFbxLogMsgIdField)) << "no id, no field";
    // The message carries the finished text of the error state, with the 3 already in place of %d.
    EXPECT_TRUE(rows[5].message->GetTextField(kFbxLogMsgRawMessageField, text));
    EXPECT_STREQ(text.GetChars(), "Broken file 3");

    // The numbers are stored, so the getters find them.
    int64_t value = 0;
    int32_t code = 0;
    EXPECT_TRUE(rows[6].message->GetInt64Field(kFbxLogMsgProgressField, value));
    // Above the 32-bit range, so progress has to be kept as a 64-bit field.
    EXPECT_EQ(value, INT64_C(5000000000));
    EXPECT_TRUE(rows[7].message->GetInt64Field(kFbxLogMsgGranularityField, value));
    EXPECT_EQ(value, 100);
    EXPECT_TRUE(rows[7].message->GetInt64Field(kFbxLogMsgInitialCompletenessField, value));
    EXPECT_EQ(value, 25);
    EXPECT_TRUE(rows[14].message->GetIntField(kFbxLogMsgMessageCodeField, code));
    EXPECT_EQ(code, -3);

    // Done after the checks above, because the rows hold plain pointers that those checks still
    // use.
    for (const Row& row : rows) row.message->Destroy();
}

TEST(FbxLogTest, ClassPathsMatchWholePartsOnly)
{
    LogMsgOwner owner(FbxMessage::Create("FbxLogMsg:Warning:Deep"));
    const FbxMessage& message = *owner.message;
    struct Row {
        const char* name;
        bool expected;
    };
    // A name matches if it is the whole path or exactly one part between colons.
    // "FbxLogMsg:Warning" is two parts of three and does not match, and neither do pieces of a
    // part such as "Warn" or "eep".
    const Row rows[] = {{"FbxLogMsg", true}, {"Warning", true},
                        {"Deep", true},      {"FbxLogMsg:Warning:Deep", true},
                        {"Warn", false},     {"FbxLogMsg:Warning", false},
                        {"", false},         {"Msg", false},
                        {"eep", false}};
    for (const Row& row : rows) EXPECT_EQ(message.IsOfClass(row.name), row.expected) << row.name;
    EXPECT_FALSE(message.IsOfClass(nullptr));

    // IsOfClass reads the class field. A message made without a path has none, so even the name of
    // its C++ type does not match.
    LogMsgOwner bare(FbxMessage::Create(nullptr));
    EXPECT_FALSE(bare.message->IsOfClass("FbxMessage")) << "no class field, no class";
}

TEST(FbxLogTest, FormatSubstitutesEscapesAndCuts)
{
    struct Row {
        const char* raw;
        // Room in the buffer including the NUL: "abc" fits in 4, while "abcdef" is cut to "abc"
        // and reported as false.
        int size;
        const char* expected;
        bool result;
    };
    // Unknown names, an empty {} and an unclosed brace stay as written, and a backslash before a
    // brace is dropped and keeps the brace literal. The two characters \n pass through, since
    // Format does not expand them. A substituted value is cut like plain text: "a.png" in 4 gives
    // "a.p".
    const Row rows[] = {
            {"copy of {source} failed", 64, "copy of a.png failed", true},
            {"copy of {missing} failed", 64, "copy of {missing} failed", true},
            {"literal \\{source} here", 64, "literal {source} here", true},
            {"open { without close", 64, "open { without close", true},
            {"back\\slash and \\n", 64, "back\\slash and \\n", true},
            {"{source}{source}", 64, "a.pnga.png", true},
            {"{}", 64, "{}", true},
            {"abcdef", 4, "abc", false},
            {"abc", 4, "abc", true},
            {"{source}", 4, "a.p", false},
            {"x", 1, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        LogMsgOwner owner(FbxLogMsg::CreateInfo(row.raw));
        auto& message = static_cast<FbxLogMsg&>(*owner.message);
        message.AddTextField("source", "a.png");
        bool result = false;
        EXPECT_EQ(LogFormatted(message, row.size, &result), row.expected);
        EXPECT_EQ(result, row.result);
    }

    LogMsgOwner empty(FbxLogMsg::CreateInfo(""));
    LogMsgOwner none(FbxLogMsg::CreateInfo(nullptr));
    char buffer[8] = "keep";
    // An empty or missing raw message is a failure that leaves the buffer as it was, as the "keep"
    // at the end shows.
    EXPECT_FALSE(static_cast<FbxLogMsg*>(empty.message)->Format(buffer, sizeof(buffer), nullptr));
    EXPECT_FALSE(static_cast<FbxLogMsg*>(none.message)->Format(buffer, sizeof(buffer), nullptr));
    EXPECT_FALSE(static_cast<FbxLogMsg*>(none.message)->Format(nullptr, 8, nullptr));
    EXPECT_FALSE(static_cast<FbxLogMsg*>(none.message)->Format(buffer, 0, nullptr));
    EXPECT_STREQ(buffer, "keep");
}

// Format looks for a translated pattern by message id first and by the source text second, then
// fills in the values, which are looked up by text as well.
TEST(FbxLogTest, FormatTranslatesByIdThenByText)
{
    FbxXliffLanguage* table = FbxXliffLanguage::Create("fr");
    ASSERT_NE(table, nullptr);
    table->AddEntry("MSG_COPY", "", "copie de {file} ratée");
    table->AddEntry("", "Plain text", "Texte simple");
    // This entry is for a value, not for a pattern: it turns the {file} value "a.png" into
    // "image.png".
    table->AddEntry("", "a.png", "image.png");

    LogMsgOwner byId(FbxLogMsg::CreateWarning("copy of {file} failed", "MSG_COPY"));
    byId.message->AddTextField("file", "a.png");
    // The table has no such id, so the lookup goes on to the text and finds "Texte simple".
    LogMsgOwner byText(FbxLogMsg::CreateWarning("Plain text", "UNKNOWN_ID"));
    LogMsgOwner untranslated(FbxLogMsg::CreateWarning("Other {file}"));
    untranslated.message->AddTextField("file", "b.png");

    bool result = false;
    // The id gives "copie de {file} ratée", and the value "a.png" is then replaced by its own
    // translation.
    EXPECT_EQ(LogFormatted(static_cast<FbxLogMsg&>(*byId.message), 64, &result, table), "copie de image.png ratée");
    EXPECT_EQ(LogFormatted(static_cast<FbxLogMsg&>(*byId.message), 64, &result), "copy of a.png failed");
    EXPECT_EQ(LogFormatted(static_cast<FbxLogMsg&>(*byText.message), 64, &result, table), "Texte simple");
    EXPECT_EQ(LogFormatted(static_cast<FbxLogMsg&>(*untranslated.message), 64, &result, table), "Other b.png");
    // Format borrows the table for the call, so the test ends it after the last use.
    FbxXliffLanguage::Destroy(table);
}

TEST(FbxLogTest, LevelTagsFollowTheRegistry)
{
    LogLevelScope scope;
    LogMsgOwner info(FbxLogMsg::CreateInfo("t"));
    LogMsgOwner images(FbxLogMsg::CreateInvalidImages("t"));
    LogMsgOwner beginOp(FbxLogMsg::CreateBeginOp("t", 1, 0));
    EXPECT_STREQ(static_cast<FbxLogMsg*>(info.message)->GetLevelTag(), "INFO");
    // No tag is registered for this path, so the tag of plain "FbxLogMsg", which is "LOG", is
    // used.
    EXPECT_STREQ(static_cast<FbxLogMsg*>(images.message)->GetLevelTag(), "LOG");
    EXPECT_STREQ(static_cast<FbxLogMsg*>(beginOp.message)->GetLevelTag(), "BEGIN-OP");

    RegisterLogLevelTag("FbxLogMsg:InvalidImages", "IMAGES");
    EXPECT_STREQ(static_cast<FbxLogMsg*>(images.message)->GetLevelTag(), "IMAGES");
    RegisterLogLevelTag("FbxLogMsg:InvalidImages", "PICTURES");
    EXPECT_STREQ(FindLogLevelTag("FbxLogMsg:InvalidImages"), "PICTURES") << "a second registration replaces";
    UnregisterLogLevelTag("FbxLogMsg:InvalidImages");
    // With its own tag gone, the message falls back to "LOG". The tag is looked up at each call
    // and not kept in the message.
    EXPECT_STREQ(static_cast<FbxLogMsg*>(images.message)->GetLevelTag(), "LOG");
    EXPECT_EQ(FindLogLevelTag(nullptr), nullptr);
}

// Emit ends the message after the listeners have seen it, while Dispatch leaves it to the caller.
// Listeners are borrowed: here they are local objects that outlive the emitter.
TEST(FbxLogTest, EmitterDispatchesInOrderAndEndsMessages)
{
    FbxMessageEmitter* emitter = FbxMessageEmitter::Create();
    ASSERT_NE(emitter, nullptr);
    std::vector<std::string> journal;
    LogRecordingListener first(&journal, "first");
    LogRecordingListener second(&journal, "second");

    // No listeners: the message goes and nothing else happens.
    emitter->Emit(FbxLogMsg::CreateInfo("alone"));
    emitter->Emit(nullptr);
    EXPECT_TRUE(journal.empty());

    emitter->AddListener(&first);
    emitter->AddListener(&second);
    // Adding the same listener again is allowed and makes it receive each message twice. The null
    // below is ignored, which gives a count of 3.
    emitter->AddListener(&first);
    emitter->AddListener(nullptr);
    EXPECT_EQ(emitter->GetListenerCount(), 3);
    EXPECT_EQ(emitter->GetListener(0), &first);
    EXPECT_EQ(emitter->GetListener(2), &first);
    // Positions outside the list, negative or large, give null.
    EXPECT_EQ(emitter->GetListener(3), nullptr);
    EXPECT_EQ(emitter->GetListener(-1), nullptr);
    EXPECT_EQ(emitter->GetListener(1 << 30), nullptr);

    emitter->Emit(FbxLogMsg::CreateInfo("m1"));
    EXPECT_EQ(journal, (std::vector<std::string>{"first:m1", "second:m1", "first:m1"}));

    journal.clear();
    emitter->RemoveListener(&first);
    EXPECT_EQ(emitter->GetListenerCount(), 2);
    // From first, second, first, removing "first" once leaves second, first.
    EXPECT_EQ(emitter->GetListener(0), &second) << "the first occurrence goes";
    LogMsgOwner kept(FbxLogMsg::CreateInfo("m2"));
    emitter->Dispatch(kept.message);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:m2", "first:m2"}));
    FbxText text;
    EXPECT_TRUE(kept.message->GetTextField(kFbxLogMsgRawMessageField, text)) << "dispatch keeps the message";
    FbxMessageEmitter::Destroy(emitter);
}

TEST(FbxLogTest, ConsoleListenerWritesOneLinePerLogMessage)
{
    LogLevelScope scope;
    FbxConsoleLogListener listener;
    LogMsgOwner info(FbxLogMsg::CreateInfo("hello {who}"));
    info.message->AddTextField("who", "world");
    LogMsgOwner images(FbxLogMsg::CreateInvalidImages("bad image"));
    // It has raw text but is not a log message, so the console listener must skip it.
    LogMsgOwner other(FbxMessage::Create("Other:Info"));
    other.message->AddTextField(kFbxLogMsgRawMessageField, "not a log message");
    LogMsgOwner empty(FbxLogMsg::CreateInfo(""));

    // Starts after the messages are made, so the captured text holds what the Receive calls write.
    LogStderrCapture capture;
    listener.Receive(info.message);
    listener.Receive(images.message);
    listener.Receive(other.message);
    listener.Receive(empty.message);
    listener.Receive(nullptr);
    const std::string written = capture.Finish();

    // Two lines for five calls: the foreign, the empty and the null message write nothing. Console
    // lines end in a bare \n.
    const std::regex expected(std::string("^") + kLogStampPattern + ": INFO: hello world\n" + kLogStampPattern
                              + ": LOG: bad image\n$");
    EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

TEST(FbxLogTest, FileListenerWritesTimeStampedLines)
{
    LogLevelScope scope;
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("fbx.log");
    {
        FbxFileLogListener listener;
        LogMsgOwner early(FbxLogMsg::CreateInfo("before opening"));
        // No file is open yet, so this message is dropped and is missing from the expected text.
        listener.Receive(early.message);
        ASSERT_TRUE(listener.Open(path.c_str(), true));
        EXPECT_STREQ(listener.GetPath().GetChars(), path.c_str());

        // Holds a backslash and an n, not a real line break. The listener turns the pair into one.
        LogMsgOwner warning(FbxLogMsg::CreateWarning("first line\\nsecond line"));
        LogMsgOwner error(FbxLogMsg::CreateError("real\nbreak and crlf\r\nend"));
        LogMsgOwner other(FbxMessage::Create("Other"));
        other.message->AddTextField(kFbxLogMsgRawMessageField, "ignored");
        // Longer than a line can take: 1023 of the 1500 characters reach the file.
        LogMsgOwner endOp(FbxLogMsg::CreateEndOp(std::string(1500, 'x').c_str()));
        listener.Receive(warning.message);
        listener.Receive(error.message);
        listener.Receive(other.message);
        listener.Receive(nullptr);
        listener.Receive(endOp.message);
    }
    const std::string stamp = kLogStampPattern;
    // Every line break comes out as \r\n, whether it was an escaped \n, a real one or already
    // \r\n. A break inside a message does not start a new time stamp.
    const std::regex expected("^" + stamp + ": WARNING: first line\r\nsecond line\r\n" + stamp
                              + ": ERROR: real\r\nbreak and crlf\r\nend\r\n" + stamp + ": END-OP: x{1023}\r\n$");
    // Read after the block above has ended, since the listener's destructor is what closes the
    // file.
    const std::string written = folder.Read("fbx.log");
    EXPECT_TRUE(std::regex_match(written, expected)) << written;

    // Appending keeps what is there; overwriting empties the file.
    {
        FbxFileLogListener listener;
        ASSERT_TRUE(listener.Open(path.c_str(), false));
        LogMsgOwner journal(FbxLogMsg::CreateJournal("appended"));
        listener.Receive(journal.message);
    }
    const std::string appended = folder.Read("fbx.log");
    // The old content must still be there unchanged, in front of the new line.
    EXPECT_EQ(appended.compare(0, written.size(), written), 0);
    EXPECT_TRUE(
            std::regex_match(appended.substr(written.size()), std::regex("^" + stamp + ": JOURNAL: appended\r\n$")));
    {
        FbxFileLogListener listener;
        ASSERT_TRUE(listener.Open(path.c_str(), true));
        // Opening with true has already emptied the file, and a closed listener drops the next
        // message, so the file stays empty.
        listener.Close();
        EXPECT_FALSE(listener.IsOpen());
        LogMsgOwner info(FbxLogMsg::CreateInfo("after closing"));
        listener.Receive(info.message);
    }
    EXPECT_EQ(folder.Read("fbx.log"), "");

    FbxFileLogListener missing;
    // Open does not create missing folders. It reports failure, and the listener then ignores
    // messages as if never opened.
    EXPECT_FALSE(missing.Open(folder.Disk("no/such/folder/x.log").c_str(), true));
    EXPECT_FALSE(missing.IsOpen());
    LogMsgOwner info(FbxLogMsg::CreateInfo("nowhere"));
    missing.Receive(info.message);
}

TEST(FbxLogTest, ConsoleLinesAreTranslatedFileLinesAreNot)
{
    LogLevelScope scope;
    TessTest::TempFolder folder;
    FbxXliffLanguage* table = FbxXliffLanguage::Create("fr");
    ASSERT_NE(table, nullptr);
    table->AddEntry("MSG_SAVED", "", "{file} enregistré");
    // Setting the folder and then the language "fr" on a listener finds the table under this file
    // name.
    ASSERT_TRUE(FbxXliffLanguage::WriteXliff(table, folder.Disk("FBXLOG-fr.xlf").c_str()));
    FbxXliffLanguage::Destroy(table);

    FbxConsoleLogListener console;
    console.GetLocalization().SetFolder(folder.Disk().c_str());
    ASSERT_TRUE(console.GetLocalization().SetCurrentLanguage("fr"));
    FbxFileLogListener file;
    file.GetLocalization().SetFolder(folder.Disk().c_str());
    // The file listener gets the same language on purpose, so the untranslated line below shows
    // that it does not use it.
    ASSERT_TRUE(file.GetLocalization().SetCurrentLanguage("fr"));
    ASSERT_TRUE(file.Open(folder.Disk("out.log").c_str(), true));

    LogMsgOwner message(FbxLogMsg::CreateInfo("{file} saved", "MSG_SAVED"));
    message.message->AddTextField("file", "scene.fbx");
    LogStderrCapture capture;
    console.Receive(message.message);
    const std::string written = capture.Finish();
    file.Receive(message.message);
    file.Close();

    const std::string stamp = kLogStampPattern;
    EXPECT_TRUE(std::regex_match(written, std::regex("^" + stamp + ": INFO: scene.fbx enregistré\n$"))) << written;
    const std::string logged = folder.Read("out.log");
    EXPECT_TRUE(std::regex_match(logged, std::regex("^" + stamp + ": INFO: scene.fbx saved\r\n$"))) << logged;
}

TEST(FbxLogTest, LineEndsBecomeOneCrLf)
{
    struct Row {
        const char* text;
        const char* expected;
    };
    // A lone \r and a trailing backslash stay as they are, and an existing \r\n is not doubled. In
    // the case of two backslashes and an n, the first backslash is kept and the second forms the
    // break with the n.
    const Row rows[] = {
            {"a\\nb\n", "a\r\nb\r\n"}, {"a\r\nb", "a\r\nb"},         {"a\n\nb", "a\r\n\r\nb"},
            {"\\\\n", "\\\r\n"},       {"trailing\\", "trailing\\"}, {"cr\ralone", "cr\ralone"},
    };
    for (const Row& row : rows) {
        FbxText text(row.text);
        // Expansion comes first, so the \n it makes is turned into \r\n by the next call along
        // with the real ones.
        FbxLogExpandEscapedNewlines(text);
        FbxLogToCrLf(text);
        EXPECT_STREQ(text.GetChars(), row.expected) << row.text;
    }
}

TEST(FbxLogTest, CallbackListenerPassesEveryMessage)
{
    struct Seen {
        std::vector<std::string> classes;
    } seen;
    FbxCallbackLogListener listener;
    LogMsgOwner info(FbxLogMsg::CreateInfo("x"));
    // Without a function the message is dropped: the final list has a single "FbxLogMsg:Info",
    // from the later call.
    listener.Receive(info.message); // no function yet
    listener.SetCallback(
            [](FbxMessage* message, void* user) {
                FbxText path;
                if (message) message->GetTextField(kFbxMessageClassField, path);
                static_cast<Seen*>(user)->classes.push_back(path.GetChars());
            },
            &seen);
    LogMsgOwner other(FbxMessage::Create("Other"));
    listener.Receive(info.message);
    // Not a log message, yet it is passed on. This listener does not filter by class as the
    // console and file listeners do.
    listener.Receive(other.message);
    EXPECT_EQ(seen.classes, (std::vector<std::string>{"FbxLogMsg:Info", "Other"}));
}

TEST(FbxLogTest, ManagerOwnsItsEmitterAndRegistersLogClasses)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(FindLogLevelTag("FbxLogMsg:Journal"), "JOURNAL");
    EXPECT_STREQ(FindLogLevelTag("FbxLogMsg"), "LOG");
    EXPECT_NE(FbxCurveKeyHooks::GetCreate(), nullptr);
    EXPECT_NE(FbxCurveKeyHooks::GetCopy(), nullptr);
    EXPECT_NE(FbxCurveKeyHooks::GetDelete(), nullptr);

    FbxMessageEmitter* emitter = manager->GetMessageEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(manager->GetMessageEmitter(), emitter) << "made once";
    std::vector<std::string> journal;
    LogRecordingListener a(&journal, "a");
    LogRecordingListener b(&journal, "b");
    emitter->AddListener(&a);
    emitter->AddListener(&b);

    FbxMessageEmitter* replacement = FbxMessageEmitter::Create();
    // The listeners of the former emitter move over in order. The test does not end the
    // replacement itself, as the manager now owns it.
    EXPECT_TRUE(manager->SetMessageEmitter(replacement));
    EXPECT_EQ(manager->GetMessageEmitter(), replacement);
    ASSERT_EQ(replacement->GetListenerCount(), 2);
    EXPECT_EQ(replacement->GetListener(0), &a);
    EXPECT_EQ(replacement->GetListener(1), &b);
    // Setting the emitter already in use is accepted and must not lose its listeners.
    EXPECT_TRUE(manager->SetMessageEmitter(replacement));
    // Null does not leave the manager without an emitter: the next get returns one that still has
    // both listeners.
    EXPECT_TRUE(manager->SetMessageEmitter(nullptr));
    EXPECT_NE(manager->GetMessageEmitter(), nullptr);
    EXPECT_EQ(manager->GetMessageEmitter()->GetListenerCount(), 2);
    manager->GetMessageEmitter()->Emit(FbxLogMsg::CreateInfo("via manager"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:via manager", "b:via manager"}));
    manager->Destroy();
    // The tags go with the last manager, so this check holds only if no other one is alive.
    if (FbxManager::LiveManagerCount() == 0) {
        EXPECT_EQ(FindLogLevelTag("FbxLogMsg:Journal"), nullptr);
    }
}
