#pragma once
// The "Lightwave Scene" importer and the scene resource it makes. The
// resource loads a LightWave scene (inside a project archive its compiled
// ".lwc" form when there is one) through the renderer's process-wide object
// loader handler, owns the loaded scene (the root of the imported node
// hierarchy), and offers one object sub-resource per object of the scene
// and the image sub-resources of their textures. An export writes the scene
// in its compiled form and each object as ".dob" beside the document.
//
// As for objects, BaseLoadScene / BaseSceneResource hold what does not
// depend on the renderer's resource kinds; LoadFwdScene / FwdSceneResource
// add the dialog and the sub-resources.

#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"
#include "resource/ObjectImportProperties.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {
class LwsScene;
}

namespace Tessarine::FXBase {

class BaseSceneResource;

class BaseLoadScene : public FwdFX::FileResourceImporter {
public:
    static const char* const kClassId;

    // Properties (unnamed group): "Filename", "Tangent Uv Channel",
    // "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
    // "Triangulate" (0 for scenes), "Scene Scale".
    BaseLoadScene();
    ~BaseLoadScene() override;

    // The scene file, then every object with its textures and every point
    // cache; nothing without a loaded resource.
    void GetFiles(std::vector<std::string>& files) override;
    // The same, under the document folder when asked.
    void GetReferencedFiles(std::vector<std::string>& files, bool relativeToDocument) override;
    // Writes the compiled scene and the objects as ".dob" beside the
    // document and lists them, then the textures and caches (no ".lwo").
    void GetExportFiles(std::vector<std::string>& files) override;

    virtual BaseSceneResource* CreateResourceObject() = 0;
    TessarineResource::ObjectImportProperties& GetOptions() { return m_options; }
    BaseSceneResource* GetCurrentSceneResource() const;

protected:
    void ReadOptions() override;
    Resource* NewResource() override;
    bool LoadResource(Resource* resource, const std::string& path) override;

    TessarineResource::ObjectImportProperties m_options;
};

class BaseSceneResource : public Resource {
public:
    static const char* const kTypeId;

    explicit BaseSceneResource(ResourceImporter* importer);
    ~BaseSceneResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Lightwave Scene"; }
    std::string GetNodeClassId() const override;
    // Points an imported-scene node's "Lightwave Scene" at this resource.
    void ConfigureNode(Node* node) override;
    void GenerateMipMaps() override;
    int32_t GetCategory() const override { return 3; }

    // Loads the scene with a copy of the options, lent to the handler for
    // the load only. A scene loaded before is given back first.
    bool Load(const std::string& path, const TessarineResource::ObjectImportProperties* options);
    // The scene's files (see BaseLoadScene::GetFiles), each after the prefix.
    void GetSceneFiles(std::vector<std::string>& files, const std::string& prefix) const;

    const std::string& GetFileName() const { return m_fileName; }
    TessarineResource::LwsScene* GetScene() const { return m_scene.get(); }
    Fwd::ObjectLoaderHandler* GetLoaderHandler() const { return m_loaderHandler; }

    // The process-wide handler with one reference for the resource.
    virtual Fwd::ObjectLoaderHandler* CreateLoaderHandler() = 0;
    virtual void OnLoaded() {}

private:
    void DropScene();

    std::string m_fileName;
    std::unique_ptr<TessarineResource::LwsScene> m_scene;
    Fwd::ObjectLoaderHandler* m_loaderHandler = nullptr; // one reference
};

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

class LoadFwdScene : public FXBase::BaseLoadScene {
public:
    LoadFwdScene() = default;
    // After the file is chosen the options callback is asked and the record
    // written back into the properties; true only when it answers 1.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback) override;
    FXBase::BaseSceneResource* CreateResourceObject() override;
};

class FwdSceneResource : public FXBase::BaseSceneResource {
public:
    explicit FwdSceneResource(FXBase::ResourceImporter* importer) : BaseSceneResource(importer) {}
    Fwd::ObjectLoaderHandler* CreateLoaderHandler() override;
    // One object sub-resource per loaded object, then the images of their
    // textures.
    void OnLoaded() override;
};

} // namespace Tessarine::FwdFX
