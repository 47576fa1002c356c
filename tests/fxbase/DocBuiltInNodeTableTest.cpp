#include "BuiltInNodeSupport.h"
#include "DocSupport.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/ValueStringNode.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"

#include <memory>
#include <map>
#include <typeinfo>

using namespace BuiltInTest;

namespace {

// The base plug-in's factory in a document's factory manager while a test
// runs: the loader creates the built-in node types through it.
class BasePlugin {
public:
    explicit BasePlugin(Document& document) : m_manager(document.GetFactoryManager())
    {
        RegisterBasePlugin(&m_factory);
        if (m_manager) m_manager->AddFactory(&m_factory);
    }
    ~BasePlugin()
    {
        if (m_manager) m_manager->RemoveFactory(&m_factory);
    }
    BasePlugin(const BasePlugin&) = delete;
    BasePlugin& operator=(const BasePlugin&) = delete;

private:
    FactoryManager* m_manager;
    Factory m_factory;
};

std::string DocumentWith(const std::string& classId)
{
    return "<Tessarine version=\"1\" isCompiledProject=\"0\" >\n"
           "\t<Scene name=\"Main\" progress=\"0\" id=\"1\">\n"
           "\t\t<Layer name=\"Layer\" expanded=\"1\" visible=\"1\" solo=\"0\" "
           "guid=\"6f1c2a80-1111-11ee-8000-0242ac120002\" colour=\"255\">\n"
           "\t\t\t<Effect classId=\"" +
           classId +
           "\" name=\"Node\" guid=\"6f1c2a80-2222-11ee-8000-0242ac120002\">\n"
           "\t\t\t</Effect>\n"
           "\t\t</Layer>\n"
           "\t</Scene>\n"
           "</Tessarine>\n";
}

Node* FirstNode(Document& document)
{
    if (document.GetNumScenes() < 1 || document.GetScene(0)->GetNumLayers() < 1) return nullptr;
    Layer* layer = document.GetScene(0)->GetLayer(0);
    return layer->GetNumNodes() > 0 ? layer->GetNode(0) : nullptr;
}

// A value different from every default: the property's position in the
// node decides it.
std::string NonDefaultText(const Property& property, int32_t position)
{
    if (property.GetPropertyType() == Property::KIND_STRING) return "text " + std::to_string(position);
    if (property.GetPropertyType() == Property::KIND_RESOURCE) return "0";
    std::string text;
    for (int32_t c = 0; c < property.GetNumChannels(); ++c) {
        if (c) text += ",";
        text += static_cast<const PropertyNumber&>(property).IsInt() ? std::to_string(2 + (position + c) % 3)
                                     : std::to_string(0.25 * double(position + c + 1));
    }
    return text;
}

void SetAllInGroup(Node& node, PropertyGroup& group, int32_t& position)
{
    for (int32_t p = 0; p < group.GetNumProperties(); ++p) {
        Property* property = group.GetProperty(p);
        property->FromText(NonDefaultText(*property, position++).c_str());
        property->Evaluate(0.0f, true);
        node.OnPropertyChanged(property);
    }
}

std::map<std::string, std::string> AllValues(Node& node)
{
    std::map<std::string, std::string> values;
    for (int32_t g = 0; g < node.GetNumGroups(); ++g) {
        PropertyGroup* group = node.GetGroup(g);
        for (int32_t p = 0; p < group->GetNumProperties(); ++p) {
            std::string text;
            group->GetProperty(p)->ToString(text);
            values[group->GetName() + "/" + group->GetProperty(p)->GetName()] = text;
        }
    }
    return values;
}

} // namespace

// Every built-in node type is created by its class GUID, keeps the values
// of all its properties through a save and a load, and comes back as the
// same type.
TEST(DocBuiltInNodeTableTest, EveryTypeSavesAndLoadsItsProperties)
{
    int32_t built = 0;
    for (int32_t i = 0; i < kNumBaseNodeTypes; ++i) {
        const BaseNodeType* type = GetBaseNodeType(i);
        if (!type->m_create) continue;
        ++built;
        SCOPED_TRACE(type->m_name);
        auto document = TessTest::NewDocument();
        BasePlugin plugin(*document);
        ASSERT_TRUE(TessTest::Parse(*document, DocumentWith(type->m_classId)));
        Node* node = FirstNode(*document);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetClassId(), type->m_classId);

        // "Attributes" first: counts there decide the other groups.
        int32_t position = 0;
        if (PropertyGroup* attributes = node->FindGroup("Attributes")) SetAllInGroup(*node, *attributes, position);
        if (node->FindGroup("Table")) {
            Property* count = node->FindProperty("Attributes", "Num Table Entries");
            count->FromText("3");
            count->Evaluate(0.0f, true);
            node->OnPropertyChanged(count);
        }
        for (int32_t g = 0; g < node->GetNumGroups(); ++g)
            if (node->GetGroup(g)->GetName() != "Attributes") SetAllInGroup(*node, *node->GetGroup(g), position);
        const std::map<std::string, std::string> saved = AllValues(*node);

        const std::string text = TessTest::SaveToText(*document);
        auto again = TessTest::NewDocument();
        BasePlugin pluginAgain(*again);
        ASSERT_TRUE(TessTest::Parse(*again, text));
        Node* loaded = FirstNode(*again);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(typeid(*loaded), typeid(*node));
        EXPECT_EQ(AllValues(*loaded), saved);
    }
    EXPECT_GE(built, 33);
}

// A document may hold more values for a number than its node has room
// for: the node keeps the values its member holds, drops the rest with a
// record, and evaluating it leaves the members that follow intact.
TEST(DocBuiltInNodeTableTest, ExtraValuesInADocumentNeverReachPastTheMember)
{
    std::string ten = "1.5";
    for (int i = 2; i <= 10; ++i) ten += "," + std::to_string(i);
    for (const std::string& values : {std::string("1.5,3,7"), ten}) {
        SCOPED_TRACE(values);
        TessTest::LogCapture log(true);
        auto document = TessTest::NewDocument();
        BasePlugin plugin(*document);
        std::string text = DocumentWith("FA2FC04F-3E82-4F90-8582-A6ED1D7CABD0"); // Value As Text
        const std::string properties = "<PropertyManager><GRP name=\"Attributes\"><PRP name=\"Value\" value=\"" +
                                       values + "\"/><PRP name=\"Decimal Point\" value=\",\"/></GRP></PropertyManager>";
        text.insert(text.find("</Effect>"), properties);
        ASSERT_TRUE(TessTest::Parse(*document, text));
        auto* node = dynamic_cast<ValueStringNode*>(FirstNode(*document));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Text(*node, "Value"), "1.500000");
        EXPECT_TRUE(log.Contains("extra values dropped"));
        node->EvaluateProperties(0.0f, 0.0f);
        EXPECT_FLOAT_EQ(node->m_value, 1.5f);
        EXPECT_EQ(node->m_decimalPlaces, 4);
        EXPECT_EQ(node->m_decimalPoint, ",");
        EXPECT_EQ(node->m_digitSeparator, "");
    }
}
