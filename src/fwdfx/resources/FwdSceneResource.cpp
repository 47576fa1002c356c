/*
 * Loads Lightwave scenes and offers their objects and textures as sub-resources, and lists the
 * files a scene needs for reference or export. The base importer and resource keep options, scene
 * and handler lifetime; the derived pair supplies the open dialog, the concrete resource, the
 * shared loader handler and the step that builds sub-resources. A load runs from the importer's
 * LoadResource to the resource's Load, which calls back into CreateLoaderHandler and OnLoaded.
 * Scene and sub-resources use the handler, so they are let go before its reference is released.
 */
#include "fwdfx/resources/FwdSceneResource.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/FwdSceneFileResource.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "resource/Object.h"
#include "resource/lightwave/LwsScene.h"

#include <algorithm>
#include <string>

namespace Tessarine::FXBase {

namespace {

constexpr const char* kSceneResourceSource = "Resource\\BaseSceneResource";

FwdFX::FileResourceImporter::Kind SceneKind()
{
    static const char kFilter[] = "Lightwave Scene Files (*.lws)\0*.lws\0";
    FwdFX::FileResourceImporter::Kind kind;
    kind.m_extensions = FwdFX::Extensions({".lws"});
    kind.m_failureText = "unable to load lightwave scene: ";
    // The size keeps the inner zeros: 29 characters and a zero, then "*.lws" and a zero, make 36
    // bytes, while sizeof gives 37 with the language's own terminator.
    kind.m_dialogFilter = std::string(kFilter, sizeof(kFilter) - 1);
    kind.m_dialogTitle = "Load Lightwave Scene";
    return kind;
}

// These names must match the properties added by the BaseLoadScene constructor. There is no "Flip
// UVs" here, as that constructor adds none.
const std::vector<const char*> kOptionNames = {"Tangent Uv Channel", "Compress Textures", "Retain Vertex Data",
                                               "Fix Up Rotation Keys", "Scene Scale", "Triangulate"};

} // namespace

// ---- importer ----------------------------------------------------------------

const char* const BaseLoadScene::kClassId = "D6668428-9843-4d14-A557-5D1278A53FFC";

BaseLoadScene::BaseLoadScene() : FileResourceImporter(SceneKind())
{
    AddOption("Tangent Uv Channel", "0", IMPORTER_INTEGER);
    AddOption("Compress Textures", "0", IMPORTER_INTEGER);
    AddOption("Fix Up Rotation Keys", "0", IMPORTER_INTEGER);
    AddOption("Retain Vertex Data", "0", IMPORTER_INTEGER);
    AddOption("Triangulate", "0", IMPORTER_INTEGER);
    AddFloatProperty("", "Scene Scale", "1", nullptr);
    FinishProperties();
}

BaseLoadScene::~BaseLoadScene() = default;

BaseSceneResource* BaseLoadScene::GetCurrentSceneResource() const
{
    return dynamic_cast<BaseSceneResource*>(GetCurrentResource());
}

void BaseLoadScene::ReadOptions()
{
    ReadImportOptions(*this, kOptionNames, m_options);
}

Resource* BaseLoadScene::NewResource()
{
    return CreateResourceObject();
}

bool BaseLoadScene::LoadResource(Resource* resource, const std::string& path)
{
    auto* scene = dynamic_cast<BaseSceneResource*>(resource);
    // A resource of another type makes the cast null and the load false, without touching any
    // file.
    return scene && scene->Load(path, &m_options);
}

void BaseLoadScene::GetFiles(std::vector<std::string>& files)
{
    GetReferencedFiles(files, false);
}

// The scene file comes first and is listed under its own name even when relativeToDocument is set;
// the document folder is put only before the files the scene itself reports. Without a loaded
// scene the list stays untouched.
void BaseLoadScene::GetReferencedFiles(std::vector<std::string>& files, bool relativeToDocument)
{
    const BaseSceneResource* resource = GetCurrentSceneResource();
    if (!resource || !resource->GetScene()) return;
    if (resource->GetFileName().empty())
        TESS_LOG(Core::LogLevel::Error, kSceneResourceSource, "pLws->GetFilename() != \"\"") << "scene without a file name";
    files.push_back(resource->GetFileName());
    const std::string prefix = relativeToDocument ? GetDocumentFolder(Document::GetCurrentDocument()) : std::string();
    resource->GetSceneFiles(files, prefix);
}

// Tries to write a compiled form of the scene and of each object into the project folder, and
// lists whichever form is to be carried: the compiled file when it was written, otherwise the
// source. Calling it therefore writes files besides filling the list.
void BaseLoadScene::GetExportFiles(std::vector<std::string>& files)
{
    const BaseSceneResource* resource = GetCurrentSceneResource();
    TessarineResource::LwsScene* scene = resource ? resource->GetScene() : nullptr;
    if (!scene) return;
    if (resource->GetFileName().empty())
        TESS_LOG(Core::LogLevel::Error, kSceneResourceSource, "pLws->GetFilename() != \"\"") << "scene without a file name";
    const std::string documentFolder = GetDocumentFolder(Document::GetCurrentDocument());
    // A file whose folder leads out of the document's is not written: the
    // source goes into the project as it is.
    auto compiled = [&](const std::string& path, const char* extension, auto&& save) {
        std::string drive, directory, name, ignored, target;
        Core::SplitPath(path, drive, directory, name, ignored);
        // With document folder "D:\proj", the path "scenes\a.lws" is saved to
        // "D:\proj\scenes\a.lwc" and listed as "scenes\a.lwc"; if the path is refused or the save
        // fails, "scenes\a.lws" is listed. The order of the test matters, since save needs the
        // target that MakeExportPath fills in.
        if (FwdFX::MakeExportPath(documentFolder + "\\" + directory + name + extension, target, "scene export") &&
            save(target))
            files.push_back(drive + directory + name + extension);
        else
            files.push_back(path);
    };
    compiled(resource->GetFileName(), ".lwc", [&](const std::string& target) { return scene->SaveCompiled(target); });
    for (const TessarineResource::Object* object : scene->m_sceneObjects)
        if (object)
            compiled(object->m_name, ".dob", [&](const std::string& target) { return object->SaveDOB(target); });
    std::vector<std::string> rest;
    resource->GetSceneFiles(rest, documentFolder);
    // Object sources are left out, whatever the case of their extension, because the loop over
    // m_sceneObjects has already listed each object as ".dob" or as its source.
    for (const std::string& file : rest)
        if (Core::CompareNoCase(Core::GetExtension(file), ".lwo") != 0) files.push_back(file);
}

// ---- resource ----------------------------------------------------------------

const char* const BaseSceneResource::kTypeId = "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242";

BaseSceneResource::BaseSceneResource(ResourceImporter* importer) : Resource(importer) {}

BaseSceneResource::~BaseSceneResource()
{
    // Object sub-resources hold their own uses of the scene's objects.
    ReplaceSubResources({});
    // The scene's Release takes the handler, so it has to run while this resource still holds its
    // reference.
    DropScene();
    if (m_loaderHandler) m_loaderHandler->Release();
    m_loaderHandler = nullptr;
}

std::string BaseSceneResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_fileName);
}

