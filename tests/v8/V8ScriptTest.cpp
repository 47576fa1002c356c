// Scripts in their contexts: separate globals, the script log, entry
// functions, and the Document, Layer, Node and UpdateContext objects on a
// small document (scene 0 with the layers "Main" and "Second", "Main"
// holding the test node "Box").
#include "V8TestSupport.h"
#include "support/OscPeers.h"
#include "support/TempFolder.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "v8/V8Context.h"
#include "v8/V8Handler.h"
#include "v8/V8Script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

// The fixture puts one small document, one context and at most one current script together. Tests
// either compile a source and look at its log lines, or use Evaluate to get one expression's value
// as text. Both read the same capture, which is emptied on reading, so each check sees only what
// was logged since the last one.
class V8ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = NewScriptDocument({"Main", "Second"});
        m_layer = m_document->GetScene(0)->GetLayer(0);
        m_node = m_document->CreateEffect(kTestEffectClassId);
        m_node->SetName("Box");
        m_layer->AddNode(m_node);
        // From here the layer's reference alone keeps the node alive, so m_node dangles once the
        // layer deletes it.
        m_node->Release();
        m_layer->RebuildNodeMaps();
        m_context = std::make_unique<V8::V8Context>();
        // Error messages quote this name, and the expected texts below contain it.
        m_context->SetScriptName("main.js");
    }
    void TearDown() override
    {
        // The script is released before the context it was compiled in, and the context before its
        // document stops being current.
        m_script.reset();
        m_context.reset();
        FXBase::Document::SetCurrentDocument(nullptr);
    }

    // Compiles the source in the fixture's context; the script log's texts
    // (without "Javascript: ") since the last call.
    std::vector<std::string> Compile(const std::string& source)
    {
        m_log.Clear();
        // The new source is compiled before the previous script is deleted. A syntax error gives
        // null and leaves m_script empty, while an exception in running top-level code still gives
        // a script. Globals stay in the context from one compile to the next.
        m_script.reset(static_cast<V8::V8Script*>(m_context->CompileScript(source.c_str())));
        return ScriptLines();
    }
    std::vector<std::string> ScriptLines() { return TakeScriptLines(m_log); }
    // The text the expression gives inside Update (the record's local time
    // is 250), as the script logs it.
    std::string Evaluate(const std::string& expression)
    {
        // The expression runs inside Update, so UpdateContext has a node and a time there, which
        // top-level code lacks. Log turns the value into text, so the number 1 and the string '1'
        // look the same to the caller.
        Compile("function Update() { Log(" + expression + "); }");
        if (!m_script) return "<no script>";
        FXBase::UpdateContext record;
        record.m_localTime = 250.0;
        // This drops whatever compiling logged, so that only Update's output is counted.
        m_log.Clear();
        m_script->Update(m_node, &record);
        const std::vector<std::string> lines = ScriptLines();
        // One line is the normal result. Any other count comes back as a text such as "<0 lines>",
        // which makes the comparison fail with a readable reason. A thrown exception also logs one
        // line, and its message is then returned as the value.
        return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
    }

    LogCapture m_log{true};
    std::unique_ptr<FXBase::Document> m_document;
    FXBase::Layer* m_layer = nullptr;
    FXBase::Node* m_node = nullptr;
    std::unique_ptr<V8::V8Context> m_context;
    std::unique_ptr<V8::V8Script> m_script;
};

using Lines = std::vector<std::string>;

TEST_F(V8ScriptTest, CompilingLogsWhatTheScriptSays)
{
    struct Case {
        // The value of the last top-level expression is logged too, as "1+1" gives "2". An
        // undefined value logs nothing, so a source ending in a Log call adds no extra line.
        const char* source;
        // This says whether a script object comes back. "y + 1" parses and fails only when run, so
        // it counts as compiled although it logs an error.
        bool compiles;
        Lines lines;
    } cases[] = {
        {"1+1", true, {"2"}},
        {"function Update() {} function OnReset() {}", true, {}},
        {"Log(); Log(12); Log('Grüße')", true, {"12", "Grüße"}},
        // Errors say where they are: the script and the line.
        {"y + 1", true, {"ReferenceError: y is not defined (script \"main.js\", line 1)"}},
        {"\n\nvar x = ;", false, {"SyntaxError: expected expression, got ';' (script \"main.js\", line 3)"}},
        // Top-level code runs with no update: times 0, no node.
        {"Log(UpdateContext.LocalTime); Log(typeof UpdateContext.Node); Document.GetLayer(1).GetName()", true,
         {"0", "undefined", "Second"}},
        {"let f = (a) => a * 2; `${f(21)}`", true, {"42"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.source), c.lines) << c.source;
        EXPECT_EQ(m_script != nullptr, c.compiles) << c.source;
    }
    // A broken text logs once per compile and leaves the context usable.
    EXPECT_EQ(Compile("}").size(), 1u);
    // The same broken text is compiled again to show that its error is logged each time and not
    // held back as a repeat.
    EXPECT_EQ(Compile("}").size(), 1u);
    EXPECT_EQ(Compile("3*3"), Lines{"9"});
}

