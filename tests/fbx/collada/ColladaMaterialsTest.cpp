// The COLLADA reader's shading chain: effects to Lambert and Phong materials (shading models, values, parameter
// references and their overrides), transparency modes, textures through sampler and surface declarations, image
// paths, material binding on nodes, the parameter scopes, and CgFX effects. Each test parses a small inline document
// and calls the reader's builders on it.
#include "sdk/fbx/collada/ColladaParamScope.h"
#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

// String helpers assemble a COLLADA document, the fixture's Load parses it in memory, and the
// tests then ask the reader for a material or image by id and compare its properties, its
// connections and the messages reported on the way. The manager, scene and reader are shared by
// the fixture's methods and made anew by SetUp; table tests call TearDown and SetUp for each row,
// so that the repeated ids "mat" and "img" and the collected messages start afresh. Loading has to
// come before resolving, and resolving before looking for the messages of the build. The document
// name below is never opened: its folder /data/scenes is what relative paths are joined to.
const char* const kFolderFile = "/data/scenes/room.dae";

// The arguments are raw XML and go in unescaped. Their order is not the document's: images come
// third here but are written first, ahead of the effects that name them. An empty argument leaves
// an empty library element, and the scene instances the visual scene "vs" that holds the nodes.
std::string Document(const std::string& effects, const std::string& materials, const std::string& images = "",
                     const std::string& nodes = "")
{
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\">\n<library_images>" +
           images + "</library_images>\n<library_effects>" + effects + "</library_effects>\n<library_materials>" +
           materials + "</library_materials>\n<library_visual_scenes><visual_scene id=\"vs\">" + nodes +
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#vs\"/></scene>\n"
           "</COLLADA>\n";
}

// The parameters are declared in the profile, ahead of the technique that refers to them. The
// effect's name gets the suffix "-name", so a material called "mat" in a test cannot have taken
// its name from the effect "fx".
std::string Effect(const std::string& id, const std::string& technique, const std::string& newparams = "")
{
    return "<effect id=\"" + id + "\" name=\"" + id + "-name\"><profile_COMMON>" + newparams +
           "<technique sid=\"common\">" + technique + "</technique></profile_COMMON></effect>";
}

// The "#" of the url is added here, so the effect is passed as a bare id. An id no effect has,
// such as "missing", makes a dangling reference. Id and name are equal here; only the peer
// documents tell the two apart ("Wood-material" against "Wood").
std::string MaterialXml(const std::string& id, const std::string& effect, const std::string& setparams = "")
{
    return "<material id=\"" + id + "\" name=\"" + id + "\"><instance_effect url=\"#" + effect + "\">" + setparams +
           "</instance_effect></material>";
}

// The path is put in as it stands, blanks and percent escapes included, because trimming and
// decoding them is what the path test checks.
std::string ImageXml(const std::string& id, const std::string& initFrom)
{
    return "<image id=\"" + id + "\"><init_from>" + initFrom + "</init_from></image>";
}

// A sampler "<id>-sampler" over a surface "<id>-surface" of the image.
std::string SamplerChain(const std::string& id, const std::string& image)
{
    // Two lookups by sid, then one by image id: with "wood" and "wood-img", a texture naming
    // "wood-sampler" leads to "wood-surface" and from there to the image "wood-img".
    return "<newparam sid=\"" + id + "-surface\"><surface type=\"2D\"><init_from>" + image +
           "</init_from></surface></newparam><newparam sid=\"" + id + "-sampler\"><sampler2D><source>" + id +
           "-surface</source></sampler2D></newparam>";
}

// Holds one reader with its manager, scene and error state. SetUp and TearDown may be called again
// from inside a test; pointers taken from the previous round must not be used after that.
class ColladaMaterialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        // The returned pointer is not kept: Messages gets at the notification object through the
        // manager. Without one, Messages gives an empty list and each HasMessage is false.
        FbxUserNotification::Create(manager, "", "");
        // The reader is given the address of the status member, which SetUp does not replace. The
        // member is declared before the reader and so outlives it.
        reader = std::make_unique<FbxFileReaderCollada>(*manager, 0, &status);
    }
    void TearDown() override
    {
        // The reader was built on a reference to the manager, so it has to go first. The scene
        // pointer is left as it is and is valid again only after the next SetUp.
        reader.reset();
        manager->Destroy();
    }

    // Parses the document and indexes it; the builders are then called by hand.
    void Load(const std::string& text, const char* fileName = kFolderFile)
    {
        // An ASSERT in a helper leaves only the helper, not the test that called it, so the tests
        // check the objects they fetch for null themselves. The text is mostly a temporary that is
        // gone once the call ends, while elements are resolved later: the reader has to work from
        // its parsed document, not from this buffer. A null file name stands for a document
        // without a folder.
        ASSERT_TRUE(reader->OpenMemory(text.data(), text.size(), fileName));
        ASSERT_TRUE(reader->ReadDocument(scene, reader->GetRoot()));
    }

    // Null means either that the id gave no object or that the object is no surface material;
    // tests that care about the reason look at the messages. The class is checked before the cast
    // because the resolver returns a plain FbxObject.
    FbxSurfaceMaterial* Material(const char* id)
    {
        FbxObject* object = reader->ResolveElement(kColladaLibraryMaterials, id);
        if (!object || !object->Is(FbxSurfaceMaterial::StaticClassId())) return nullptr;
        return static_cast<FbxSurfaceMaterial*>(object);
    }

    // Asking again for an image a material already uses gives the same object, which is why the
    // tests can compare connected textures with this result by pointer.
    FbxFileTexture* Image(const char* id)
    {
        FbxObject* object = reader->ResolveElement(kColladaLibraryImages, id);
        if (!object || !object->Is(FbxFileTexture::StaticClassId())) return nullptr;
        return static_cast<FbxFileTexture*>(object);
    }

    // Lists the file reading messages in the order they were recorded, from the start of the
    // current manager. Without a notification object or an entry for file reading the list is
    // empty rather than an error.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        FbxUserNotification* report = manager->GetNotificationTarget();
        FbxNotificationEntry* entry = report ? report->GetEntryById(FbxUserNotification::eFileIONotify) : nullptr;
        for (int32_t i = 0; entry && i < entry->GetDetailCount(); ++i) out.push_back(entry->GetDetail(i)->GetChars());
        return out;
    }
    // Compares whole messages, not parts of them, so the text has to include the "Warning: " or
    // "ERROR: " in front and any closing punctuation.
    bool HasMessage(const std::string& text) const
    {
        for (const std::string& message : Messages())
            if (message == text) return true;
        return false;
    }

    // Made by SetUp and destroyed by TearDown; the scene and the materials the tests fetch are not
    // to be used beyond that.
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    // Filled by the reader through the pointer it gets in SetUp. Code 0 is what the tests expect
    // when nothing but warnings came up.
    FbxErrorState status;
    std::unique_ptr<FbxFileReaderCollada> reader;
};

