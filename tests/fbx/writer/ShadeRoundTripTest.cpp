// Materials, textures and media through the writers and back through our readers: a Lambert and a Phong material,
// a layered texture over two file textures and a video whose file is
// embedded, written as FBX 7.5 binary and ASCII and as FBX 6.1, read back and compared in one table. The written
// scene is the same after every write; an FBX 6 document that is not a scene holds each layered texture once.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TempFolder.h"
#include "writer/Fbx6WriterScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

using Facts = std::map<std::string, std::string>;

// Joins the values with single spaces, so {0.5, 0.25} gives "0.5 0.25". The stream's default
// precision keeps six significant digits, so two values that differ only beyond those become the
// same text and compare as equal.
std::string Numbers(std::initializer_list<double> values)
{
    std::ostringstream out;
    // The stream position is 0 only before the first value, which therefore gets no space in
    // front.
    for (double value : values) out << (out.tellp() > 0 ? " " : "") << value;
    return out.str();
}

// For properties of three components only; single numbers such as "DiffuseFactor" go through
// GetDouble and Numbers instead.
std::string Colour(const FbxObject& object, const char* name)
{
    double value[3] = {0.0, 0.0, 0.0};
    object.FindProperty(name).GetDouble3(value);
    return Numbers({value[0], value[1], value[2]});
}

// The bytes of a file named in the library's path form (a drive letter before the disk path).
std::string FileBytes(std::string path)
{
    // "C:\tmp\clip.avi" becomes "\tmp\clip.avi" here and "/tmp/clip.avi" after the loop. A path
    // without a drive letter keeps its start.
    if (path.size() > 2 && path[1] == ':') path = path.substr(2);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string, not an error, so a caller has to make
    // sure that empty text can't pass for a match.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the first match among the objects connected directly to the scene's root property, or
// null. The class test has to accept derived classes, since Clay and Gloss are looked up as
// FbxSurfaceMaterial. It also has to come with the right class id, because SceneFacts casts the
// result statically.
FbxObject* FindObject(FbxScene* scene, const FbxClassHandle& classId, const char* name)
{
    const FbxObjectProperty& root = scene->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (object->Is(classId) && std::string(object->GetName()) == name) return object;
    }
    return nullptr;
}

// What the table compares, from the scene as built or as read back.
Facts SceneFacts(FbxScene* scene)
{
    Facts facts;
    if (auto* clay = FindObject(scene, FbxSurfaceMaterial::StaticClassId(), "Clay")) {
        // The lookup accepts any surface material, so the class name is a fact of its own: a
        // Lambert read back as another kind of material shows here.
        facts["Clay class"] = clay->GetClassId().GetName();
        facts["Clay diffuse"] = Colour(*clay, "DiffuseColor");
        facts["Clay diffuse factor"] = Numbers({clay->FindProperty("DiffuseFactor").GetDouble()});
        facts["Clay transparency"] = Numbers({clay->FindProperty("TransparencyFactor").GetDouble()});
    }
    if (auto* gloss = FindObject(scene, FbxSurfaceMaterial::StaticClassId(), "Gloss")) {
        facts["Gloss class"] = gloss->GetClassId().GetName();
        facts["Gloss specular"] = Colour(*gloss, "SpecularColor");
        facts["Gloss shininess"] = Numbers({gloss->FindProperty("ShininessExponent").GetDouble()});
        // Colour and factor stay apart, as "1 1 1 x 0.5". A product alone would hide a factor that
        // had been multiplied into the colour.
        facts["Gloss reflection"] = Colour(*gloss, "ReflectionColor") + " x "
                                    + Numbers({gloss->FindProperty("ReflectionFactor").GetDouble()});
    }
    if (auto* wood = static_cast<FbxFileTexture*>(FindObject(scene, FbxFileTexture::StaticClassId(), "Wood"))) {
        // The file's own name, an absolute disk path: read back exactly as written.
        facts["Wood file"] = wood->GetFileName();
        facts["Wood relative file"] = wood->GetRelativeFileName();
        facts["Wood media"] = wood->MediaNameText().GetChars();
        facts["Wood placement"] = Numbers({wood->GetUVTranslation().x, wood->GetUVTranslation().y,
                                           wood->GetUVScaling().x, wood->GetUVScaling().y});
        facts["Wood alpha source"] = std::to_string(wood->GetAlphaSource());
        facts["Wood cropping"] = Numbers({double(wood->GetCropping1()), double(wood->GetCropping2()),
                                          double(wood->GetCropping3()), double(wood->GetCropping4())});
    }
    if (auto* stack = static_cast<FbxLayeredTexture*>(FindObject(scene, FbxLayeredTexture::StaticClassId(), "Stack"))) {
        std::string modes, alphas;
        for (int32_t i = 0; i < stack->GetLayerRecordCount(); ++i) {
            // Neither -1 is a value the scene sets, so a getter that leaves its output untouched
            // shows up in the text.
            int32_t mode = -1;
            double alpha = -1.0;
            stack->GetTextureBlendMode(i, mode);
            stack->GetTextureAlpha(i, alpha);
            // One entry per layer in layer order, so swapped layers change the text. The alphas of
            // the built stack read "0.5 0.25".
            modes += (i ? " " : "") + std::to_string(mode);
            alphas += (i ? " " : "") + Numbers({alpha});
        }
        facts["Stack blend modes"] = modes;
        facts["Stack alphas"] = alphas;
    }
    if (auto* clip = static_cast<FbxVideo*>(FindObject(scene, FbxVideo::StaticClassId(), "Clip"))) {
        // The file a read clip names is the one its embedded content was extracted to.
        facts["Clip content"] = FileBytes(clip->GetFileName().GetChars());
        facts["Clip mip map"] = clip->GetUseMipMap() ? "1" : "0";
    }
    return facts;
}