std::string BaseSceneResource::GetNodeClassId() const
{
    return FwdFX::SceneFileResource::kImportedSceneClassId;
}

void BaseSceneResource::ConfigureNode(Node* node)
{
    // Accepts the same node class as the Cinema 4D and FBX scenes, whose id GetNodeClassId
    // returns; instances are left alone.
    if (!node || node->IsInstance() || node->GetClassId() != GetNodeClassId()) return;
    if (node->FindProperty("Attributes", "Lightwave Scene"))
        SetNodePropertyText(node, "Attributes", "Lightwave Scene", std::to_string(GetId()));
}

void BaseSceneResource::GenerateMipMaps()
{
    // Before the first load there is no handler, and the call does nothing.
    if (m_loaderHandler) m_loaderHandler->GenerateTextureMipMaps();
}

// Release gives the scene's holdings back through the handler before the scene itself is
// destroyed. A second call finds m_scene null and returns, so Load and the destructor can both
// call it freely.
void BaseSceneResource::DropScene()
{
    if (!m_scene) return;
    m_scene->Release(m_loaderHandler);
    m_scene.reset();
}

bool BaseSceneResource::Load(const std::string& path, const TessarineResource::ObjectImportProperties* options)
{
    m_fileName = path;
    // The old scene goes before the new one is read, so after a failed load the resource holds no
    // scene at all.
    DropScene();
    // Created here and not in the constructor, because a virtual call made there would not reach
    // the derived class's override. Later loads reuse the same handler.
    if (!m_loaderHandler) m_loaderHandler = CreateLoaderHandler();
    if (!m_loaderHandler) return false;
    // A local copy keeps the caller's const record untouched and gives the handler default options
    // when the caller passes none.
    TessarineResource::ObjectImportProperties lent;
    if (options) lent = *options;
    m_loaderHandler->ClearLoadErrors();
    m_loaderHandler->SetImportProperties(&lent);
    TESS_LOG(Core::LogLevel::Info, kSceneResourceSource, "") << "Loading LWS: " << path;
    auto scene = std::make_unique<TessarineResource::LwsScene>();
    if (scene->Load(path, m_loaderHandler)) {
        m_scene = std::move(scene);
    } else {
        TESS_LOG(Core::LogLevel::Warning, kSceneResourceSource, "") << "Failed to load LWS";
        // A failed load may have taken objects already, so the partial scene is released through
        // the handler too, before its unique_ptr destroys it at the end of the call.
        scene->Release(m_loaderHandler);
    }
    // Runs after success and failure alike, so an override must cope with a missing scene. The
    // import properties are still set at this point.
    OnLoaded();
    // The record dies with this call: the handler must not keep it.
    m_loaderHandler->SetImportProperties(nullptr);
    return m_scene != nullptr;
}

