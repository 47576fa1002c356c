#pragma once
// The "3D Object" importer and the object resource it makes. The importer
// keeps the import options of the model readers as properties; the resource
// loads the model through the renderer's process-wide object loader
// handler, holds one use of the handler's shared entry for the file, and
// offers the object (layers, materials) to the object node with the image
// sub-resources of its textures.
//
// The two layers of each class: BaseLoadObject / BaseObjectResource hold
// what does not depend on the renderer's own resource kinds, LoadFwdObject /
// FwdObjectResource add the dialog's options and the texture sub-resources.

#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"
#include "resource/ObjectImportProperties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {
class Object;
}

namespace Tessarine::FXBase {

class BaseObjectResource;

// What the open dialog of a model importer asks once a file is chosen (its
// third argument): the host shows the options record, may change it, and
// answers 1 for OK.
class ObjectImportOptionsCallback {
public:
    virtual ~ObjectImportOptionsCallback() = default;
    virtual int32_t OnImportOptions(ResourceImporter* importer, TessarineResource::ObjectImportProperties* options,
                                    int32_t reserved) = 0;
};

// Reads the named option properties into the record: integers by the
// text-to-integer conversion, "Scene Scale" by the text-to-float one; a
// missing property gives 0 (1.0 for the scale). Retain vertex data is then
// always 1: the object node needs the CPU copy.
void ReadImportOptions(const PropertyManager& importer, const std::vector<const char*>& names,
                       TessarineResource::ObjectImportProperties& options);
// Writes the record into those of the named properties that exist ("Scene
// Scale" as "%f", the others as "%d").
void WriteImportOptions(PropertyManager& importer, const std::vector<const char*>& names,
                        const TessarineResource::ObjectImportProperties& options);

class BaseLoadObject : public FwdFX::FileResourceImporter {
public:
    static const char* const kClassId;

    // Properties (unnamed group): "Filename", then the options.
    BaseLoadObject();
    ~BaseLoadObject() override;

    // "Filename", then the loaded object's texture names.
    void GetFiles(std::vector<std::string>& files) override;
    // The object written as ".dob" beside the document (the exported
    // project reads that instead of the source), then its textures.
    void GetExportFiles(std::vector<std::string>& files) override;

    // A new, empty resource of the importer's kind on this importer.
    virtual BaseObjectResource* CreateResourceObject() = 0;

    TessarineResource::ObjectImportProperties& GetOptions() { return m_options; }
    BaseObjectResource* GetCurrentObjectResource() const;

protected:
    void ReadOptions() override;
    Resource* NewResource() override;
    bool LoadResource(Resource* resource, const std::string& path) override;
    void LogLoadFailure(const std::string& path) const override;

    TessarineResource::ObjectImportProperties m_options;
};

class BaseObjectResource : public Resource {
public:
    static const char* const kTypeId;
    static const char* const kObjectNodeClassId;

    explicit BaseObjectResource(ResourceImporter* importer);
    ~BaseObjectResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Fwd Object"; }
    // "<layers> Layers, <materials> Materials"; empty without an object.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kObjectNodeClassId; }
    // Points an object node's "Object" at this resource and its "Layer
    // Index" at 1.
    void ConfigureNode(Node* node) override;
    // "Export Header": the path comes from the file dialog in use.
    void ListActions(std::vector<ResourceAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    int32_t GetCategory() const override { return 3; }

    // The first layer's positions (x, y) and first three corners per
    // polygon as a C header, lines ending in CR LF. False when nothing was
    // written.
    bool ExportHeader(const std::string& path) const;

    // Loads the file through the loader handler with a copy of the options,
    // lent to the handler for the load only.
    bool Load(const std::string& path, const TessarineResource::ObjectImportProperties* options);
    // An object made in memory, registered with the handler under the name.
    bool LoadFromObject(const std::string& name, TessarineResource::Object* object);
    // Takes a handle the caller holds a use of for this resource (and a
    // handler reference), without loading; both are given back when the
    // resource dies.
    void Attach(const std::string& name, Fwd::ObjectLoaderHandler::ObjectHandle handle, Fwd::ObjectLoaderHandler* handler);
    // A new object resource of the current document holding the object;
    // null without a document or the object importer.
    static BaseObjectResource* CreateFromObject(const std::string& path, TessarineResource::Object* object);

    const std::string& GetFileName() const { return m_fileName; }
    Fwd::ObjectLoaderHandler::ObjectHandle GetObjectHandle() const { return m_objectHandle; }
    TessarineResource::Object* GetObject() const { return m_objectHandle ? *m_objectHandle : nullptr; }
    Fwd::ObjectLoaderHandler* GetLoaderHandler() const { return m_loaderHandler; }

    // The process-wide handler with one reference for the resource.
    virtual Fwd::ObjectLoaderHandler* CreateLoaderHandler() = 0;
    virtual void OnLoaded() {}

private:
    std::string m_fileName;
    Fwd::ObjectLoaderHandler::ObjectHandle m_objectHandle = nullptr;
    Fwd::ObjectLoaderHandler* m_loaderHandler = nullptr; // one reference
};

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

class SubResourceRebuild;

class LoadFwdObject : public FXBase::BaseLoadObject {
public:
    LoadFwdObject() = default;
    // After the file is chosen its extension turns on flip UVs (".c4d",
    // ".obj", ".fbx") and flip Z (".obj"); then the options callback is
    // asked and the record written back into the properties. True only
    // when the callback answers 1.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback) override;
    FXBase::BaseObjectResource* CreateResourceObject() override;
};

class FwdObjectResource : public FXBase::BaseObjectResource {
public:
    explicit FwdObjectResource(FXBase::ResourceImporter* importer) : BaseObjectResource(importer) {}
    Fwd::ObjectLoaderHandler* CreateLoaderHandler() override;
    // The image sub-resources of the object's textures.
    void OnLoaded() override;
};

// Adds an image resource for each texture name that the handler's texture
// cache holds or loads, holding that texture; names it cannot load (it
// answers its default texture) get none.
void AddTextureSubResources(SubResourceRebuild& rebuild, Fwd::ObjectLoaderHandler* handler,
                            const std::vector<std::string>& textureNames);

} // namespace Tessarine::FwdFX