TEST_F(V8ScriptTest, ContextsKeepTheirOwnGlobals)
{
    // This second context lives beside the fixture's, under the same current document.
    V8::V8Context other;
    std::unique_ptr<V8::V8BaseScript> first(m_context->CompileScript("var shared = 5; Log(typeof shared)"));
    std::unique_ptr<V8::V8BaseScript> second(other.CompileScript("Log(typeof shared)"));
    // Both contexts write to the one log, so the lines appear in the order of compiling: the first
    // sees its own variable, the second does not.
    EXPECT_EQ(ScriptLines(), (Lines{"number", "undefined"}));
}

TEST_F(V8ScriptTest, EntryFunctionsAreFoundAndCalled)
{
    FXBase::UpdateContext record;
    record.m_localTime = 120.0;
    // A global Update that is not a function is no entry function.
    Compile("var Update = 5;");
    ASSERT_TRUE(m_script);
    EXPECT_FALSE(m_script->HasUpdate());
    // With no entry function to call, Update still reports success, since true means that nothing
    // failed.
    EXPECT_TRUE(m_script->Update(m_node, &record));
    EXPECT_TRUE(ScriptLines().empty());

    // A throw after Update is declared still leaves Update called every frame.
    EXPECT_EQ(Compile("function Update() { Log('t=' + UpdateContext.LocalTime + ' ' + UpdateContext.Node.GetName() + "
                      "' ' + UpdateContext.Layer.GetName()); }\n"
                      "function OnKeyPress(key) { Log('key[' + key + '] ' + key.length + ' ' + UpdateContext.LocalTime); }\n"
                      "function OnReset() { Log('reset ' + UpdateContext.LocalTime + ' ' + UpdateContext.Node.GetName()); }\n"
                      "throw 'boom';"),
              Lines{"boom (script \"main.js\")"});
    // The thrown string is logged without a line number, and the script survives because its
    // functions were declared before the throw ran.
    ASSERT_TRUE(m_script);
    EXPECT_TRUE(m_script->Update(m_node, &record));
    EXPECT_TRUE(m_script->Update(m_node, &record));
    EXPECT_TRUE(m_script->OnKeyPress(m_node, 'A'));
    EXPECT_TRUE(m_script->OnKeyPress(m_node, 27));
    EXPECT_TRUE(m_script->OnKeyPress(m_node, 0x100));
    EXPECT_TRUE(m_script->OnKeyPress(m_node, 0xBA));
    EXPECT_TRUE(m_script->OnReset(m_node));
    // The key arrives as a string: 'A' and 27 give one character each, and 0x100 an empty string.
    // 0xBA gives U+FFFD, whose UTF-8 bytes are EF BF BD, with length 1. Key presses and resets
    // carry no record, so LocalTime reads 0 there and not the 120 of the updates.
    EXPECT_EQ(ScriptLines(), (Lines{"t=120 Box Main", "t=120 Box Main", "key[A] 1 0", "key[\x1b] 1 0", "key[] 0 0",
                                    "key[\xEF\xBF\xBD] 1 0", "reset 0 Box"}));

    // An exception in an entry function is logged and reported; the script stays.
    // It names the node that ran it; repeats are counted, said at 10, 100 ...
    Compile("function Update() {\n undefinedThing(); }");
    // The first failure is logged in full and makes Update return false.
    EXPECT_FALSE(m_script->Update(m_node, &record));
    const std::string error = "ReferenceError: undefinedThing is not defined (node \"Box\", script \"main.js\", line 2)";
    EXPECT_EQ(ScriptLines(), Lines{error});
    // These 99 calls bring the failures to 100. Each one returns false, but only the 10th and the
    // 100th add a line, so a script failing every frame does not flood the log.
    for (int i = 2; i <= 100; ++i) EXPECT_FALSE(m_script->Update(m_node, &record));
    EXPECT_EQ(ScriptLines(), (Lines{error + ": 10 times", error + ": 100 times"}));
}