// The first line where two scene accounts differ, with the object it belongs to.
void ExpectSameLines(const std::string& before, const std::string& after)
{
    std::istringstream a(before), b(after);
    // owner holds the latest line of the first account that doesn't start with two spaces. The
    // indented lines below it are taken as that object's details, so a differing detail is
    // reported with its object.
    std::string lineA, lineB, owner;
    while (std::getline(a, lineA)) {
        if (!std::getline(b, lineB)) lineB = "<end>";
        if (lineA.rfind("  ", 0) != 0) owner = lineA;
        if (lineA != lineB) {
            ADD_FAILURE() << "scene changed in " << owner << "\n before: " << lineA << "\n after:  " << lineB;
            // Only the first difference is reported, because one added or dropped line would shift
            // all those after it.
            return;
        }
    }
    // Reached when every line of the first account matched; a line left over in the second one is
    // something that was added.
    EXPECT_FALSE(std::getline(b, lineB)) << "scene changed: " << lineB;
}

// Each test starts with a manager, export settings that embed media, three small media files on
// disk and a filled scene. The tests don't destroy the scenes and documents they make; these go
// with the manager in TearDown.
class ShadeRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        SetExportOption("EMBEDDED", true);
        temp.Write("maps/wood.png", "wood");
        temp.Write("maps/bark.png", "bark");
        // These bytes are what "Clip content" has to show after a read. The file must exist before
        // a write embeds it.
        temp.Write("media/clip.avi", "clip-bytes-0123");
        scene = BuildScene(FbxScene::Create(manager, "Scene"));
    }
    void TearDown() override { manager->Destroy(); }

    // Walks the path Export, AdvOptGrp, Fbx and creates each level that is missing, so it works on
    // fresh settings as well as on ones that already hold the groups.
    void SetExportOption(const char* name, bool value)
    {
        const FbxValueType& group = FbxDataTypeHandle(FbxDataTypeIndex::Compound);
        FbxObjectProperty fbx = settings->FindPropertyByPath("Export");
        if (!fbx.IsValid()) fbx = settings->AddRoot("Export", group);
        for (const char* level : {"AdvOptGrp", "Fbx"}) {
            const FbxObjectProperty child = fbx.FindChild(level);
            // fbx moves down one level per pass and ends as the "Fbx" group, the parent of the
            // option.
            fbx = child.IsValid() ? child : settings->AddGroup(fbx, level, group);
        }
        if (!fbx.FindChild(name).IsValid())
            settings->AddOption(fbx, name, FbxDataTypeHandle(FbxDataTypeIndex::Bool), nullptr, &value);
        // Also needed when the option existed already, since the value given to AddOption above
        // reaches only a newly made one.
        settings->SetBoolOption((std::string("Export|AdvOptGrp|Fbx|") + name).c_str(), value);
    }

    // The shading objects, made in the document.
    template <typename Document>
    Document* BuildScene(Document* document)
    {
        // A template so that the same objects can go into an FbxScene or a plain FbxDocument, with
        // the caller getting its own type back.
        auto* clay = FbxSurfaceLambert::CreateIn(document, "Clay");
        const double clayDiffuse[3] = {0.5, 0.25, 0.125};
        clay->FindProperty("DiffuseColor").SetDouble3(clayDiffuse);
        clay->FindProperty("DiffuseFactor").SetDouble(0.8);
        clay->FindProperty("TransparencyFactor").SetDouble(0.25);
        auto* gloss = FbxSurfacePhong::CreateIn(document, "Gloss");
        const double specular[3] = {0.2, 0.3, 0.4};
        const double white[3] = {1.0, 1.0, 1.0};
        gloss->FindProperty("SpecularColor").SetDouble3(specular);
        gloss->FindProperty("ShininessExponent").SetDouble(20.0);
        // White has a mean of 1, so the legacy reflectivity is 1 x 0.5 = 0.5. If the factor were
        // counted twice it would be 0.25, which the round trip test can tell apart.
        gloss->FindProperty("ReflectionColor").SetDouble3(white);
        gloss->FindProperty("ReflectionFactor").SetDouble(0.5);

        auto* wood = FbxFileTexture::CreateIn(document, "Wood");
        wood->SetFileName(temp.Disk("maps/wood.png").c_str());
        wood->AssignRelativeFileName("maps/wood.png");
        wood->AssignMediaName("WoodClip");
        wood->SetUVTranslation(FbxVec2d(0.25, 0.5));
        wood->SetUVScaling(FbxVec2d(2.0, 3.0));
        wood->SetAlphaSource(FbxTexture::eBlack);
        // Four different numbers, so that two exchanged sides can't go unnoticed.
        wood->SetCropping(1, 2, 3, 4);
        // Bark has no facts of its own in SceneFacts. It serves as the second layer of the stack
        // and as the second "Texture" record of the document test.
        auto* bark = FbxFileTexture::CreateIn(document, "Bark");
        bark->SetFileName(temp.Disk("maps/bark.png").c_str());

        auto* stack = FbxLayeredTexture::CreateIn(document, "Stack");
        // The order of connection matters: Wood is layer 0 and Bark is layer 1, which are the
        // indices used for the blend modes and alphas below.
        stack->RootProperty().ConnectSrcObject(wood);
        stack->RootProperty().ConnectSrcObject(bark);
        stack->SetTextureBlendMode(0, FbxLayeredTexture::eScreen);
        stack->SetTextureBlendMode(1, FbxLayeredTexture::eAdditive);
        stack->SetTextureAlpha(0, 0.5);
        stack->SetTextureAlpha(1, 0.25);

        auto* clip = FbxVideo::CreateIn(document, "Clip");
        clip->SetFileName(temp.Disk("media/clip.avi").c_str());
        clip->SetUseMipMap(true);
        return document;
    }

    bool Write(FbxObject* document, const char* description, const char* version, const std::string& path)
    {
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(version);
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(description);
        bool ok = exporter->OpenFile(path.c_str(), format, settings);
        EXPECT_TRUE(ok) << exporter->GetStatus().GetMessage();
        // Export runs only after a successful open. The status texts are read before the exporter
        // is destroyed, as they belong to it.
        if (ok) ok = exporter->Export(document);
        EXPECT_TRUE(ok) << exporter->GetStatus().GetMessage();
        exporter->Destroy();
        return ok;
    }

    FbxScene* Read(const std::string& path)
    {
        // Each read fills a new scene, so nothing from an earlier format can stand in for an
        // object that this file lacks.
        FbxScene* read = FbxScene::Create(manager, "Read");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        // No format index is passed (-1): the importer has to recognise binary, ASCII and FBX 6
        // files by itself. A failure is reported but the scene is still returned, so the caller
        // goes on with whatever was read.
        EXPECT_TRUE(importer->OpenFile(path.c_str(), -1, FbxIOSettings::Create(manager, "IOSRoot")))
                << importer->GetStatus().GetMessage();
        EXPECT_TRUE(importer->ImportInto(read)) << importer->GetStatus().GetMessage();
        importer->Destroy();
        return read;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxScene* scene = nullptr;
    TessTest::TempFolder temp;
};

