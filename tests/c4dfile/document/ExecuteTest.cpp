// The document's execute walk with recording hooks: the order of
// materials, layers and objects, and which object runs for each cache rule.

#include "DocumentFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/SceneElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace C4DDocumentTest;

namespace
{

using ExLog = std::vector<std::string>;

// The test picks the result. The label is logged before the result is returned, so an object that
// answers false still appears in the log; the row "failed object falls back to the stored cache"
// needs this to see "object" before "stored".
class ExObject : public BaseObject
{
public:
    ExObject(ExLog& log, std::string name, bool result, int32_t type = 5140)
        : BaseObject(type), m_log(log), m_label(std::move(name)), m_result(result)
    {
    }
    bool Execute() override
    {
        m_log.push_back(m_label);
        return m_result;
    }

private:
    // A reference to the log inside ExDocument, so objects, layers and materials append to one
    // list and their relative order can be compared.
    ExLog& m_log;
    std::string m_label;
    bool m_result;
};

class ExLayer : public LayerObject
{
public:
    ExLayer(ExLog& log, std::string name) : m_log(log), m_label(std::move(name)) {}
    bool Execute() override
    {
        m_log.push_back("layer " + m_label);
        return true;
    }

private:
    ExLog& m_log;
    std::string m_label;
};

class ExMaterial : public Material
{
public:
    ExMaterial(ExLog& log, std::string name) : m_log(log), m_label(std::move(name)) {}
    bool Execute() override
    {
        m_log.push_back("material " + m_label);
        return true;
    }

private:
    ExLog& m_log;
    std::string m_label;
};

class ExDocument : public BaseDocument
{
public:
    bool ExecuteBegin() override
    {
        // Both tests rely on this entry: the first expects it ahead of the materials, the second
        // removes it before comparing.
        log.push_back("begin");
        return true;
    }
    ExLog log;
};

// A cache list holding one object.
RootObject* ExCache(BaseObject* object)
{
    // The list comes back as a raw pointer. CacheRules passes it straight to a cache setter and
    // never deletes it, nor the object inside.
    auto* list = new RootObject;
    list->InsertLast(object);
    return list;
}

} // namespace

TEST(C4DExecute, MaterialsThenLayersThenObjectsDepthFirst)
{
    ExDocument document;
    ExLog& log = document.log;
    document.GetMaterials()->InsertLast(new ExMaterial(log, "m1"));
    document.GetMaterials()->InsertLast(new ExMaterial(log, "m2"));
    auto* outer = new ExLayer(log, "outer");
    // "inner" is expected between "outer" and "last": a layer's children run before its next
    // sibling.
    outer->GetChildLayers()->InsertLast(new ExLayer(log, "inner"));
    document.GetLayers()->InsertLast(outer);
    document.GetLayers()->InsertLast(new ExLayer(log, "last"));
    auto* parent = new ExObject(log, "parent", true);
    auto* child = new ExObject(log, "child", true);
    // Three levels on one branch plus a second child tell depth first from breadth first:
    // "grandchild" has to come before "second child", and "sibling" after the whole branch.
    child->InsertChildLast(new ExObject(log, "grandchild", true));
    parent->InsertChildLast(child);
    parent->InsertChildLast(new ExObject(log, "second child", true));
    document.GetObjects()->InsertLast(parent);
    document.GetObjects()->InsertLast(new ExObject(log, "sibling", true));
    ASSERT_TRUE(document.Execute());
    const ExLog expected = {"begin",       "material m1", "material m2", "layer outer",  "layer inner", "layer last",
                            "parent",      "child",       "grandchild",  "second child", "sibling"};
    EXPECT_EQ(log, expected);
}

TEST(C4DExecute, CacheRules)
{
    struct Case {
        const char* what;
        bool useStoredCaches;
        int32_t type;
        bool objectBit;     // 0x200 on the object
        bool objectResult;  // what the object's Execute answers
        bool primary;       // a primary cache ("primary")
        bool secondary;     // a secondary cache ("stored")
        bool secondaryBit;  // 0x200 on the stored cache
        bool storedPrimary; // the stored cache has a primary cache ("stored primary")
        ExLog expected;
    };
    // The last four rows each change one condition of "marked chain runs the stored cache's
    // cache": the document switch, the bit on the stored cache, the bit on the object, and the
    // type (5140 for 5154). With any one of them missing, the plain run {"object", "child"} is
    // back. "child" ends every expected list, so whatever is chosen for the object must not stop
    // the walk into its children.
    const Case cases[] = {
            {"primary cache instead of the object", false, 5140, false, true, true, true, false, false, {"primary", "child"}},
            {"failed object falls back to the stored cache", false, 5140, false, false, false, true, false, false,
             {"object", "stored", "child"}},
            {"successful object ignores the stored cache", false, 5140, false, true, false, true, false, false,
             {"object", "child"}},
            {"marked chain runs the stored cache's cache", true, 5154, true, true, false, true, true, true,
             {"stored primary", "child"}},
            {"marked chain without a cache below runs nothing", true, 5154, true, true, false, true, true, false,
             {"child"}},
            {"marked object without stored cache runs nothing", true, 1001091, true, true, false, false, false, false,
             {"child"}},
            {"stored caches off", false, 5154, true, true, false, true, true, true, {"object", "child"}},
            {"stored cache not marked", true, 5154, true, true, false, true, false, true, {"object", "child"}},
            {"object not marked", true, 5154, false, true, false, true, true, true, {"object", "child"}},
            {"not a plug-in object", true, 5140, true, true, false, true, true, true, {"object", "child"}},
    };
    for (const Case& c : cases) {
        ExDocument document;
        ExLog& log = document.log;
        document.SetUseStoredCaches(c.useStoredCaches ? 1 : 0);
        auto* object = new ExObject(log, "object", c.objectResult, c.type);
        if (c.objectBit) object->SetBit(0x200);
        if (c.primary) object->SetPrimaryCacheList(ExCache(new ExObject(log, "primary", true)));
        if (c.secondary) {
            auto* stored = new ExObject(log, "stored", true);
            if (c.secondaryBit) stored->SetBit(0x200);
            // This cache hangs below the stored cache, not below the object. When the marked chain
            // applies, it runs and "stored" itself stays out of the log.
            if (c.storedPrimary) stored->SetPrimaryCacheList(ExCache(new ExObject(log, "stored primary", true)));
            object->SetSecondaryCacheList(ExCache(stored));
        }
        object->InsertChildLast(new ExObject(log, "child", true));
        document.GetObjects()->InsertLast(object);
        // Drops whatever the setup may have logged, so that the first entry after Execute is
        // "begin".
        log.clear();
        ASSERT_TRUE(document.Execute());
        // Erasing at begin() of an empty vector is undefined, so the test stops here if nothing
        // was logged.
        ASSERT_FALSE(log.empty());
        log.erase(log.begin()); // "begin"
        EXPECT_EQ(log, c.expected) << c.what;
    }
}