TEST_F(V8ScriptTest, WritingTheRecordThroughUpdateContext)
{
    Compile("function Update() { UpdateContext.LocalTime = 55; UpdateContext.TimeDelta = 0.5; }\n"
            "function OnReset() { UpdateContext.LocalTime = 9; Log(UpdateContext.LocalTime); }");
    FXBase::UpdateContext record;
    m_script->Update(m_node, &record);
    EXPECT_EQ(record.m_localTime, 55.0);
    // The script's TimeDelta is the record's m_step.
    EXPECT_EQ(record.m_step, 0.5);
    // A reset has no record to write to, so the 9 is dropped and reading the time back gives 0.
    // The earlier 55 does not carry over either.
    m_script->OnReset(m_node);
    EXPECT_EQ(ScriptLines(), Lines{"0"});
}

TEST_F(V8ScriptTest, DocumentLayerAndNodeMethods)
{
    const std::string box = "Document.FindLayer('Main').FindNode('Box')";
    // The cases share one node and run in order. Those that read the starting values, such as
    // Opacity 1 and Count 3, must stay ahead of those that write them.
    struct Case {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"Document.GetNumLayers()", "2"},
        {"Document.GetLayer(1.9).GetName()", "Second"},
        {"Document.GetLayer('1').GetName()", "Second"},
        {"typeof Document.GetLayer(-1) + typeof Document.GetLayer(2) + typeof Document.GetLayer()",
         "undefinedundefinedundefined"},
        {"typeof Document.FindLayer('main')", "undefined"},
        {"Document.GetLayer(0).GetNumNodes() + ' ' + Document.GetLayer(0).GetNode(0).GetName()", "1 Box"},
        {"Document.GetLayer(0).GetStartTime() + ' ' + Document.GetLayer(0).GetEndTime()", "2147483647 -2147483648"},
        {"Document.GetLayer(0).GetVisible()", "true"},
        {"typeof Document.GetLayer(0).FindNode('box')", "undefined"},
        {box + ".GetStartTime() + ' ' + " + box + ".GetEndTime() + ' ' + " + box + ".GetNumChildren()", "0 500 0"},
        // Paths: group.property, group.sub-group.property, a missing first
        // group starts again at the top, one token needs a group named "".
        {box + ".GetFloat('Attributes.Opacity')", "1"},
        {box + ".GetFloat('Attributes.Transform.Scale')", "1"},
        {box + ".GetInt('X.Attributes.Count')", "3"},
        {"typeof " + box + ".GetFloat('Opacity')", "undefined"},
        {"typeof " + box + ".GetFloat('Attributes.')", "undefined"},
        {"typeof " + box + ".GetFloat('Attributes.Text')", "undefined"},
        {"typeof " + box + ".GetInt(5)", "undefined"},
        {"(" + box + ".SetFloat('Attributes.Opacity', 2.9), " + box + ".GetInt('Attributes.Opacity'))", "2"},
        {"(" + box + ".SetFloat('Attributes.Opacity', -2.9), " + box + ".GetInt('Attributes.Opacity'))", "-2"},
        {"(" + box + ".SetFloat('Attributes.Opacity', 0.1), " + box + ".GetFloat('Attributes.Opacity') === Math.fround(0.1))",
         "true"},
        {"(" + box + ".SetInt('Attributes.Count', 7.8), " + box + ".GetFloat('Attributes.Count'))", "7"},
        {"(" + box + ".SetString('Attributes.Position', '1,2,3'), " + box + ".GetString('Attributes.Position'))",
         "1.000000,2.000000,3.000000"},
        {"(" + box + ".SetString('Attributes.Text', 'Grüße'), " + box + ".GetString('Attributes.Text'))", "Grüße"},
        {"typeof " + box + ".GetWorldPosition()", "undefined"},
        {"typeof " + box + ".AsRSSFeedNode()", "undefined"},
        {"typeof " + box + ".GetEnvelopeValue('Opacity')", "undefined"},
        {"UpdateContext.Node.GetName() + ' ' + UpdateContext.LocalTime", "Box 250"},
    };
    // Numbers are cut toward zero: index 1.9 finds layer 1, and 2.9 and -2.9 read back as 2 and
    // -2. A float property keeps single precision, so 0.1 comes back as Math.fround(0.1). Names
    // are matched by case, so 'main' and 'box' find nothing.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression;
    // Six of the cases write a property, three with SetFloat, one with SetInt and two with
    // SetString, and each must have told the node of the change.
    EXPECT_GE(static_cast<TestEffect*>(m_node)->m_changedProperties, 6);
}

