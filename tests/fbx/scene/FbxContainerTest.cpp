/*
 * Checks how container templates read XML files and keep extend paths, and which properties
 * containers, scene references, environments and metadata objects start with. The fixture gives
 * each test a fresh manager and a temporary folder of its own. Write puts a file there for the
 * parser, and Take turns the parser's heap texts into plain strings while emptying the list for
 * the next parse. In the template test one template object is used throughout, so each parse also
 * shows what became of the document held before it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxEnvironment.h"
#include "sdk/fbx/scene/FbxMetadata.h"
#include "sdk/fbx/scene/FbxSceneReference.h"

using namespace Tessarine::fbx;

namespace {

// The framework builds a new fixture object for each test, so neither the manager nor the folder
// is shared between tests.
class FbxContainerCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        // A fatal failure in SetUp makes the framework skip the test body, which is why the tests
        // use manager and folder without checking them.
        ASSERT_NE(manager, nullptr);
        // mkdtemp needs the six trailing X characters and overwrites them in place. The pattern is
        // therefore a mutable string, and folder is copied from it only after the call.
        std::string pattern = ::testing::TempDir() + "fbx_container_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        manager->Destroy();
        std::filesystem::remove_all(folder);
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. The parser can open the path as soon as it is returned.
        std::ofstream(path) << text;
        return path;
    }
    // Copies the characters out before DeleteAll, because the list's texts are heap objects owned
    // by the caller. The list is empty afterwards and can be passed to the next parse.
    static std::vector<std::string> Take(FbxDynArray<FbxText*>& list)
    {
        std::vector<std::string> texts;
        for (const FbxText* t : list) texts.emplace_back(t->GetChars());
        list.DeleteAll();
        return texts;
    }

    FbxManager* manager = nullptr;
    std::string folder;
};

TEST_F(FbxContainerCase, TemplateFilesListTheExtendedTemplates)
{
    FbxContainer* container = FbxContainer::Create(manager, "Box");
    ASSERT_NE(container, nullptr);
    // The container comes with a template from its creation, and the template takes over the
    // container's name.
    FbxContainerTemplate* tmpl = container->GetContainerTemplate();
    ASSERT_NE(tmpl, nullptr);
    EXPECT_STREQ(tmpl->GetName(), "Box");

    // Mixes elements that count with ones that must be skipped. The first template yields A and B
    // around an unrelated element, the second yields an empty text for an extends without
    // attribute, and notatemplate yields nothing: A, B and "" per pass.
    const std::string good = Write("good.xml", "<?xml version=\"1.0\"?>\n<templates>\n"
                                               " <template name=\"t\"><extends template=\"A\"/><other/>"
                                               "<extends template=\"B\"/></template>\n"
                                               " <!-- a comment --><template><extends/></template>\n"
                                               " <notatemplate><extends template=\"X\"/></notatemplate>\n"
                                               "</templates>\n");
    FbxDynArray<FbxText*> out;
    EXPECT_TRUE(tmpl->ParseTemplateFile(good.c_str(), out));
    EXPECT_TRUE(tmpl->HasTemplateDocument());
    // Parsing twice appends twice; the list is the caller's.
    EXPECT_TRUE(tmpl->ParseTemplateFile(good.c_str(), out));
    EXPECT_EQ(Take(out), (std::vector<std::string>{"A", "B", "", "A", "B", ""}));

    const std::string otherRoot = Write("other.xml", "<root><template><extends template=\"A\"/></template></root>");
    // A well-formed file with a different root element still parses successfully; it simply
    // contributes no entries.
    EXPECT_TRUE(tmpl->ParseTemplateFile(otherRoot.c_str(), out));
    EXPECT_EQ(out.GetCount(), 0);

    // Missing and malformed files leave no document and add nothing.
    const std::string broken = Write("broken.xml", "<templates><template>");
    EXPECT_FALSE(tmpl->ParseTemplateFile(broken.c_str(), out));
    // The document of the previous successful parse must not survive a failed one.
    EXPECT_FALSE(tmpl->HasTemplateDocument());
    EXPECT_FALSE(tmpl->ParseTemplateFile((folder + "/missing.xml").c_str(), out));
    EXPECT_FALSE(tmpl->ParseTemplateFile(nullptr, out));
    EXPECT_EQ(out.GetCount(), 0);

    // Entities are never expanded, nor external files or the network reached: the attribute keeps no secret.
    Write("secret.txt", "SECRET");
    const std::string entities =
            Write("entities.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE templates [\n"
                                  " <!ENTITY inner \"expanded\">\n <!ENTITY outer SYSTEM \"secret.txt\">\n"
                                  " <!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">\n]>\n"
                                  "<templates><template><extends template=\"a&inner;b\"/>&outer;&net;"
                                  "<extends template=\"c\">&outer;</extends></template></templates>\n");
    EXPECT_TRUE(tmpl->ParseTemplateFile(entities.c_str(), out));
    // The reference inside the attribute contributes no characters, so "a&inner;b" is read as
    // "ab". The second entry comes from the attribute alone, not from the content of its element.
    EXPECT_EQ(Take(out), (std::vector<std::string>{"ab", "c"}));
    // An external entity inside an attribute is not well-formed: no document.
    const std::string external = Write("external.xml", "<!DOCTYPE templates [<!ENTITY outer SYSTEM \"secret.txt\">]>"
                                                       "<templates><template><extends template=\"&outer;\"/>"
                                                       "</template></templates>");
    EXPECT_FALSE(tmpl->ParseTemplateFile(external.c_str(), out));
    EXPECT_EQ(out.GetCount(), 0);

    // The element helpers.
    xmlNodePtr root = FbxXmlReadMemory("<e a=\"v\">one<![CDATA[two]]><x>not</x>three</e>", 0, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(FbxContainerTemplate::ElementText(root).GetChars(), "onetwothree");
    EXPECT_STREQ(FbxContainerTemplate::ElementAttribute(root, "a").GetChars(), "v");
    // An absent attribute, a null name and a null element are all answered with an empty text, so
    // a caller cannot tell them from an attribute that is present but empty.
    EXPECT_STREQ(FbxContainerTemplate::ElementAttribute(root, "b").GetChars(), "");
    EXPECT_STREQ(FbxContainerTemplate::ElementAttribute(root, nullptr).GetChars(), "");
    EXPECT_STREQ(FbxContainerTemplate::ElementAttribute(nullptr, "a").GetChars(), "");
    // Frees the whole document through its root node, so root must not be used after this line.
    FbxXmlFreeDocumentOf(root);

    // Extend paths.
    EXPECT_EQ(tmpl->AddExtendTemplatePath("p0"), 0);
    EXPECT_EQ(tmpl->AddExtendTemplatePath(nullptr), 1);
    EXPECT_EQ(tmpl->GetExtendTemplateCount(), 2);
    EXPECT_STREQ(tmpl->GetExtendTemplatePathAt(0), "p0");
    EXPECT_STREQ(tmpl->GetExtendTemplatePathAt(1), "");
    // Null marks an index past the end, which keeps it distinct from the empty path stored at
    // index 1.
    EXPECT_EQ(tmpl->GetExtendTemplatePathAt(2), nullptr);
    tmpl->ClearExtendTemplatePath();
    EXPECT_EQ(tmpl->GetExtendTemplateCount(), 0);

    // The template outlives its container and keeps what it parsed until its own teardown.
    tmpl->AddExtendTemplatePath("kept");
    tmpl->ParseTemplateFile(good.c_str(), out);
    // Called for its cleanup alone: the parse above filled the list with heap texts that would
    // otherwise leak.
    Take(out);
    const int before = manager->ObjectCount();
    container->Destroy();
    // The count drops by exactly one, for the container itself. Its template is still alive, which
    // the next line needs.
    EXPECT_EQ(manager->ObjectCount(), before - 1);
    EXPECT_STREQ(tmpl->GetExtendTemplatePathAt(0), "kept");
    // Destroyed while it still holds a parsed document and an extend path, so its teardown runs
    // with both present.
    tmpl->Destroy();
}

TEST_F(FbxContainerCase, PropertiesOfTheDescriptiveClasses)
{
    FbxContainer* container = FbxContainer::Create(manager, "c");
    ASSERT_NE(container, nullptr);
    for (const char* name : {"templateName", "templatePath", "templateVersion", "viewName"}) {
        EXPECT_TRUE(container->FindProperty(name).IsValid()) << name;
    }
    const FbxObjectProperty made =
            container->CreateProperty("extra", FbxDataTypeHandle(FbxDataTypeIndex::Integer), "label");
    ASSERT_TRUE(made.IsValid());
    EXPECT_TRUE(container->FindProperty("extra").IsValid());
    const FbxObjectProperty again =
            container->CreateProperty("extra", FbxDataTypeHandle(FbxDataTypeIndex::Integer), "label");
    // Four built-in properties plus "extra" make 5. The second request with the same name returned
    // a valid property without adding a sixth.
    EXPECT_EQ(container->GetPropertyCount(), 5);
    EXPECT_TRUE(again.IsValid());
    FbxContainerTemplate* tmpl = container->GetContainerTemplate();
    for (const char* name : {"containerTemplateName", "containerTemplatePath", "containerTemplatePackageName",
                             "containerTemplateVersion"}) {
        EXPECT_TRUE(tmpl->FindProperty(name).IsValid()) << name;
    }

    FbxSceneReference* reference = FbxSceneReference::Create(manager, "ref");
    ASSERT_NE(reference, nullptr);
    for (const FbxSceneReference::FbxBoolMember* flag :
         {&reference->IsLoaded, &reference->IsLocked, &reference->IsOriginalProxy, &reference->IsActiveProxy}) {
        // Starts at the opposite of the expected value, so a getter that reports success without
        // writing is noticed. The depth of -1 and the text "x" below serve the same purpose.
        bool value = true;
        ASSERT_TRUE(flag->Get(value));
        EXPECT_FALSE(value);
    }
    int32_t depth = -1;
    ASSERT_TRUE(reference->ReferenceDepth.Get(depth));
    EXPECT_EQ(depth, 0);
    FbxText text("x");
    ASSERT_TRUE(reference->ProxyTag.Get(text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(reference->GetPropertyCount(), 10);
    const char* expectedOrder[] = {
            "ReferenceFilePath", "ReferenceNameSpace", "ReferenceNodeName", "ReferenceDepth",   "IsLoaded",
            "IsLocked",          "IsOriginalProxy",    "IsActiveProxy",     "ProxyManagerName", "ProxyTag"};
    int i = 0;
    // The bound on i keeps the index inside the ten names even if the count check above has
    // failed, since that check does not end the test.
    for (FbxObjectProperty p = reference->GetFirstProperty(); p.IsValid() && i < 10; p = reference->GetNextProperty(p))
        EXPECT_STREQ(p.GetName().GetChars(), expectedOrder[i++]);

    FbxEnvironment* environment = FbxEnvironment::Create(manager, "env");
    ASSERT_NE(environment, nullptr);
    // The query answers false without the property, and again once it exists but is unset. Only
    // storing true in it changes the answer.
    EXPECT_FALSE(environment->ProvidesLighting());
    FbxObjectProperty lighting =
            FbxObjectProperty::Create(environment, FbxDataTypeHandle(FbxDataTypeIndex::Bool), "ProvidesLighting");
    ASSERT_TRUE(lighting.IsValid());
    EXPECT_FALSE(environment->ProvidesLighting());
    const bool on = true;
    // The value travels as an untyped address, so the type argument has to match the variable
    // behind it, here a bool.
    ASSERT_TRUE(lighting.SetValue(&on, kFbxBoolType));
    EXPECT_TRUE(environment->ProvidesLighting());
    EXPECT_STREQ(environment->GetClassId().GetName(), "FbxEnvironment");

    FbxObjectMetaData* meta = FbxObjectMetaData::Create(manager, "meta");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetPropertyCount(), 0);
    EXPECT_STREQ(meta->GetClassId().GetName(), "FbxObjectMetaData");
}

} // namespace
