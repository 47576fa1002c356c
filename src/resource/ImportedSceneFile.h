#pragma once
// What the scene files of both scene libraries share on the scene road: the
// path, the engine object built from the file (registered with the loader
// handler under the path) and the run-time nodes made below the root node,
// which the file owns for as long as the scene resource keeps it.

#include "scenegraph/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class Object;
class ObjectImportProperties;

class ImportedSceneFile {
public:
    ImportedSceneFile() = default;
    virtual ~ImportedSceneFile();
    ImportedSceneFile(const ImportedSceneFile&) = delete;
    ImportedSceneFile& operator=(const ImportedSceneFile&) = delete;

    // The texture files the object's materials name (nothing without one).
    void GetTextureFiles(std::vector<std::string>& files) const;

    const std::string& GetPath() const { return m_path; }
    Scenegraph::Node& GetRootNode() { return m_rootNode; }
    const std::vector<Scenegraph::Node*>& GetNodes() const { return m_nodes; }
    Object* GetObject() const { return m_object; }
    // The handler this file registered its object with (null before
    // ImportScene): the registration is one use of the handler's entry,
    // which the file gives back when it dies unless taken over.
    BaseObjectLoaderHandler* GetRegisteringHandler() const { return m_handler; }
    bool IsObjectRegistered() const { return m_objectRegistered; }
    void GiveUpObjectRegistration() { m_objectRegistered = false; }

    // The handler's import properties; null, logged under the source,
    // without them.
    static ObjectImportProperties* RequireProperties(BaseObjectLoaderHandler* handler, const char* logSource);

protected:
    // The first step of ImportScene: the object made through the handler,
    // built from the file when it has meshes (BuildObject), named after the
    // path and registered with the handler. False without import
    // properties, when the handler makes no object, or the second time.
    bool ImportObject(BaseObjectLoaderHandler* handler, bool hasMeshes, const char* logSource);
    virtual bool BuildObject(Object& object, BaseObjectLoaderHandler* handler) = 0;

    std::string m_path;
    Object* m_object = nullptr; // one reference
    BaseObjectLoaderHandler* m_handler = nullptr;
    bool m_objectRegistered = false;
    Scenegraph::Node m_rootNode;
    std::vector<Scenegraph::Node*> m_nodes; // owned, in creation order
};

} // namespace Tessarine::TessarineResource