TEST_F(V8ScriptTest, ExposedPropertiesByUniqueId)
{
    // Opacity and Count get the same id on purpose, so that one write through "Level" has to reach
    // both.
    for (const auto& [name, id] : {std::pair{"Opacity", "Level"}, {"Count", "Level"}, {"Text", "Caption"}}) {
        FXBase::Property* property = m_node->FindProperty("Attributes", name);
        ASSERT_NE(property, nullptr) << name;
        property->SetExported(true);
        property->SetUniqueId(id);
        property->SetExposedName(name);
    }
    // The document's list is rebuilt only after the ids and the exported flags are set, since the
    // lookups by id in the cases below depend on it.
    m_document->RebuildExposedProperties();
    const std::string box = "Document.FindLayer('Main').FindNode('Box')";
    const char* const cases[][2] = {
        {"Document.GetExposedPropertyValue('level')", "1"},
        {"Document.SetExposedPropertyValue('LEVEL', 4.5)", "0"},
        {"[Document.GetExposedPropertyValue('Level'), Document.FindLayer('Main').FindNode('Box')"
         ".GetInt('Attributes.Count')].join()",
         "4.5,4"},
        {"(Document.SetExposedPropertyValue('caption', 'Grüße'), Document.GetExposedPropertyValue('Caption'))", "Grüße"},
        {"(Document.SetExposedPropertyValue('Level'), Document.GetExposedPropertyValue('Level'))", "4.5"},
        {"Document.GetExposedPropertyValue('missing') + Document.GetExposedPropertyValue()", "0"},
    };
    // Ids are matched without regard to case. Setting 'LEVEL' to 4.5 stores 4.5 in Opacity and 4
    // in the integer Count, and reading the id gives Opacity's value. The later cases build on
    // these writes: a set without a value leaves the 4.5 in place.
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c[0]), c[1]) << c[0];
    // Reading the property by its path shows that the write by id changed the node itself.
    EXPECT_EQ(Evaluate(box + ".GetString('Attributes.Text')"), "Grüße");
}

TEST_F(V8ScriptTest, MethodsOnAnotherKindOfHolderGiveTheirDefaults)
{
    // Each method is borrowed with call() and run on an object of another kind, on a plain object
    // or on the bare prototype. It must check its holder and return undefined, 0, "" or false
    // without throwing, because an exception's message would be returned in place of the expected
    // text.
    const char* const cases[][2] = {
        {"typeof Document.GetLayer.call(Document.GetLayer(0), 0)", "undefined"},
        {"Document.GetNumLayers.call(UpdateContext)", "0"},
        {"Document.GetExposedPropertyValue.call(UpdateContext.Node, 'x')", "0"},
        {"typeof Document.GetLayer(0).GetNode.call(Document, 0)", "undefined"},
        {"'[' + Document.GetLayer(0).GetName.call(UpdateContext.Node) + ']'", "[]"},
        {"'[' + UpdateContext.Node.GetName.call(Document) + ']'", "[]"},
        {"typeof UpdateContext.Node.GetInt.call(Document.GetLayer(0), 'Attributes.Count')", "undefined"},
        {"Object.getOwnPropertyDescriptor(Object.getPrototypeOf(UpdateContext), 'LocalTime').get.call(Document)", "0"},
        {"typeof Object.getPrototypeOf(Document).GetLayer(0)", "undefined"},
        {"Document.GetLayer(0).GetVisible.call({})", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c[0]), c[1]) << c[0];
}

TEST_F(V8ScriptTest, ObjectsOfADeletedNodeOrLayerGiveDefaults)
{
    // The two objects are taken once at top level and kept in globals, so the second Update uses
    // the very objects made while the node was alive.
    Compile("var box = Document.FindLayer('Main').FindNode('Box'); var main = Document.GetLayer(0);\n"
            "function Update() { Log(box.GetName() + '|' + box.GetNumChildren() + '|' + typeof box.GetInt('Attributes.Count') +\n"
            "  '|' + main.GetNumNodes()); box.SetFloat('Attributes.Opacity', 3); box.SetText('x'); }");
    ASSERT_TRUE(m_script);
    FXBase::UpdateContext record;
    m_script->Update(m_node, &record);
    // The layer held the last reference, so the node is gone after this and m_node must not be
    // used. The next Update therefore gets a null node.
    m_layer->DeleteNode(m_node);
    m_layer->RebuildNodeMaps();
    m_script->Update(nullptr, &record);
    // The second line has an empty name, no children, an undefined property and no nodes in the
    // layer. The setters after the Log call add no line, so calling them on the deleted node did
    // not throw.
    EXPECT_EQ(ScriptLines(), (Lines{"Box|0|number|1", "|0|undefined|0"}));
}