TEST_F(ShadeRoundTrip, EveryFormatReadsBackTheShadingObjects)
{
    struct Format {
        const char* label;
        const char* description;
        const char* version;
        bool alphas; // FBX 6 files have no layer alphas: they read back as 1
    };
    const Format formats[] = {
            {"7500-binary", "FBX binary (*.fbx)", "FBX201800", true},
            {"7500-ascii", "FBX ascii (*.fbx)", "FBX201800", true},
            {"6100-binary", "FBX 6.0 binary (*.fbx)", "FBX201000", false},
    };
    const std::string before = Fbx6Test::DescribeScene(scene);
    const Facts built = SceneFacts(scene);
    // FileBytes returns empty text for an unreadable file. Without this check, an empty source and
    // an empty result would count as equal.
    ASSERT_EQ(built.at("Clip content"), "clip-bytes-0123");
    for (const Format& format : formats) {
        SCOPED_TRACE(format.label);
        // All formats write a file named shade.fbx, so each needs a folder of its own.
        temp.MakeFolder(format.label);
        const std::string path = temp.Disk(std::string(format.label) + "/shade.fbx");
        ASSERT_TRUE(Write(scene, format.description, format.version, path));
        // The write leaves the scene as it was (legacy material values, clip names).
        ExpectSameLines(before, Fbx6Test::DescribeScene(scene));
        EXPECT_EQ(SceneFacts(scene), built);

        FbxScene* read = Read(path);
        Facts expected = built;
        // The built "0.5 0.25" is replaced, so for FBX 6 the test demands exactly the default
        // alphas.
        if (!format.alphas) expected["Stack alphas"] = "1 1";
        const Facts got = SceneFacts(read);
        // Goes over the expected facts, one check each, so a failure names the single fact that
        // was lost or changed.
        for (const auto& [fact, value] : expected) {
            const auto found = got.find(fact);
            EXPECT_TRUE(found != got.end() && found->second == value)
                    << fact << ": wrote '" << value << "', read '" << (found != got.end() ? found->second : "<none>")
                    << "'";
        }
        // The legacy value older readers take: the reflection colour's mean times the factor, the factor once.
        auto* gloss = FindObject(read, FbxSurfaceMaterial::StaticClassId(), "Gloss");
        // Not an ASSERT, which would leave the test and skip the remaining formats.
        EXPECT_NE(gloss, nullptr);
        if (gloss != nullptr) {
            EXPECT_DOUBLE_EQ(gloss->FindProperty("Reflectivity").GetDouble(), 0.5);
        }
    }
}