// Lets typed members such as RenderAPI be read as a plain property, through GetText instead of
// their own accessors.
FbxText TextOf(const FbxObjectProperty& property) { return property.GetText(); }

// The values start at -1, which no test expects, so a property that writes nothing fails instead
// of passing by chance. The tolerance forgives the rounding of sums like 1 - 0.4 but not a detour
// through float, which would put 0.1 off by more than 1e-9.
void ExpectDouble3(const FbxObjectProperty& property, double x, double y, double z)
{
    double value[3] = {-1, -1, -1};
    property.GetDouble3(value);
    EXPECT_NEAR(value[0], x, 1e-12);
    EXPECT_NEAR(value[1], y, 1e-12);
    EXPECT_NEAR(value[2], z, 1e-12);
}

// ---- shading models and values ----

struct ShadingRow {
    // Used as the tag itself, opening and closing, so its spelling and case reach the reader
    // unchanged.
    const char* element;
    // True expects a Lambert that is not a Phong, false expects a Phong.
    bool lambert;
    const char* warning; // null: no conversion warning
};

// One set of values is given to each shading element, so the rows differ only in the class that is
// built and in which values that class can take.
TEST_F(ColladaMaterialsTest, ShadingModelsAndValues)
{
    // "Lambert" with a capital has to behave just like "lambert", without a conversion warning.
    // "blinn" and "constant" have no class of their own here and become Phong with a warning that
    // quotes the element.
    const ShadingRow rows[] = {
            {"lambert", true, nullptr},
            {"Lambert", true, nullptr},
            {"phong", false, nullptr},
            {"blinn", false, "Warning: A <material> element with type \"blinn\" is converted to Phong material."},
            {"constant", false, "Warning: A <material> element with type \"constant\" is converted to Phong material."},
    };
    for (const ShadingRow& row : rows) {
        SCOPED_TRACE(row.element);
        // The test framework has already run SetUp once, so the first round throws that unused set
        // away; its own TearDown later ends the last round.
        TearDown();
        SetUp();
        const std::string e = row.element;
        // Each element carries a different value, so a value landing in the wrong property shows
        // up. <glow> is no parameter the reader knows and has to be reported in each row.
        const std::string technique = "<" + e +
                                      "><emission><color>0.1 0.2 0.3 1</color></emission>"
                                      "<ambient><color>0.4 0.5 0.6 1</color></ambient>"
                                      "<diffuse><color>0.7 0.8 0.9 1</color></diffuse>"
                                      "<specular><color>0.25 0.5 0.75 1</color></specular>"
                                      "<shininess><float>42</float></shininess>"
                                      "<reflective><color>0.3 0.3 0.3 1</color></reflective>"
                                      "<reflectivity><float>0.5</float></reflectivity>"
                                      "<index_of_refraction><float>1.5</float></index_of_refraction>"
                                      "<glow><float>1</float></glow></" +
                                      e + ">";
        Load(Document(Effect("fx", technique), MaterialXml("mat", "fx")));
        FbxSurfaceMaterial* material = Material("mat");
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), "mat");
        // The document's id is kept on the material as a property of its own, next to the name.
        EXPECT_EQ(material->FindProperty("COLLADA_ID").GetText(), FbxText("mat"));
        // Phong derives from Lambert, so the Lambert check below holds for both classes and only
        // this one tells them apart.
        EXPECT_EQ(material->Is(FbxSurfacePhong::StaticClassId()), !row.lambert);
        EXPECT_TRUE(material->Is(FbxSurfaceLambert::StaticClassId()));
        ExpectDouble3(material->FindProperty("EmissiveColor"), 0.1, 0.2, 0.3);
        ExpectDouble3(material->FindProperty("AmbientColor"), 0.4, 0.5, 0.6);
        ExpectDouble3(material->FindProperty("DiffuseColor"), 0.7, 0.8, 0.9);
        // The colour carries the whole value and the factor stays 1; any other factor would scale
        // the colour a second time.
        EXPECT_EQ(material->FindProperty("DiffuseFactor").GetDouble(), 1.0);
        EXPECT_EQ(material->FindProperty("EmissiveFactor").GetDouble(), 1.0);
        EXPECT_TRUE(HasMessage("Warning: Material parameter not supported: glow"));
        if (row.lambert) {
            // A Lambert has no such property at all, so the lookup gives an invalid one, and the
            // elements that do not fit are named in warnings instead of being dropped silently.
            EXPECT_FALSE(material->FindProperty("SpecularColor").IsValid());
            EXPECT_TRUE(HasMessage("Warning: Material parameter not supported: specular"));
            EXPECT_TRUE(HasMessage("Warning: Material parameter not supported: shininess"));
        } else {
            ExpectDouble3(material->FindProperty("SpecularColor"), 0.25, 0.5, 0.75);
            EXPECT_EQ(material->FindProperty("ShininessExponent").GetDouble(), 42.0);
            ExpectDouble3(material->FindProperty("ReflectionColor"), 0.3, 0.3, 0.3);
            // <reflectivity> goes to the factor while <reflective> goes to the colour, so 0.5 must
            // not be multiplied into the 0.3 checked above.
            EXPECT_EQ(material->FindProperty("ReflectionFactor").GetDouble(), 0.5);
            EXPECT_FALSE(HasMessage("Warning: Material parameter not supported: specular"));
        }
        if (row.warning) {
            EXPECT_TRUE(HasMessage(row.warning));
        }
        // Counts the conversion warnings, each comparison adding 0 or 1. This catches a warning
        // given twice, and one given in a row that expects none, neither of which HasMessage can
        // show.
        int conversions = 0;
        for (const std::string& message : Messages()) conversions += message.find("converted to Phong") != std::string::npos;
        EXPECT_EQ(conversions, row.warning ? 1 : 0);
        // Conversions and unsupported parameters are warnings only and leave the error code at 0.
        EXPECT_EQ(status.GetCode(), 0);
    }
}