TEST_F(V8ScriptTest, PlayerControls)
{
    struct Case {
        const char* source;
        int32_t jumpTarget;
    } jumps[] = {{"JumpGlobalTime(1.005)", 100}, {"JumpGlobalTime(-1.5)", -150}, {"JumpGlobalTime(2)", 200}};
    for (const Case& c : jumps) {
        // A jump left from the case before would make the pending check pass by itself.
        m_document->ClearJump();
        Compile(c.source);
        EXPECT_TRUE(m_document->IsJumpPending()) << c.source;
        // The target is the argument times 100 as a whole number: 1.005 gives 100, and -1.5 keeps
        // its sign as -150.
        EXPECT_EQ(m_document->GetJumpTarget(), c.jumpTarget) << c.source;
    }
    m_document->ClearJump();
    Compile("JumpGlobalTime()");
    // Calling without an argument makes no jump, not a jump to 0.
    EXPECT_FALSE(m_document->IsJumpPending());
    Compile("SetPausePlayback(true)");
    EXPECT_TRUE(m_document->IsPaused());
    // Checked before RequestExit runs, so that the check after it proves the call had an effect.
    EXPECT_FALSE(m_document->IsExitRequested());
    Compile("RequestExit()");
    EXPECT_TRUE(m_document->IsExitRequested());
    // No render device here.
    EXPECT_EQ(Compile("typeof GetGPUName() + typeof GetViewportSize()"), Lines{"undefinedundefined"});
}

TEST_F(V8ScriptTest, ParseJSONBuildsScriptValues)
{
    const char* const cases[][2] = {
        // Null members are left out; a null element leaves its index empty.
        {R"(var o = ParseJSON('{"a": null, "b": [1, null, 3], "c": [true, null]}');
            ['a' in o, o.b.length, 1 in o.b, o.b[2], o.c.length, o.c[0]].join())",
         "false,3,false,3,1,true"},
        // Members in key order; "\u" escapes and UTF-8 both give the letters.
        {R"(var j = ParseJSON('{"b": 1, "a": {"c": "Gr\\u00fc\u00dfe"}}'); Object.keys(j).join() + ' ' + j.a.c)",
         "a,b Grüße"},
        {R"(var p = ParseJSON('{"__proto__": {"x": 1}}'); typeof p.x + ' ' + Object.keys(p).join())",
         "undefined __proto__"},
        {R"(typeof ParseJSON('[1, 2]') + typeof ParseJSON('{"a": ') + typeof ParseJSON() + typeof ParseJSON(''))",
         "undefinedundefinedundefinedundefined"},
        {R"(ParseJSON('{"n": -2.5e2, "s": "x"}').n)", "-250"},
    };
    // In [1, null, 3] the length stays 3 with index 1 absent, but the trailing null of [true,
    // null] leaves a length of 1. A "__proto__" member becomes an ordinary key and does not change
    // the prototype. A top-level array, cut-off text, empty text and no argument all give
    // undefined.
    for (const auto& c : cases) EXPECT_EQ(Compile(c[0]), Lines{c[1]}) << c[0];
}