// The records of one kind in the "Objects" section of a written file.
int CountRecords(const std::string& path, const char* name)
{
    // Returns -1 when the file or its "Objects" section can't be opened, which keeps a failed read
    // apart from a true count of 0.
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    if (!file.OpenFile(path.c_str(), nullptr, nullptr) || !file.OpenProject()) return -1;
    if (!file.FieldReadBegin("Objects") || !file.FieldReadBlockBegin()) return -1;
    return file.FieldInstanceCount(name);
}

TEST_F(ShadeRoundTrip, Fbx6DocumentThatIsNotASceneHoldsEachLayeredTextureOnce)
{
    FbxDocument* library = BuildScene(FbxDocument::Create(manager, "Library"));
    const std::string path = temp.Disk("library.fbx");
    ASSERT_TRUE(Write(library, "FBX 6.0 binary (*.fbx)", "FBX201000", path));
    // Layered textures have their own record kind, so "Texture" counts just Wood and Bark, and
    // "Material" counts Clay and Gloss.
    EXPECT_EQ(CountRecords(path, "LayeredTexture"), 1);
    EXPECT_EQ(CountRecords(path, "Texture"), 2);
    EXPECT_EQ(CountRecords(path, "Material"), 2);
}

TEST_F(ShadeRoundTrip, Fbx6ThumbnailsWriteTheirPixelsUnlessTheirSourceHoldsTheSame)
{
    FbxDocument* library = FbxDocument::Create(manager, "Library");
    FbxThumbnail* source = FbxThumbnail::CreateIn(library, "Preview");
    ASSERT_TRUE(source->SetSize(FbxThumbnail::e64x64));
    std::vector<uint8_t> pixels(size_t(source->GetImageByteCount()), 0);
    // The cast keeps the low eight bits: byte 36 is 252, byte 37 is 259 - 256 = 3. As 7 is odd,
    // the pattern runs through all 256 values before it repeats.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    ASSERT_TRUE(source->SetThumbnailImage(pixels.data()));
    auto* same = static_cast<FbxThumbnail*>(source->Clone(1, library));
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->GetInstanceSource(), source);
    ASSERT_TRUE(same->SetSize(FbxThumbnail::e64x64));
    // The instance gets its own copy of the same pixels, so the writer can leave them out only
    // because they equal the source's.
    ASSERT_TRUE(same->SetThumbnailImage(pixels.data()));
    FbxThumbnail::CreateIn(library, "Unset"); // no size: no record
    const std::string path = temp.Disk("thumbnails.fbx");
    ASSERT_TRUE(Write(library, "FBX 6.0 binary (*.fbx)", "FBX201000", path));

    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr) && file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
    // The source and its instance; "Unset" adds none.
    ASSERT_EQ(file.FieldInstanceCount("Thumbnail"), 2);
    // The source: one int per byte of its 64 x 64 RGB pixels.
    ASSERT_TRUE(file.FieldReadBeginAt("Thumbnail", 0) && file.FieldReadBlockBegin());
    EXPECT_EQ(file.FieldReadIntField("Size", 0), 64);
    ASSERT_TRUE(file.FieldReadBegin("ImageData"));
    // 64 x 64 pixels of 3 bytes each make 12288 values.
    EXPECT_EQ(file.FieldValueCount(), 12288);
    // The ends mirror the begins, innermost first: field, block, record. Only then is the reader
    // back in "Objects", where record 1 can be found.
    file.FieldReadEnd();
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    // The instance holds the same pixels: its record has neither format nor pixels.
    ASSERT_TRUE(file.FieldReadBeginAt("Thumbnail", 1) && file.FieldReadBlockBegin());
    EXPECT_EQ(file.FieldInstanceCount("ImageData"), 0);
    EXPECT_EQ(file.FieldInstanceCount("Format"), 0);
    // Shows that the record itself was written and entered, so the two zero counts above mean
    // absent fields.
    EXPECT_EQ(file.FieldInstanceCount("Version"), 1);
}

