// The pieces the FBX 7 and FBX 6 writers share for material, texture and media records: the blend-mode names, the
// legacy material values that live on a material only while its property block is written, the clip names and
// embedded content, and the externals gathering that moves objects of other documents beside the written one.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteShadingShared.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

class ShadeRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    TessTest::TempFolder temp;
};

TEST_F(ShadeRecordsTest, BlendModeNamesAndTheReadersLookUp)
{
    struct Row {
        int32_t mode;
        const char* name;
    };
    const Row rows[] = {{0, "Translucent"}, {5, "Normal"},  {12, "Screen\t"}, {17, "Hardlight\t"},
                        {31, "MaxBlend"},   {-1, "Normal"}, {32, "Normal"},   {1000, "Normal"}};
    for (const Row& row : rows) EXPECT_STREQ(BlendModeName(row.mode), row.name) << row.mode;
    // The FBX 6 layer-element reader finds every written name again (files name the modes from 1 on).
    for (int32_t mode = 1; mode < kBlendModeNameCount; ++mode) EXPECT_EQ(BlendModeFromText(BlendModeName(mode)), mode);
}

// The legacy values of one material as its property block sees them, and the material after the record.
TEST_F(ShadeRecordsTest, LegacyMaterialValuesLiveOnlyForTheRecord)
{
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "Gloss");
    const double white[3] = {1.0, 1.0, 1.0};
    phong->FindProperty("ReflectionColor").SetDouble3(white);
    phong->FindProperty("ReflectionFactor").SetDouble(0.5);
    const double diffuse[3] = {0.5, 0.25, 1.0};
    phong->FindProperty("DiffuseColor").SetDouble3(diffuse);
    phong->FindProperty("DiffuseFactor").SetDouble(0.5);
    phong->FindProperty("ShininessExponent").SetDouble(20.0);
    phong->FindProperty("TransparentColor").SetDouble3(white);
    phong->FindProperty("TransparencyFactor").SetDouble(0.25);
    // A user property of a legacy name keeps its own value after the write.
    const FbxValueType* number = FbxManager::GetDataTypeFromName("double");
    ASSERT_NE(number, nullptr);
    FbxObjectProperty::Create(phong, *number, "Opacity", "", true).SetDouble(0.3);

    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "Clay");
    const double black[3] = {0.0, 0.0, 0.0};
    lambert->FindProperty("TransparentColor").SetDouble3(black);
    lambert->FindProperty("TransparencyFactor").SetDouble(0.75);
    FbxSurfaceMaterial* plain = FbxSurfaceMaterial::Create(manager, "Plain");

    struct Row {
        FbxSurfaceMaterial* material;
        const char* name;
        bool present;
        double value; // the single value, or the first component
    };
    const Row rows[] = {
            // The reflection colour's mean times the factor: the factor counts once (0.5, not 0.25).
            {phong, "Reflectivity", true, 0.5},
            {phong, "Diffuse", true, 0.25},
            {phong, "Shininess", true, 20.0},
            {phong, "Opacity", true, 0.75},
            {phong, "Specular", true, 0.2 * 1.0},
            {lambert, "Opacity", true, 1.0}, // a black transparent colour leaves the material opaque
            {lambert, "Emissive", true, 0.0},
            {lambert, "Specular", false, 0.0},
            {lambert, "Reflectivity", false, 0.0},
            {plain, "Diffuse", false, 0.0},
    };
    const double specular[3] = {0.2, 0.2, 0.2};
    phong->FindProperty("SpecularColor").SetDouble3(specular);
    phong->FindProperty("SpecularFactor").SetDouble(1.0);

    const int phongCount = phong->GetPropertyCount();
    const int lambertCount = lambert->GetPropertyCount();
    {
        FbxShadePropertyOverrides overrides;
        for (FbxSurfaceMaterial* material : {static_cast<FbxSurfaceMaterial*>(phong),
                                             static_cast<FbxSurfaceMaterial*>(lambert), plain})
            FbxShadeSetLegacyMaterialValues(*material, overrides);
        for (const Row& row : rows) {
            const FbxObjectProperty property = row.material->FindProperty(row.name);
            ASSERT_EQ(property.IsValid(), row.present) << row.material->GetName() << " " << row.name;
            if (!row.present) continue;
            double value[3] = {0.0, 0.0, 0.0};
            FbxValueType type;
            property.GetDataType(type);
            if (type == *FbxManager::GetDataTypeFromName("double")) value[0] = property.GetDouble();
            else property.GetDouble3(value);
            EXPECT_DOUBLE_EQ(value[0], row.value) << row.material->GetName() << " " << row.name;
        }
        EXPECT_EQ(phong->GetPropertyCount(), phongCount + 6); // "Opacity" was the user's
    }
    // After the record: the made properties are gone, the user's "Opacity" has its value again.
    EXPECT_EQ(phong->GetPropertyCount(), phongCount);
    EXPECT_EQ(lambert->GetPropertyCount(), lambertCount);
    EXPECT_FALSE(phong->FindProperty("Reflectivity").IsValid());
    EXPECT_DOUBLE_EQ(phong->FindProperty("Opacity").GetDouble(), 0.3);
}