void BaseSceneResource::GetSceneFiles(std::vector<std::string>& files, const std::string& prefix) const
{
    if (!m_scene) return;
    std::vector<std::string> own;
    m_scene->GetFiles(own);
    // Appends to the list without clearing it. With prefix "D:\proj", "images\a.tga" becomes
    // "D:\proj\images\a.tga"; an empty prefix leaves the name alone, without a leading backslash.
    for (const std::string& file : own) files.push_back(prefix.empty() ? file : prefix + "\\" + file);
}

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

bool LoadFwdScene::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback)
{
    if (!FileResourceImporter::ShowOpenDialog(ownerWindow, currentResource, nullptr)) return false;
    int32_t answer = 0;
    // A missing callback leaves the answer at 0 and the result false. The options are written to
    // the properties whatever the answer is.
    if (auto* callback = static_cast<FXBase::ObjectImportOptionsCallback*>(optionsCallback))
        answer = callback->OnImportOptions(this, &m_options, 0);
    FXBase::WriteImportOptions(*this,
                               {"Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
                                "Triangulate", "Scene Scale"},
                               m_options);
    return answer == 1;
}

FXBase::BaseSceneResource* LoadFwdScene::CreateResourceObject()
{
    return new FwdSceneResource(this);
}

Fwd::ObjectLoaderHandler* FwdSceneResource::CreateLoaderHandler()
{
    return Fwd::ObjectLoaderHandler::Acquire();
}

// Makes one object sub-resource for each record that has an object and a handle, then the texture
// sub-resources for all of them together. After a failed load there is no scene, and it returns
// before a rebuild is begun.
void FwdSceneResource::OnLoaded()
{
    TessarineResource::LwsScene* scene = GetScene();
    Fwd::ObjectLoaderHandler* handler = GetLoaderHandler();
    if (!scene || !handler) return;
    SubResourceRebuild rebuild(this);
    std::vector<std::string> textures;
    for (const auto& record : scene->m_objectRecords) {
        if (!record->m_object) continue;
        // The scene keeps its own use of the object, so a further one is acquired for the
        // sub-resource. This differs from the Cinema 4D and FBX resources, where the parsed file
        // hands over the use it has.
        Fwd::ObjectLoaderHandler::ObjectHandle handle = handler->AcquireObject(record->m_object);
        if (!handle) continue;
        const std::string& path = record->m_resolvedName;
        auto* importer = new LoadFwdObject();
        importer->SetDescriptor(FXBase::BaseLoadObject::kClassId, "3D Object", "Loads a Lightwave LWO Object", "3D");
        FXBase::SetPropertyText(*importer, "", "Filename", path);
        FXBase::BaseObjectResource* object = importer->CreateResourceObject();
        importer->Release(); // the object resource holds it
        // This reference belongs to the object sub-resource, which is given the handler in the
        // next call.
        handler->AddRef();
        object->Attach(path, handle, handler);
        rebuild.Add(object, path);
        // Objects often share images, so a name is added only when it is not yet listed: "a.tga,
        // b.tga" followed by "b.tga, c.tga" gives a, b, c in that order. The comparison is exact,
        // so names that differ in case count as two.
        std::vector<std::string> names;
        record->m_object->GetTextureFiles(names);
        for (const std::string& name : names)
            if (std::find(textures.begin(), textures.end(), name) == textures.end()) textures.push_back(name);
    }
    // Placed after the loop because the list is complete only once the last object has been asked.
    AddTextureSubResources(rebuild, handler, textures);
    rebuild.Finish();
}

} // namespace Tessarine::FwdFX