TEST_F(ShadeRoundTrip, Fbx6TakeWritesItsTimeWarpsInIdOrder)
{
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
    stack->RootProperty().ConnectSrcObject(FbxAnimLayer::CreateIn(scene, "Base"));
    // The set is tied to the take by name, so this text must equal the name of the animation stack
    // above.
    FbxScene::TimeWarpSet& warps = scene->GetOrAddTimeWarpSet("Take 001");
    // Id 7 goes in before id 3, so a file in order of insertion would fail the check for ascending
    // ids below.
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{7, ""}, {3, "Slow"}}) {
        FbxAnimCurve* curve = FbxAnimCurve::CreateIn(scene, name);
        curve->KeyModifyBegin();
        // KeyAdd returns the index of the new key, which KeySetValue then takes. The keys lie at 0
        // and at one second, with values 0 and 2.
        curve->KeySetValue(curve->KeyAdd(FbxTickTime(0)), 0.0f);
        curve->KeySetValue(curve->KeyAdd(FbxTickTime(kFbxTicksPerSecond)), 2.0f);
        curve->KeyModifyEnd();
        warps[id] = curve;
    }
    const std::string path = temp.Disk("warps.fbx");
    ASSERT_TRUE(Write(scene, "FBX 6.0 binary (*.fbx)", "FBX201000", path));

    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr) && file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Takes") && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Take") && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("TimeWarps") && file.FieldReadBlockBegin());
    EXPECT_EQ(file.FieldReadIntField("Version", 0), 100);
    // Ascending ids; the unnamed curve (second in the set) is named after its position.
    const struct {
        int32_t id;
        const char* channel;
    } expected[] = {{3, "Slow"}, {7, "TimeWarp1"}};
    // Each pass ends its "TW" field, so the next FieldReadBegin finds the following one and the
    // rows are compared in file order. The id is read before the block is entered, as it is a
    // value of the field itself.
    for (const auto& row : expected) {
        ASSERT_TRUE(file.FieldReadBegin("TW"));
        EXPECT_EQ(file.FieldReadInt(), row.id);
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Channel"));
        EXPECT_STREQ(file.FieldReadText(), row.channel);
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
    // Both warps have been read, so a third "TW" would be a surplus record.
    EXPECT_FALSE(file.FieldReadBegin("TW"));
    file.Close();

    // Read back, the scene holds the take's warps again: the same ids, curves of the same keys.
    FbxScene* read = Read(path);
    const FbxScene::TimeWarpSet* back = read->FindTimeWarpSet("Take 001");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 2u);
    // The name made up for the file becomes the curve's real name on reading. Positions count from
    // 0: id 3 is at 0 and id 7 at 1, hence "TimeWarp1" for the curve that had no name.
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{3, "Slow"}, {7, "TimeWarp1"}}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(back->count(id), 1u);
        const FbxAnimCurve* curve = back->at(id);
        EXPECT_STREQ(curve->GetName(), name);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        // 2.0 is exact as a float, so plain equality is enough.
        EXPECT_EQ(curve->KeyGetValue(1), 2.0f);
    }
}

} // namespace
} // namespace Tessarine::fbx