TEST_F(ShadeRecordsTest, InstanceOfEqualValuesHidesItsOwnLegacyPropertyForTheRecordOnly)
{
    FbxSurfacePhong* source = FbxSurfacePhong::Create(manager, "Source");
    auto* instance = static_cast<FbxSurfacePhong*>(source->Clone(1, nullptr));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetInstanceSource(), source);
    const FbxValueType* vector = FbxManager::GetDataTypeFromName("Vector3D");
    const double mine[3] = {0.1, 0.2, 0.3};
    FbxObjectProperty own = FbxObjectProperty::Create(instance, *vector, "Diffuse", "", true);
    own.SetDouble3(mine);
    const bool hiddenBefore = own.GetFlag(kShadePropertyNotSaved);
    {
        FbxShadePropertyOverrides overrides;
        FbxShadeSetLegacyMaterialValues(*instance, overrides);
        // Every input equals the template's: nothing is made, the instance's own "Diffuse" is left out of the file.
        EXPECT_FALSE(instance->FindProperty("Reflectivity").IsValid());
        EXPECT_TRUE(instance->FindProperty("Diffuse").GetFlag(kShadePropertyNotSaved));
    }
    const FbxObjectProperty after = instance->FindProperty("Diffuse");
    ASSERT_TRUE(after.IsValid());
    EXPECT_EQ(after.GetFlag(kShadePropertyNotSaved), hiddenBefore);
    double value[3] = {0.0, 0.0, 0.0};
    after.GetDouble3(value);
    EXPECT_DOUBLE_EQ(value[2], 0.3);
}

// Clip names are computed for the file; the clip and the texture that follows it keep theirs.
TEST_F(ShadeRecordsTest, ClipNamesForTheFileLeaveTheClipAndItsTextureAlone)
{
    temp.MakeFolder("out");
    temp.Write("media/clip.avi", "clip");
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenForWrite(temp.Disk("out/scene.fbx").c_str(), nullptr, 7400, true, false));
    FbxVideo* video = FbxVideo::Create(manager, "Clip");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "Wood");
    texture->RootProperty().ConnectSrcObject(video);
    const std::string clipPath = temp.Disk("media/clip.avi");
    texture->AssignRelativeFileName("texture/relative.avi");
    video->SetFileName(clipPath.c_str());
    video->SetRelativeFileName("old/clip.avi");
    const std::string textureFile = texture->GetFileName();
    const std::string textureRelative = texture->GetRelativeFileName();
    {
        FbxShadePropertyOverrides names;
        FbxShadeOverrideClipNames(file, *video, clipPath.c_str(), true, names);
        // The name relative to the written file's folder, in the library's path form.
        EXPECT_STREQ(video->GetRelativeFileName().GetChars(), "..\\media\\clip.avi");
    }
    EXPECT_STREQ(video->GetRelativeFileName().GetChars(), "old/clip.avi");
    EXPECT_STREQ(video->GetFileName().GetChars(), clipPath.c_str());
    EXPECT_EQ(texture->GetFileName(), textureFile);
    EXPECT_EQ(texture->GetRelativeFileName(), textureRelative);
    file.Close();
}

// The "Content" of a clip: the bytes once per file, a notification for a missing file, and a file too large for the
// file's raw values refused with the container's status rather than cut short.
TEST_F(ShadeRecordsTest, ClipContentEmbedsOnceNotifiesMissingFilesAndRefusesOversizedOnes)
{
    temp.Write("clip.avi", "0123456789");
    const std::string big = temp.Disk("big.avi");
    {
        std::ofstream(big).put('x');
        std::error_code error;
        // A sparse file one byte beyond the largest raw value of a binary file.
        std::filesystem::resize_file(big, uint64_t(0x7FFFFFFF) + 1, error);
        if (error) GTEST_SKIP() << "no sparse file: " << error.message();
    }
    FbxUserNotification report(manager, FbxText(), FbxText());
    report.Initialize();
    manager->SetNotificationTarget(&report);

    FbxErrorState status;
    FbxFieldFile file(0, &status);
    const std::string scene = temp.Disk("scene.fbx");
    ASSERT_TRUE(file.OpenForWrite(scene.c_str(), nullptr, 7400, true, false));
    file.WritePreamble();
    file.BeginBody();
    struct Row {
        std::string fileName;
        bool result;
        bool field;
        int values;
    };
    const Row rows[] = {
            {temp.Disk("clip.avi"), true, true, 1},
            {temp.Disk("clip.avi"), true, true, 0}, // embedded before in this file
            {temp.Disk("missing.avi"), false, false, 0},
            {big, false, true, 0},
    };
    for (const Row& row : rows) {
        file.FieldWriteBegin("Video");
        file.FieldWriteBlockBegin();
        EXPECT_EQ(FbxShadeWriteClipContent(file, manager, row.fileName.c_str(), ""), row.result) << row.fileName;
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    EXPECT_NE(std::string(status.GetMessage()).find("Raw data size too large"), std::string::npos);
    status.Clear();
    ASSERT_TRUE(file.CloseFile());
    manager->SetNotificationTarget(nullptr);
    FbxNotificationEntry* entry = report.GetEntryById(FbxUserNotification::eEmbedMediaNotify);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetDetailCount(), 1);

    FbxFieldFile in(0, &status);
    ASSERT_TRUE(in.OpenFile(scene.c_str(), nullptr, nullptr));
    ASSERT_TRUE(in.OpenProject());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(in.FieldReadBeginAt("Video", i));
        ASSERT_TRUE(in.FieldReadBlockBegin());
        const bool field = in.FieldReadBegin("Content");
        EXPECT_EQ(field, rows[i].field) << i;
        if (field) {
            EXPECT_EQ(in.FieldValueCount(), rows[i].values) << i;
            if (rows[i].values == 1) {
                int length = 0;
                const void* bytes = in.FieldReadBytes(length);
                EXPECT_EQ(std::string(static_cast<const char*>(bytes), size_t(length)), "0123456789");
            }
            in.FieldReadEnd();
        }
        in.FieldReadBlockEnd();
        in.FieldReadEnd();
    }
    report.Finalize();
}

