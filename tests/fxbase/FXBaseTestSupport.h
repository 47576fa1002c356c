#pragma once
// Test doubles for the document model: a run-time node, a property, a node
// type that records what reaches it, a factory for it, and a fixture with a
// current document and a factory manager.

#include "core/system/Stream.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"
#include "core/math/Keyframe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace FXBaseTest {

using namespace Tessarine::FXBase;

class FakeInput : public RuntimeNodeInput {
public:
    FakeInput(std::string name, bool inEnvelope) : m_name(std::move(name)), m_inEnvelope(inEnvelope) {}
    const std::string& GetName() const override { return m_name; }
    bool HasOwnerEnvelope() const override { return m_inEnvelope; }
    // A standalone input answers 1 and an envelope's input 0, so the flags and the ownership
    // answer agree.
    uint32_t GetFlags() const override { return m_inEnvelope ? 0u : 1u; }

    std::string m_name;
    bool m_inEnvelope;
};

class FakeEnvelope : public RuntimeEnvelope {
public:
    explicit FakeEnvelope(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const override { return m_name; }
    std::string m_name;
};

// Setters only store their argument, and the enabled flag starts false so that switching it on is
// visible.
class FakeRuntimeNode : public RuntimeNode {
public:
    void SetTimeRange(int32_t start, int32_t end) override
    {
        m_start = start;
        m_end = end;
    }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    void SetColourValue(int32_t colour) override { m_colour = colour; }
    uint32_t GetFlags() const override { return m_flags; }
    // Three different numbers, so that mixed-up axes would show.
    Tessarine::Core::Vector3 GetTranslation() const override { return {1.0f, 2.0f, 3.0f}; }
    uint32_t GetTypeId() const override { return m_typeId; }
    // Returns the first envelope of that name, or null when there is none. The node keeps
    // ownership of what it returns, and FindNodeInput below works the same way.
    RuntimeEnvelope* FindEnvelope(const std::string& name) override
    {
        for (auto& envelope : m_envelopes)
            if (envelope->GetName() == name) return envelope.get();
        return nullptr;
    }
    RuntimeNodeInput* FindNodeInput(const std::string& name) override
    {
        for (auto& input : m_inputs)
            if (input->GetName() == name) return input.get();
        return nullptr;
    }
    // Appends to the caller's list without clearing it, as does the resource name getter.
    void GetNodeInputs(std::vector<RuntimeNodeInput*>& inputs) override
    {
        for (auto& input : m_inputs) inputs.push_back(input.get());
    }
    void GetExposedResourceNames(std::vector<std::string>& names) override
    {
        names.insert(names.end(), m_resources.begin(), m_resources.end());
    }

    // Duplicate names are accepted; FindNodeInput then finds the one added first.
    void AddInput(const std::string& name, bool inEnvelope = false)
    {
        m_inputs.push_back(std::make_unique<FakeInput>(name, inEnvelope));
    }

    int32_t m_start = 0;
    int32_t m_end = 0;
    bool m_enabled = false;
    int32_t m_colour = 0;
    uint32_t m_flags = 0;
    uint32_t m_typeId = 7;
    std::vector<std::unique_ptr<FakeInput>> m_inputs;
    std::vector<std::unique_ptr<FakeEnvelope>> m_envelopes;
    std::vector<std::string> m_resources;
};

// A number property bound to nothing: it records its evaluations.
class FakeProperty : public PropertyNumber {
public:
    explicit FakeProperty(const std::string& name, int32_t channels = 1, bool integer = false)
    {
        // The default text has one zero per channel: three channels give 0,0,0. A count below one
        // still yields a single zero.
        std::string text = "0";
        for (int32_t c = 1; c < channels; ++c) text += ",0";
        if (integer)
            CreateInt(name, text, nullptr);
        else
            CreateFloat(name, text, nullptr);
    }
    void Evaluate(float time, bool apply) override
    {
        // The time is noted on each call, but only calls with apply set are counted. Before the
        // first call the time is -1.
        m_lastTime = time;
        m_evaluations += apply ? 1 : 0;
        PropertyNumber::Evaluate(time, apply);
    }

    double m_lastTime = -1.0;
    int m_evaluations = 0;
};

// Being inline, this is one shared object across all sources that include the header.
inline const char* const kTestClassId = "5A1E7C00-0000-4000-8000-00000000AB01";

struct ReceivedEvent {
    int type;
    double time;
};

// A node type that records what reaches it.
class TestNode : public Node {
public:
    explicit TestNode(std::string classId = kTestClassId, bool withRuntimeNode = false)
        : m_classId(std::move(classId))
    {
        // Without the flag the pointer stays null, and GetSceneNode passes that on.
        if (withRuntimeNode) m_runtime = std::make_unique<FakeRuntimeNode>();
        AddProperty("Attributes", new FakeProperty("Value"));
    }