// Four of the five materials come to nothing, each for a different reason: a technique without a
// child, an effect without a profile, an effect that does not exist, and no <instance_effect>.
// Each has to give null and leave the reader usable for the next one.
TEST_F(ColladaMaterialsTest, EffectShapesThatBuildNoMaterial)
{
    Load(Document(Effect("image-first", "<image id=\"i\"/><phong/>") + Effect("empty", "") +
                          "<effect id=\"no-profile\"/>",
                  MaterialXml("m1", "image-first") + MaterialXml("m2", "empty") +
                          MaterialXml("m3", "no-profile") +
                          MaterialXml("m4", "missing") + "<material id=\"m5\"/>"));
    // The technique's first element child is the shading element, whatever it is.
    FbxSurfaceMaterial* first = Material("m1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Is(FbxSurfacePhong::StaticClassId()));
    // The <phong> behind the <image> is not looked at: the type quoted is that of the first child,
    // and the material is a Phong only because unknown types are converted to it.
    EXPECT_TRUE(HasMessage("Warning: A <material> element with type \"image\" is converted to Phong material."));
    EXPECT_EQ(Material("m2"), nullptr);
    EXPECT_EQ(Material("m3"), nullptr);
    EXPECT_EQ(Material("m4"), nullptr);
    EXPECT_TRUE(HasMessage("ERROR: No <effect> element with ID \"missing\" exists."));
    EXPECT_EQ(Material("m5"), nullptr);
    EXPECT_TRUE(HasMessage("ERROR: No <instance_effect> element found for the <material> element with ID \"m5\""));
    // The parameter scopes are all closed again.
    EXPECT_EQ(reader->GetParamScopes().Depth(), 0u);
}

// ---- transparency ----

struct TransparencyRow {
    const char* name;
    const char* elements;
    // False expects the material to keep its defaults; the three numbers are then not looked at.
    bool written;
    // The expected TransparentColor, where 0 is opaque and 1 fully transparent.
    double r, g, b;
};

TEST_F(ColladaMaterialsTest, TransparencyModes)
{
    // The colour times the transparency is the opacity with A_ONE and RGB_ONE, the transparency itself with A_ZERO
    // and RGB_ZERO; a missing colour is opaque white, a missing transparency 1.
    const TransparencyRow rows[] = {
            {"RGB_ZERO", "<transparent opaque=\"RGB_ZERO\"><color>0.2 0.4 0.6 1</color></transparent>"
                         "<transparency><float>0.5</float></transparency>",
             true, 0.1, 0.2, 0.3},
            {"A_ONE alpha 0.25", "<transparent><color>0 0 0 0.25</color></transparent>"
                                 "<transparency><float>1</float></transparency>",
             true, 0.75, 0.75, 0.75},
            {"A_ONE alpha 1, half", "<transparent opaque=\"A_ONE\"><color>1 1 1 1</color></transparent>"
                                    "<transparency><float>0.5</float></transparency>",
             true, 0.5, 0.5, 0.5},
            {"A_ONE without transparency", "<transparent opaque=\"A_ONE\"><color>1 1 1 0.4</color></transparent>",
             true, 0.6, 0.6, 0.6},
            {"transparency without colour", "<transparency><float>0.3</float></transparency>", true, 0.7, 0.7, 0.7},
            {"RGB_ZERO without transparency", "<transparent opaque=\"RGB_ZERO\"><color>0.2 0.4 0.6 1</color>"
                                              "</transparent>",
             true, 0.2, 0.4, 0.6},
            {"A_ZERO", "<transparent opaque=\"A_ZERO\"><color>0 0 0 0.5</color></transparent>"
                       "<transparency><float>0.5</float></transparency>",
             true, 0.25, 0.25, 0.25},
            {"RGB_ONE", "<transparent opaque=\"RGB_ONE\"><color>0.2 0.4 0.6 1</color></transparent>", true, 0.8,
             0.6, 0.4},
            {"three-value colour", "<transparent opaque=\"RGB_ZERO\"><color>0.2 0.4 0.6</color></transparent>", true,
             0.2, 0.4, 0.6},
            {"nothing given", "<transparent opaque=\"RGB_ZERO\"/>", false, 0, 0, 0},
            {"unknown mode", "<transparent opaque=\"RGB_HALF\"><color>1 1 1 1</color></transparent>", false, 0, 0, 0},
    };
    for (const TransparencyRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // The std::string is needed: two plain character pointers cannot be joined with +.
        Load(Document(Effect("fx", std::string("<phong>") + row.elements + "</phong>"),
                      MaterialXml("mat", "fx")));
        FbxSurfaceMaterial* material = Material("mat");
        ASSERT_NE(material, nullptr);
        auto* phong = static_cast<FbxSurfacePhong*>(material);
        if (row.written) {
            ExpectDouble3(phong->TransparentColor, row.r, row.g, row.b);
            // Colour and transparency are already multiplied into TransparentColor, so the factor
            // has to be 1 or the transparency would count twice.
            EXPECT_EQ(phong->TransparencyFactor.GetDouble(), 1.0);
        } else {
            // The defaults of a new material stay.
            FbxSurfacePhong* fresh = FbxSurfacePhong::Create(manager, "fresh");
            // The defaults are taken from a new material instead of being written out here, and
            // are compared bit for bit, since an untouched value needs no tolerance.
            double expected[3], actual[3];
            fresh->TransparentColor.GetDouble3(expected);
            phong->TransparentColor.GetDouble3(actual);
            EXPECT_EQ(std::memcmp(expected, actual, sizeof actual), 0);
            EXPECT_EQ(phong->TransparencyFactor.GetDouble(), fresh->TransparencyFactor.GetDouble());
        }
    }
    // Sees only the messages of the last row, because each row starts with a new manager. The row
    // with the unknown mode therefore has to stay last in the table.
    EXPECT_TRUE(HasMessage("Warning: Invalid opaque mode \"RGB_HALF\""));
}

// ---- parameters ----

TEST_F(ColladaMaterialsTest, ParamReferencesAndSetparamOverrides)
{
    // These are the effect's own values: "plain" takes them as they are, while "red" replaces both
    // through its <setparam> elements.
    const std::string newparams = "<newparam sid=\"tint\"><float4>0.1 0.2 0.3 0.9</float4></newparam>"
                                  "<newparam sid=\"gloss\"><float>12</float></newparam>";
    // Covers a reference that is declared, one that is not (<ambient>), and a parameter element
    // with no content at all (<specular/>).
    const std::string technique = "<phong><diffuse><param ref=\"tint\"/></diffuse>"
                                  "<shininess><param ref=\"gloss\"/></shininess>"
                                  "<ambient><param ref=\"undeclared\"/></ambient>"
                                  "<specular/></phong>";
    const std::string materials =
            MaterialXml("plain", "fx") +
            MaterialXml("red", "fx",
                                           "<setparam ref=\"tint\"><float4>1 0 0 1</float4></setparam>"
                                           "<setparam ref=\"gloss\"><float>80</float></setparam>");
    Load(Document(Effect("fx", technique, newparams), materials));

    // Both materials are built before any value is checked, so an override of "red" that leaked
    // into "plain" would be seen. Casting a null pointer gives null, so the checks below still
    // catch a material that was not built.
    auto* plain = static_cast<FbxSurfacePhong*>(Material("plain"));
    auto* red = static_cast<FbxSurfacePhong*>(Material("red"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(red, nullptr);
    // Two materials on one effect are two FBX materials, each with its own name and values.
    EXPECT_NE(plain, red);
    EXPECT_STREQ(plain->GetName(), "plain");
    EXPECT_STREQ(red->GetName(), "red");
    // A float4 gives red, green and blue; its fourth value is dropped.
    ExpectDouble3(plain->Diffuse, 0.1, 0.2, 0.3);
    EXPECT_EQ(plain->Shininess.GetDouble(), 12.0);
    ExpectDouble3(red->Diffuse, 1, 0, 0);
    EXPECT_EQ(red->Shininess.GetDouble(), 80.0);
    // A reference to nothing declared leaves the property as it was.
    FbxSurfacePhong* fresh = FbxSurfacePhong::Create(manager, "fresh");
    double expected[3], actual[3];
    fresh->Ambient.GetDouble3(expected);
    plain->Ambient.GetDouble3(actual);
    EXPECT_EQ(std::memcmp(expected, actual, sizeof actual), 0);
    // A value element without a value sets zero.
    ExpectDouble3(plain->Specular, 0, 0, 0);
    // The empty element sets the colour to zero, not the factor.
    EXPECT_EQ(plain->SpecularFactor.GetDouble(), 1.0);
    // Each build has to close the scopes it opened; one left open would let the overrides of this
    // material reach the next.
    EXPECT_EQ(reader->GetParamScopes().Depth(), 0u);
}

// Works on the scope stack alone, with bare elements and without the fixture's reader. "a" is
// declared in both scopes, "b" and the <setparam> only in the outer one.
TEST_F(ColladaMaterialsTest, ParamScopesSearchInnermostFirst)
{
    const std::string text = "<r><outer><newparam sid=\"a\"><float>1</float></newparam>"
                             "<newparam sid=\"b\"><float>2</float></newparam>"
                             "<setparam ref=\"a\"><float>3</float></setparam></outer>"
                             "<inner><newparam sid=\"a\"><float>4</float></newparam></inner></r>";
    // The document belongs to this test. The scopes and the lookups hand out pointers into it, so
    // it is freed last, after the final lookup.
    xmlDocPtr document = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(document);
    xmlNodePtr outer = ColladaDom::FindChildElement(root, "outer");
    xmlNodePtr inner = ColladaDom::FindChildElement(root, "inner");
    // The -1 stays when nothing is read and differs from the numbers 1 to 4 used in the document.
    auto value = [](xmlNodePtr element) {
        double number = -1;
        ColladaDom::ReadElementDouble(element, number);
        return number;
    };

    ColladaParamScope scopes;
    scopes.Pop(); // nothing open: nothing happens
    EXPECT_EQ(scopes.FindNewParam("a"), nullptr);
    scopes.Push(outer);
    {
        // The guard pushes the inner scope and pops it at the end of the block, which is why the
        // depth goes from 2 back to 1 without a call to Pop.
        ColladaParamScope::Guard guard(scopes, inner);
        EXPECT_EQ(scopes.Depth(), 2u);
        // The inner declaration hides the outer 1. "b" is not declared inside, so the search goes
        // on outwards and finds 2. Overrides are looked up apart from declarations: "a" as a
        // <setparam> is 3, even though a nearer <newparam> exists.
        EXPECT_EQ(value(scopes.FindNewParam("a")), 4);
        EXPECT_EQ(value(scopes.FindNewParam("b")), 2);
        EXPECT_EQ(value(scopes.FindSetParam("a")), 3);
        ASSERT_EQ(scopes.SetParams().size(), 1u);
    }
    EXPECT_EQ(scopes.Depth(), 1u);
    EXPECT_EQ(value(scopes.FindNewParam("a")), 1);
    EXPECT_EQ(scopes.FindNewParam(nullptr), nullptr);
    // A null element may be pushed and is looked past: "a" is still found in the outer scope.
    // After the two pops nothing is open, so "b" and the list of overrides are gone.
    scopes.Push(nullptr);
    EXPECT_EQ(value(scopes.FindNewParam("a")), 1);
    scopes.Pop();
    scopes.Pop();
    EXPECT_EQ(scopes.FindNewParam("b"), nullptr);
    EXPECT_TRUE(scopes.SetParams().empty());
    xmlFreeDoc(document);
}

// ---- textures and images ----

TEST_F(ColladaMaterialsTest, TexturesThroughSamplerAndSurface)
{
    // Three images for four textures, each reached another way: through sampler and surface, by
    // the image's id directly, through a sampler whose surface is missing, and on the transparent
    // colour.
    const std::string images = ImageXml("wood-img", "tex/wood.png") + ImageXml("stone-img", "stone.png") +
                               ImageXml("bare-img", "bare.png");
    const std::string newparams = SamplerChain("wood", "wood-img") +
                                  "<newparam sid=\"lost-sampler\"><sampler2D><source>nowhere</source></sampler2D>"
                                  "</newparam>";
    const std::string technique =
            "<blinn><diffuse><texture texture=\"wood-sampler\" texcoord=\"UVSET0\"/></diffuse>"
            "<ambient><texture texture=\"bare-img\" texcoord=\"UVSET0\"/></ambient>"
            "<specular><texture texture=\"lost-sampler\" texcoord=\"UVSET0\"/></specular>"
            "<transparent opaque=\"A_ONE\"><texture texture=\"stone-img\" texcoord=\"UVSET0\"/></transparent>"
            "</blinn>";
    Load(Document(Effect("fx", technique, newparams), MaterialXml("mat", "fx"), images));
    // The cast to Phong holds because <blinn> is converted to Phong.
    auto* material = static_cast<FbxSurfacePhong*>(Material("mat"));
    ASSERT_NE(material, nullptr);

    FbxFileTexture* wood = Image("wood-img");
    ASSERT_NE(wood, nullptr);
    EXPECT_STREQ(wood->GetName(), "wood-img");
    EXPECT_STREQ(wood->GetFileName(), "/data/scenes/tex/wood.png");
    ASSERT_EQ(material->Diffuse.GetSrcObjectCount(), 1);
    // Compared by pointer: the material has to be connected to the one texture made for the image,
    // not to a copy of it.
    EXPECT_EQ(material->Diffuse.GetSrcObject(0), wood);
    // Without a sampler the attribute names the image.
    ASSERT_EQ(material->Ambient.GetSrcObjectCount(), 1);
    EXPECT_EQ(material->Ambient.GetSrcObject(0), Image("bare-img"));
    // A sampler whose surface is not declared keeps the sampler's name, which is no image.
    EXPECT_EQ(material->Specular.GetSrcObjectCount(), 0);
    EXPECT_TRUE(HasMessage("ERROR: No <image> element with ID \"lost-sampler\" exists."));
    ASSERT_EQ(material->TransparentColor.GetSrcObjectCount(), 1);
    // The warning about the mode does not cost the texture: it is still connected, only the A_ONE
    // meaning is not carried over.
    EXPECT_EQ(material->TransparentColor.GetSrcObject(0), Image("stone-img"));
    EXPECT_TRUE(HasMessage("Warning: Unsupported opaque mode for transparent texture: \"A_ONE\""));
}

// Both textures name the image "img" and so share one texture object, and the settings of the
// <ambient> texture replace those of the <diffuse> one. That is why the first texture's FALSE for
// wrapU does not survive.
TEST_F(ColladaMaterialsTest, MayaTextureSettingsOfTheLastTextureRead)
{
    auto texture = [](const char* wrapU, const char* blend) {
        return std::string("<texture texture=\"img\" texcoord=\"CHANNEL0\"><extra><technique profile=\"MAYA\">"
                           "<wrapU sid=\"wrapU0\">") +
               wrapU + "</wrapU><wrapV sid=\"wrapV0\">TRUE</wrapV><blend_mode>" + blend +
               "</blend_mode><mirrorU>FALSE</mirrorU></technique></extra></texture>";
    };
    const std::string technique = "<phong><diffuse>" + texture("FALSE", "NONE") + "</diffuse><ambient>" +
                                  texture("true", "MULTIPLY") + "</ambient></phong>";
    Load(Document(Effect("fx", technique), MaterialXml("mat", "fx"), ImageXml("img", "a.png")));
    ASSERT_NE(Material("mat"), nullptr);
    FbxFileTexture* img = Image("img");
    ASSERT_NE(img, nullptr);
    // "true" and "TRUE" both count as repeat, so the case of the word does not matter.
    EXPECT_EQ(img->ReadWrapModeU(), FbxTexture::eRepeat);
    EXPECT_EQ(img->ReadWrapModeV(), FbxTexture::eRepeat);
    // The unknown MULTIPLY ends as additive, together with the warning checked below.
    EXPECT_EQ(img->ReadBlendMode(), FbxTexture::eAdditive);
    EXPECT_EQ(img->ReadMaterialUse(), FbxFileTexture::eModelMaterial);
    EXPECT_TRUE(HasMessage("Warning: Texture blend mode not recognized: MULTIPLY"));
    // The element is reported for being there, whatever it says: its value here is FALSE.
    EXPECT_TRUE(HasMessage("Warning: This texture parameter not supported: mirrorU"));
}

struct ImagePathRow {
    const char* initFrom;
    const char* documentFile; // null: read from memory without a name
    // Empty when the path cannot be used; the row then also expects the warning about it.
    const char* fileName;
    // Null leaves the relative name unchecked.
    const char* relativeName;
};

// In the first row the scheme goes, "C|" becomes "C:" and %20 a blank, and the relative name gets
// backslashes. A blank written as such ends the path, so "a b.png" is read as "a", while blanks
// around the path are trimmed. %41 decodes to "A", and the ".." in front of it is kept, not folded
// into the folder.
TEST_F(ColladaMaterialsTest, ImagePathsFromInitFrom)
{
    const ImagePathRow rows[] = {
            {"file:///C|/tex/wood%20dark.png", kFolderFile, "C:/tex/wood dark.png", "C:\\tex\\wood dark.png"},
            {"a b.png", kFolderFile, "/data/scenes/a", "a"},
            {"tex/wood.png", kFolderFile, "/data/scenes/tex/wood.png", "tex\\wood.png"},
            {"  ../shared/%41.png  ", kFolderFile, "/data/scenes/../shared/A.png", "..\\shared\\A.png"},
            // An absolute POSIX path stays itself, with or without the file scheme.
            {"file:///home/u/x.png", kFolderFile, "/home/u/x.png", "/home/u/x.png"},
            {"/home/u/x.png", kFolderFile, "/home/u/x.png", "/home/u/x.png"},
            {"file://server/share/x.png", kFolderFile, "//server/share/x.png", "\\\\server\\share\\x.png"},
            // The scheme is taken off only at the start.
            {"tex/file:///x.png", kFolderFile, "tex/file:///x.png", nullptr},
            // Without a document folder a relative path stays relative.
            {"tex/x.png", nullptr, "tex/x.png", "tex\\x.png"},
            // Malformed escapes and escaped NUL bytes give no path.
            {"x%4.png", kFolderFile, "", ""},
            {"x%zz.png", kFolderFile, "", ""},
            {"x%00.png", kFolderFile, "", ""},
    };
    for (const ImagePathRow& row : rows) {
        SCOPED_TRACE(row.initFrom);
        TearDown();
        SetUp();
        Load(Document("", "", ImageXml("img", row.initFrom)), row.documentFile);
        FbxFileTexture* texture = Image("img");
        // A path that cannot be used still gives a texture object, with both names empty; only an
        // image without <init_from> gives none, as checked after the loop.
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetFileName(), row.fileName);
        if (row.relativeName) {
            EXPECT_STREQ(texture->GetRelativeFileName(), row.relativeName);
        }
        // Checked both ways: the warning has to be there when the file name is empty and absent in
        // the other rows.
        EXPECT_EQ(HasMessage("Warning: Image img names no usable file."), row.fileName[0] == '\0');
    }
    TearDown();
    SetUp();
    Load(Document("", "", "<image id=\"none\" name=\"n\"/>"));
    EXPECT_EQ(Image("none"), nullptr);
    EXPECT_TRUE(HasMessage("ERROR: Image none has no input file."));
}

// ---- binding on nodes ----

TEST_F(ColladaMaterialsTest, BindMaterialsKeepsSymbolsAndIndicesTogether)
{
    // Three instances of one geometry: the first with five bindings, the second with none, the
    // third with its bindings under a profile's <technique>. Among the five, "lost" names nothing,
    // "image" names an element that is no material, and "second" gives its target without the "#".
    const std::string node =
            "<node id=\"n\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
            "<instance_material symbol=\"first\" target=\"#a\"><bind_vertex_input semantic=\"UVSET0\" "
            "input_semantic=\"TEXCOORD\" input_set=\"0\"/></instance_material>"
            "<instance_material symbol=\"lost\" target=\"#missing\"/>"
            "<instance_material symbol=\"second\" target=\"b\"/>"
            "<instance_material symbol=\"again\" target=\"#a\"/>"
            "<instance_material symbol=\"image\" target=\"#img\"/>"
            "</technique_common></bind_material></instance_geometry>"
            "<instance_geometry url=\"#g\"/>"
            "<instance_geometry url=\"#g\"><bind_material><technique profile=\"X\">"
            "<instance_material symbol=\"other\" target=\"#b\"/></technique></bind_material></instance_geometry>"
            "</node>";
    Load(Document(Effect("fx", "<lambert/>"),
                  MaterialXml("a", "fx") + MaterialXml("b", "fx"),
                  ImageXml("img", "x.png"), node));
    xmlNodePtr visual = ColladaDom::FindChildElement(
            ColladaDom::FindChildElement(reader->GetRoot(), "library_visual_scenes"), "visual_scene");
    xmlNodePtr nodeElement = ColladaDom::FindChildElement(visual, "node");
    xmlNodePtr bound = ColladaDom::FindChildElement(nodeElement, "instance_geometry");
    // The last argument is the sibling to search after, so the second and third instances are
    // reached from the one before.
    xmlNodePtr unbound = ColladaDom::FindChildElement(nodeElement, "instance_geometry", bound);
    xmlNodePtr profiled = ColladaDom::FindChildElement(nodeElement, "instance_geometry", unbound);

    FbxNode* target = FbxNode::Create(manager, "target");
    FbxStringList symbols;
    // Bindings that do not resolve are left out without making the call fail. The indices come out
    // as "first" 0, "second" 1 and "again" 0.
    EXPECT_TRUE(reader->BindMaterials(target, bound, symbols));
    ASSERT_EQ(target->GetMaterialCount(), 2);
    EXPECT_STREQ(target->GetMaterial(0)->GetName(), "a");
    EXPECT_STREQ(target->GetMaterial(1)->GetName(), "b");
    // Unresolved materials leave no gap; a material bound twice is one material named by both symbols.
    ASSERT_EQ(symbols.GetCount(), 3);
    EXPECT_STREQ(symbols.GetStringAt(0), "first");
    EXPECT_EQ(symbols.GetReferenceAt(0), 0);
    EXPECT_STREQ(symbols.GetStringAt(1), "second");
    EXPECT_EQ(symbols.GetReferenceAt(1), 1);
    EXPECT_STREQ(symbols.GetStringAt(2), "again");
    EXPECT_EQ(symbols.GetReferenceAt(2), 0);
    EXPECT_TRUE(HasMessage("ERROR: No <material> element with ID \"missing\" exists."));

    // Without <bind_material> the node keeps its materials and the list is empty.
    symbols.Add("stale");
    // The list is emptied even when there is nothing to bind; the "stale" symbol added before
    // would otherwise survive with an index that belongs to no binding.
    EXPECT_TRUE(reader->BindMaterials(target, unbound, symbols));
    EXPECT_EQ(symbols.GetCount(), 0);
    EXPECT_EQ(target->GetMaterialCount(), 2);

    // A profile <technique> stands in for <technique_common>; the node's earlier materials are detached.
    EXPECT_TRUE(reader->BindMaterials(target, profiled, symbols));
    // One, not three: "a" and "b" from the first call are taken off the node before "b" is put on
    // again, so the new symbol's index counts from 0.
    ASSERT_EQ(target->GetMaterialCount(), 1);
    EXPECT_STREQ(target->GetMaterial(0)->GetName(), "b");
    ASSERT_EQ(symbols.GetCount(), 1);
    EXPECT_STREQ(symbols.GetStringAt(0), "other");
}

// ---- CgFX ----

TEST_F(ColladaMaterialsTest, CgfxEffectWithSetparams)
{
    // The first effect offers a <phong> as well as the import, and the import has to win. Its
    // first <extra> has another profile and must be passed over. The second effect has no common
    // profile at all and an import path with a drive.
    const std::string effect =
            "<effect id=\"cg\" name=\"cg\"><profile_COMMON><technique sid=\"t\"><phong/></technique></profile_COMMON>"
            "<extra><technique profile=\"OTHER\"/></extra><extra type=\"import\"><technique profile=\"NVIDIA_FXCOMPOSER\"><import url=\"shaders/glass.cgfx\" "
            "compiler_options=\"\" profile=\"CGFX\"/></technique></extra></effect>"
            "<effect id=\"cg-abs\"><extra type=\"import\"><technique profile=\"NVIDIA_FXCOMPOSER\">"
            "<import url=\"C:/fx/metal.cgfx\"/></technique></extra></effect>";
    // One override of each kind of value; each becomes a property of the material and an entry in
    // the binding table.
    const std::string setparams = "<setparam ref=\"Count\"><int>7</int></setparam>"
                                  "<setparam ref=\"Gain\"><float>0.5</float></setparam>"
                                  "<setparam ref=\"Tint\"><float3>0.1 0.2 0.3</float3></setparam>"
                                  "<setparam ref=\"World\"><float4x4>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</float4x4>"
                                  "</setparam>"
                                  "<setparam ref=\"Label\"><string>front back</string></setparam>"
                                  "<setparam ref=\"Map\"><surface type=\"2D\"><init_from>img</init_from></surface>"
                                  "</setparam>";
    Load(Document(effect,
                  MaterialXml("glass", "cg", setparams) +
                          MaterialXml("metal", "cg-abs"),
                  ImageXml("img", "map.png")));
    FbxSurfaceMaterial* glass = Material("glass");
    ASSERT_NE(glass, nullptr);
    // Phong derives from Lambert, so this rules out both: the <phong> in the common profile was
    // not used.
    EXPECT_FALSE(glass->Is(FbxSurfaceLambert::StaticClassId()));
    auto* implementation = static_cast<FbxImplementation*>(glass->GetDefaultImplementation());
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(implementation->GetName(), "glass_Implementation");
    EXPECT_EQ(TextOf(implementation->RenderAPI), FbxText("OpenGL"));
    EXPECT_EQ(TextOf(implementation->RenderAPIVersion), FbxText("1.5"));
    EXPECT_EQ(TextOf(implementation->Language), FbxText("CGFX"));
    EXPECT_EQ(TextOf(implementation->LanguageVersion), FbxText("1.5"));
    FbxBindingTable* table = implementation->GetRootTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TextOf(table->TargetType), FbxText("shader"));
    // A relative import is joined to the document's folder and still stored as the relative URL,
    // with the absolute one left empty. The import with a drive, checked at the end, goes to the
    // absolute URL instead.
    EXPECT_EQ(TextOf(table->DescRelativeURL), FbxText("/data/scenes/shaders/glass.cgfx"));
    EXPECT_TRUE(TextOf(table->DescAbsoluteURL).IsEmpty());

    // The entries follow the order of the <setparam> elements and use the parameter's name on both
    // sides of the binding.
    ASSERT_EQ(table->EntryCount(), 6u);
    const char* names[] = {"Count", "Gain", "Tint", "World", "Label", "Map"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(table->EntryAt(i)->GetSource(), names[i]);
        EXPECT_STREQ(table->EntryAt(i)->GetDestination(), names[i]);
    }
    EXPECT_EQ(glass->FindProperty("Count").GetInt(), 7);
    EXPECT_EQ(glass->FindProperty("Gain").GetFloat(), 0.5f);
    ExpectDouble3(glass->FindProperty("Tint"), 0.1, 0.2, 0.3);
    double world[16];
    // COLLADA writes the translation 5 6 7 at the ends of the first three rows, at indices 3, 7
    // and 11; transposed it stands at 12, 13 and 14. The zero at index 3 shows the values were
    // moved, not copied.
    glass->FindProperty("World").GetMatrix(world);
    // Read transposed: the translation lands in the last row.
    EXPECT_EQ(world[12], 5);
    EXPECT_EQ(world[13], 6);
    EXPECT_EQ(world[14], 7);
    EXPECT_EQ(world[3], 0);
    // Only the first word of the string is kept.
    EXPECT_EQ(glass->FindProperty("Label").GetText(), FbxText("front"));
    FbxObjectProperty map = glass->FindProperty("Map");
    // A surface has no value to store: the property is connected to the image's texture instead.
    ASSERT_EQ(map.GetSrcObjectCount(), 1);
    EXPECT_EQ(map.GetSrcObject(0), Image("img"));

    FbxSurfaceMaterial* metal = Material("metal");
    ASSERT_NE(metal, nullptr);
    FbxBindingTable* metalTable = static_cast<FbxImplementation*>(metal->GetDefaultImplementation())->GetRootTable();
    ASSERT_NE(metalTable, nullptr);
    EXPECT_EQ(TextOf(metalTable->DescAbsoluteURL), FbxText("C:/fx/metal.cgfx"));
    // Without any <setparam> the table exists but stays empty.
    EXPECT_EQ(metalTable->EntryCount(), 0u);
}

// ---- documents written by the peers ----

TEST_F(ColladaMaterialsTest, PeerDocumentsTexturedMaterials)
{
    // Files from other programs, with ids and names that differ, and read from disk so that the
    // folder comes from a real path.
    struct PeerRow {
        const char* file;
        const char* material;
        const char* name;
        bool lambert;
        const char* image;
    };
    const PeerRow rows[] = {
            {"blender_keys.dae", "Wood-material", "Wood", true, "checker"},
            {"assimp_box.dae", "Checker", "Checker", false, "Checker-diffuse-image"},
    };
    for (const PeerRow& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = TessTest::SourceDir() + "/tests/data/collada/" + row.file;
        // Skipping ends the whole test, so a missing file also leaves out the rows after it.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no peer document " << path;
        TearDown();
        SetUp();
        ASSERT_TRUE(reader->OpenFile(path.c_str()));
        ASSERT_TRUE(reader->ReadDocument(scene, reader->GetRoot()));
        FbxSurfaceMaterial* material = Material(row.material);
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), row.name);
        EXPECT_EQ(material->Is(FbxSurfacePhong::StaticClassId()), !row.lambert);
        FbxObjectProperty diffuse = material->FindProperty("DiffuseColor");
        ASSERT_EQ(diffuse.GetSrcObjectCount(), 1);
        FbxFileTexture* texture = Image(row.image);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(diffuse.GetSrcObject(0), texture);
        // The texture lies next to the document, so its full name is the document's folder plus
        // the file name, and its relative name is the file name alone.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        EXPECT_EQ(std::string(texture->GetFileName()), folder + "/checker.png");
        EXPECT_STREQ(texture->GetRelativeFileName(), "checker.png");
        // Opaque: A_ONE with an opaque white and transparency 1, or no transparency at all.
        double transparent[3] = {-1, -1, -1};
        material->FindProperty("TransparentColor").GetDouble3(transparent);
        // Compared exactly, since 1 - 1 * 1 leaves no rounding. The three channels start at -1, so
        // a property that is not read fails here.
        EXPECT_EQ(transparent[0], 0.0);
        EXPECT_EQ(status.GetCode(), 0);
    }
}

} // namespace
} // namespace Tessarine::fbx