// Instance sources in another document are gathered beside the written scene; a cycle of source connections moves
// each object once, and every moved object is recorded so that it can go back.
TEST_F(ShadeRecordsTest, ExternalsGatheringMovesEachReachableObjectOnce)
{
    FbxScene* scene = FbxScene::Create(manager, "Scene");
    FbxDocument* library = FbxDocument::Create(manager, "Library");
    FbxObject* a = FbxObject::CreateIn(library, "A");
    FbxObject* b = FbxObject::CreateIn(library, "B");
    FbxObject* c = FbxObject::CreateIn(library, "C");
    // a <- b <- a: a cycle of sources; c is a source of one of b's properties.
    a->RootProperty().ConnectSrcObject(b);
    b->RootProperty().ConnectSrcObject(a);
    const FbxValueType* number = FbxManager::GetDataTypeFromName("double");
    FbxObjectProperty::Create(b, *number, "Weight", "", true).ConnectSrcObject(c);
    // An implementation a uses, in the library too: it moves beside a.
    FbxImplementation* shader = FbxImplementation::CreateIn(library, "Shader");
    ASSERT_TRUE(a->AddImplementation(shader));
    ASSERT_TRUE(a->SetDefaultImplementation(shader));
    FbxObject* instance = a->Clone(1, scene);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetInstanceSource(), a);
    ASSERT_EQ(instance->GetDocument(), scene);

    FbxFileWriter7 writer(*manager, nullptr, 1, 0);
    FbxFileWriter7Impl& impl = writer.Impl();
    impl.externalsDocument = FbxDocument::CreateIn(scene, "Externals");
    ASSERT_EQ(impl.externalsDocument->GetDocument(), scene);
    ASSERT_TRUE(impl.GatherExternals(scene));

    // Each of a, b, c and the shader once, each from the library, all in the library's counterpart inside
    // "Externals".
    EXPECT_EQ(impl.externalsMap.GetCount(), 4);
    const auto* counterpartEntry = impl.externalsDocumentsMap.Find(library);
    ASSERT_NE(counterpartEntry, nullptr);
    FbxDocument* counterpart = counterpartEntry->value;
    EXPECT_STREQ(counterpart->GetName(), "Library");
    EXPECT_EQ(counterpart->GetDocument(), impl.externalsDocument);
    for (FbxObject* moved : {a, b, c, static_cast<FbxObject*>(shader)}) {
        const auto* entry = impl.externalsMap.Find(moved);
        ASSERT_NE(entry, nullptr) << moved->GetName();
        EXPECT_EQ(entry->value, library);
        EXPECT_EQ(moved->GetDocument(), counterpart) << moved->GetName();
    }
    ASSERT_NE(counterpart->GetDocumentInfo(), nullptr);
    EXPECT_TRUE(counterpart->GetDocumentInfo()->FindProperty("Original_DocumentUrl").IsValid());

    // Put back as the restoration does.
    for (const auto& entry : impl.externalsMap) {
        entry.key->SetDocument(nullptr);
        entry.key->SetDocument(entry.value);
    }
    for (FbxObject* moved : {a, b, c, static_cast<FbxObject*>(shader)})
        EXPECT_EQ(moved->GetDocument(), library) << moved->GetName();
    impl.externalsMap.Clear();
    impl.externalsDocumentsMap.Clear();
    impl.externalsDocument->Destroy(true);
    impl.externalsDocument = nullptr;
}

} // namespace
} // namespace Tessarine::fbx
