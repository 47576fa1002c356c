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
// FwdObjectResource add the dialog and the texture sub-resources.

#include "fwd/ObjectLoaderHandler.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceImporter.h"
#include "resource/ObjectImportProperties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {
class Object;
class ObjectLayer;
} // namespace Tessarine::TessarineResource

namespace Tessarine::FXBase {

class BaseObjectResource;

// What the open dialog of a model importer asks once a file is chosen: the
// host shows the options record, may change it, and answers 1 for OK.
class ObjectImportOptionsCallback {
public:
    virtual ~ObjectImportOptionsCallback() = default;
    virtual int32_t OnImportOptions(ResourceImporter* importer, TessarineResource::ObjectImportProperties* options,
                                    int32_t reserved) = 0;
};

// Where an editor action that writes a file takes its path: the host's
// save dialog. The player sets none, and an action without one writes
// nothing.
class SavePathProvider {
public:
    virtual ~SavePathProvider() = default;
    // True and the chosen path, false when cancelled.
    virtual bool ChooseSavePath(void* ownerWindow, const std::string& filter, const std::string& title,
                                const std::string& defaultExtension, std::string& path) = 0;

    // The provider in use (null: none). The caller keeps ownership.
    static SavePathProvider* Get();
    static void Set(SavePathProvider* provider);
};

// Reads the option properties by name into the record: integers by the
// text-to-integer conversion, "Scene Scale" by the text-to-float one; a
// missing property gives 0 (1.0 for the scale). Retain vertex data is then
// always 1: the object node needs the CPU copy.
void ReadImportOptions(const PropertyManager& importer, const char* const* names, int32_t count,
                       TessarineResource::ObjectImportProperties& options);
// Writes the record into the properties that exist, in the order given
// ("Scene Scale" as "%f", the others as "%d").
void WriteImportOptions(PropertyManager& importer, const char* const* names, int32_t count,
                        const TessarineResource::ObjectImportProperties& options);

class BaseLoadObject : public ResourceImporter {
public:
    static const char* const kClassId;

    // Properties (unnamed group): "Filename", then the options.
    BaseLoadObject();
    ~BaseLoadObject() override;

    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    void GetReferencedFiles(std::vector<std::string>& files, bool relativeToDocument) override;
    // The object written as ".dob" beside the document (the exported
    // project reads that instead of the source), then its textures.
    void GetExportFiles(std::vector<std::string>& files) override;
    // ".lwo", ".obj" and ".svg".
    bool AcceptsExtension(const std::string& extension) override;

    // A new, empty resource of the importer's kind on this importer.
    virtual BaseObjectResource* CreateResourceObject() = 0;

    TessarineResource::ObjectImportProperties& GetOptions() { return m_options; }
    // The resource the last successful load made (no reference held).
    BaseObjectResource* GetCurrentResource() const { return m_currentResource; }
    void ForgetResource(const BaseObjectResource* resource);

protected:
    TessarineResource::ObjectImportProperties m_options;
    BaseObjectResource* m_currentResource = nullptr;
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
    void GenerateMipMaps() override {}
    int32_t GetCategory() const override { return 3; }

    // "Export Header".
    void ListActions(std::vector<std::string>& actions) const;
    void RunAction(const std::string& action, void* ownerWindow);
    // The first layer's positions (x, y) and first three corners per
    // polygon as a C header, lines ending in CR LF. False when nothing was
    // written.
    bool ExportHeader(const std::string& path) const;

    // Loads the file through the loader handler with a copy of the options,
    // lent to the handler for the load only.
    bool Load(const std::string& path, const TessarineResource::ObjectImportProperties* options);
    // An object made in memory, registered with the handler under the name.
    bool LoadFromObject(const std::string& name, TessarineResource::Object* object);
    // Takes a handle the caller holds a use of for this resource, without
    // loading; the resource gives it back when it dies.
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

class LoadFwdObject : public FXBase::BaseLoadObject {
public:
    LoadFwdObject() = default;
    // The chosen file's extension turns on flip UVs (".c4d", ".obj", ".fbx")
    // and flip Z (".obj") before the options callback (the third argument,
    // an ObjectImportOptionsCallback) is asked; true only when it answers 1.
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

// Replaces the resource's sub-resources by image resources of the texture
// names, each holding the handler's texture; names the handler cannot load
// are left out. A name that a placeholder sub-resource carries keeps the
// placeholder's id; the others take ids above the largest one held. The
// first sub-resources given are put before the images, which then start at
// the next id given.
void BuildTextureSubResources(FXBase::Resource* owner, Fwd::ObjectLoaderHandler* handler,
                              const std::vector<std::string>& textureNames);
void BuildTextureSubResources(FXBase::Resource* owner, Fwd::ObjectLoaderHandler* handler,
                              const std::vector<std::string>& textureNames, std::vector<FXBase::Resource*> leading,
                              int32_t nextId);
// The next free sub-resource id of the resource: one above the largest.
int32_t NextSubResourceId(const FXBase::Resource* owner);
// The id of a placeholder sub-resource whose file name is exactly the name,
// else the next id (which is then used up).
int32_t TakeSubResourceId(const FXBase::Resource* owner, const std::string& fileName, int32_t& nextId);

} // namespace Tessarine::FwdFX