TEST_F(V8ScriptTest, FilesAndFolders)
{
    TempFolder folder;
    folder.Write("data/a.txt", "x");
    folder.MakeFolder("empty");
    const std::string data = folder.Disk("data");
    // Results are the given path with the file name put straight after it. No separator is added,
    // so the caller's own trailing slash decides whether there is one.
    EXPECT_EQ(Compile("GetDirectoryFileList('" + data + "').join()"), Lines{data + "a.txt"});
    EXPECT_EQ(Compile("GetDirectoryFileList('" + data + "/', '*.txt').join()"), Lines{data + "/a.txt"});
    // A folder without files gives undefined and not an empty array, so scripts have to test the
    // result before using it.
    EXPECT_EQ(Compile("typeof GetDirectoryFileList('" + folder.Disk("empty") + "/')"), Lines{"undefined"});
    EXPECT_EQ(Compile("typeof GetDirectoryFileList()"), Lines{"undefined"});
    EXPECT_EQ(Compile("[FileOrDirectoryExists('" + data + "'), FileOrDirectoryExists('" + data +
                      "/a.txt'), FileOrDirectoryExists('" + data + "/b.txt'), FileOrDirectoryExists()].join()"),
              Lines{"true,true,false,false"});
    EXPECT_EQ(Compile("GetFileModifiedDate('" + data + "/a.txt') > 1.7e9"), Lines{"true"});
    // A missing file gives undefined, which a script can tell from a real date.
    EXPECT_EQ(Compile("typeof GetFileModifiedDate('" + data + "/b.txt')"), Lines{"undefined"});
    // Requests with an empty url, data or file need no server: none is made.
    EXPECT_EQ(Compile("[typeof HTTPGet(''), typeof HTTPPost('http://127.0.0.1:9/', ''), typeof HTTPPost(''),"
                      " typeof HTTPPostFile('http://127.0.0.1:9/', 'f', ''), typeof HTTPGetFile('', 'x'),"
                      " typeof HTTPReadImageFile('http://127.0.0.1:9/', ''),"
                      " typeof HTTPGetFile('http://127.0.0.1:9/x', '" + data + "/missing/x.bin')].join()"),
              Lines{"undefined,undefined,undefined,undefined,undefined,undefined,undefined"});
    // The last request above names a target in a folder that does not exist. It gives undefined,
    // and the folder is not created along the way.
    EXPECT_FALSE(folder.Exists("data/missing"));
}

TEST_F(V8ScriptTest, SocketsShareTheirPortAndDeliverWholeIntegers)
{
    const int port = FreeUdpPort();
    // Without a free port the rest would test nothing, so the test stops here.
    ASSERT_GT(port, 0);
    const Lines opened = Compile("var a = SocketConnect('localhost', " + std::to_string(port) + "); var b = SocketConnect('x', " +
            std::to_string(port) + ");\n"
            "Log([a.IsConnected(), b.IsConnected(), typeof SocketConnect('', 5), typeof SocketConnect('x', 0),"
            " typeof SocketConnect('x')].join());\n"
            "function Update() { var ints = [], bytes = [];\n"
            "  var n = a.ReceiveInt32Array(2, ints); var m = a.ReceiveBytes(8, bytes);\n"
            "  Log(n + ':' + ints.join() + ' ' + m + ':' + bytes.join() + ' ' + b.ReceiveBytes(8, []) +"
            "  ' ' + a.ReceiveBytes(-1, []) + ' ' + a.ReceiveBytes(1 << 20, []) + ' ' + a.ReceiveBytes(4, 5)); }");
    // Both sockets open on the same port. An empty host, port 0 and a missing port each give
    // undefined and no socket object.
    EXPECT_EQ(opened, Lines{"true,true,undefined,undefined,undefined"});
    ASSERT_TRUE(m_script);
    // The length is passed because the data holds a zero byte, which would end a plain C string
    // early.
    SendUdpDatagram(port, std::string("\x01\x02\x00\x80\x05\x06\x07", 7));
    FXBase::UpdateContext record;
    m_script->Update(m_node, &record);
    // Two integers are asked for, but seven bytes hold just one whole one: 01 02 00 80 read low
    // byte first is 0x80000201, or -2147483135. The three bytes left over stay for ReceiveBytes as
    // 5,6,7. The other socket then finds nothing, and a negative size, a huge size and a target
    // that is no array all give 0.
    EXPECT_EQ(ScriptLines(), Lines{"1:-2147483135 3:5,6,7 0 0 0 0"});
}

TEST(V8HandlerTest, OneHandlerAtATime)
{
    LogCapture log(true);
    auto* first = new V8::V8Handler();
    EXPECT_EQ(V8::V8Handler::m_instance, first);
    std::unique_ptr<V8::V8Context> context(first->CreateContext());
    EXPECT_TRUE(context->IsValid());
    // One handler and a context from it log nothing at level 2, so the counts below come from the
    // second handler.
    EXPECT_EQ(log.Count(2), 0u);
    auto* second = new V8::V8Handler();
    EXPECT_EQ(V8::V8Handler::m_instance, second);
    // The newer handler takes the place of the first, and this is logged once.
    EXPECT_EQ(log.Count(2), 1u);
    // A result of 0 means that the last reference is gone. The second handler still held the
    // place, so it clears it without a new record.
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(log.Count(2), 1u);
    // The first handler's end finds its place taken and gone.
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(V8::V8Handler::m_instance, nullptr);
    EXPECT_EQ(log.Count(2), 2u);
}

} // namespace