    int IsInstance() const override { return 0; }
    // Writes a single line with class id, name and guid. Sub-nodes and properties are not saved,
    // which keeps the expected text short in tests of the surrounding elements.
    bool Save(SaveContext* context) override
    {
        context->GetStream()->Printf("\t\t\t<Effect classId=\"%s\" name=\"%s\" guid=\"%s\"/>\n", m_classId.c_str(),
                                     m_name.c_str(), m_guid.c_str());
        return true;
    }
    RuntimeNode* GetSceneNode() override { return m_runtime.get(); }
    // Answers null until a test sets m_isRoot, although the scene object exists from the start.
    RuntimeNode* GetRootScene() override { return m_isRoot ? &m_rootScene : nullptr; }
    std::string GetClassId() const override { return m_classId; }
    void CollectInputSlots(bool ownInputsOnly) override { m_inputs.Collect(GetSceneNode(), ownInputsOnly); }
    // Notes the local time before the base class runs, so the recorded value is the one the node
    // was given. Render and OnEvent also record first and then pass on.
    void Update(UpdateContext& context) override
    {
        ++m_updates;
        m_updateTimes.push_back(context.m_localTime);
        Node::Update(context);
    }
    void Render(FrameRenderInfo& info) override
    {
        ++m_renders;
        Node::Render(info);
    }
    // Only counts; unlike Render, it does not call the base class.
    void PostRender(FrameRenderInfo&) override { ++m_postRenders; }
    void OnEvent(Event& event) override
    {
        m_events.push_back({event.GetType(), event.m_time});
        Node::OnEvent(event);
    }
    void RebuildGraph() override { ++m_graphRebuilds; }

    // The cast holds because the constructor added Value as a FakeProperty. The qualified name
    // picks the lookup of PropertyManager itself, whatever a class in between declares.
    FakeProperty* GetValueProperty() { return static_cast<FakeProperty*>(PropertyManager::FindProperty("Attributes", "Value")); }
    int CountEvents(int type) const
    {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of matching events.
        for (const auto& e : m_events) n += e.type == type;
        return n;
    }

    std::string m_classId;
    std::unique_ptr<FakeRuntimeNode> m_runtime;
    FakeRuntimeNode m_rootScene;
    bool m_isRoot = false;
    int m_updates = 0;
    int m_renders = 0;
    int m_postRenders = 0;
    int m_graphRebuilds = 0;
    std::vector<double> m_updateTimes;
    std::vector<ReceivedEvent> m_events;
};

// Makes TestNodes of two class GUIDs through the descriptor callback.
inline intptr_t TestFactoryCallback(int32_t request, int32_t index)
{
    static const char* const ids[] = {kTestClassId, "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E"};
    // An index outside the two ids answers 0 for each request, before the request is looked at.
    if (index < 0 || index > 1) return 0;
    switch (request) {
    case Factory::REQUEST_CLASSID: return reinterpret_cast<intptr_t>(ids[index]);
    case Factory::REQUEST_NAME: case Factory::REQUEST_DESCRIPTION: case Factory::REQUEST_GROUP:
        // An empty string rather than 0, so the caller gets a valid pointer to text.
        return reinterpret_cast<intptr_t>("");
    // The pointer is converted to Node before it becomes an integer. Casting the integer back to a
    // Node pointer is then valid, which would not be certain from a TestNode address.
    case Factory::REQUEST_CREATE_EFFECT: return reinterpret_cast<intptr_t>(static_cast<Node*>(new TestNode(ids[index])));
    default: return 0;
    }
}

class TestFactory : public Factory {
public:
    TestFactory() { RegisterEffects(&TestFactoryCallback); }
};

// A load context whose current element is the root element parsed from the
// text (null when the text does not parse), for the tree readers.
inline std::unique_ptr<LoadContext> RootElementContext(const std::string& text)
{
    auto* xml = new Tessarine::Core::XmlDocument();
    // On failure the document is deleted here, since no context has received it yet.
    if (!xml->Parse(text.c_str(), 0)) {
        delete xml;
        return nullptr;
    }
    auto context = std::make_unique<LoadContext>(xml);
    // The reader starts at the first child of the parsed document, not at the document itself.
    context->SetCurrentNode(xml->GetChild(0));
    return context;
}

// A current document and a factory manager that makes TestNodes.
class DocumentFixture : public ::testing::Test {
protected:
    // Derived fixtures must call this before using m_factories or m_document, both of which are
    // null until then.
    void SetUp() override
    {
        m_factories = new FactoryManager();
        m_factories->AddFactory(new TestFactory());
        m_document = std::make_unique<Document>();
    }
    void TearDown() override
    {
        // The document goes first, so its nodes are gone before the factory manager is released.
        m_document.reset();
        m_factories->Release();
    }

    // A node with one segment [start, end) and the given name.
    static TestNode* MakeNode(const std::string& name, int32_t start, int32_t end, bool runtime = false)
    {
        TestNode* node = new TestNode(kTestClassId, runtime);
        node->SetName(name);
        AddSegment(node->GetTime(), start, end);
        return node;
    }
    // Returns the segment so that a test can go on changing it after it was added to the time.
    static TimeSegment* AddSegment(Time& time, int32_t start, int32_t end, int32_t offset = 0)
    {
        TimeSegment* segment = new TimeSegment();
        segment->SetRange(start, end);
        segment->SetLocalOffset(offset);
        time.AddSegment(segment);
        return segment;
    }
    static std::string Saved(Tessarine::Core::MemStream* stream)
    {
        // The length is passed explicitly, so the stream's bytes need no terminating zero.
        return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    }

    FactoryManager* m_factories = nullptr;
    std::unique_ptr<Document> m_document;
};

} // namespace FXBaseTest
