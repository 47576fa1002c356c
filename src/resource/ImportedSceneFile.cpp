/*
 * Makes a scene file's engine object and takes it down again. ImportObject records what it
 * acquires in m_object, m_handler and m_objectRegistered. The destructor reads these to give back
 * just that, so a file that never imported releases nothing.
 */
#include "resource/ImportedSceneFile.h"

#include "core/system/LogMessage.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

namespace Tessarine::TessarineResource {

ImportedSceneFile::~ImportedSceneFile()
{
    // The nodes go while m_rootNode still exists, since members are destroyed after this body.
    for (Scenegraph::Node* node : m_nodes) delete node;
    m_nodes.clear();
    // Needs both pointers, so it comes before either reference is dropped.
    if (m_objectRegistered && m_handler && m_object) m_handler->ReleaseLoadedObject(m_object);
    if (m_object) m_object->Release();
    if (m_handler) m_handler->Release();
}

void ImportedSceneFile::GetTextureFiles(std::vector<std::string>& files) const
{
    if (m_object) m_object->GetTextureFiles(files);
}

ObjectImportProperties* ImportedSceneFile::RequireProperties(BaseObjectLoaderHandler* handler, const char* logSource)
{
    // A null handler counts as missing properties, so ImportObject can use its handler unchecked
    // after this test.
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) TESS_LOG(2, logSource, "importProperties") << "Error: import properties must be supplied.";
    return properties;
}

bool ImportedSceneFile::ImportObject(BaseObjectLoaderHandler* handler, bool hasMeshes, const char* logSource)
{
    if (!RequireProperties(handler, logSource)) return false;
    if (m_object) return false; // once per file
    Object* object = handler->CreateObject();
    TESS_GUARD_FALSE(object, Error, logSource, "object", "unable to create the scene's object");
    // Stored before the build, so the destructor releases it whatever BuildObject does.
    m_object = object;
    handler->AddRef();
    m_handler = handler;
    if (hasMeshes) BuildObject(*object, handler);
    object->m_name = m_path;
    handler->AddLoadedObject(object, m_path);
    m_objectRegistered = true;
    return true;
}

} // namespace Tessarine::TessarineResource
