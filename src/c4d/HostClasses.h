#pragma once
// The bridge's classes for the elements of a document the Cinema 4D file
// library reads: the library asks the host for its root lists, layers,
// materials and polygon object data, and the bridge answers with these
// subclasses. After reading, the document's execute walk lets the materials
// make the loading scene's material records, clears the polygon objects'
// converted-mesh caches and writes the document, layer and material
// information to the log.

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/SceneElements.h"

#include <cstdint>

namespace Tessarine::TessarineC4D
{

class Mesh;
struct MaterialRecord;

// Installed for the duration of a load.
class BridgeHost : public c4dfile::Host
{
public:
    c4dfile::RootMaterial* NewRootMaterial() override;
    c4dfile::LayerObject* NewLayer() override;
    c4dfile::NodeData* AllocNodeData(int32_t type, int32_t& known) override;
};

class AlienBaseDocument : public c4dfile::BaseDocument
{
public:
    // The document information, first step of the execute walk.
    bool ExecuteBegin() override;
    // Logs what kind of object each executed object is, then executes it.
    bool ExecuteObject(c4dfile::BaseObject* object) override;
};

class AlienLayer : public c4dfile::LayerObject
{
public:
    // Logs the layer's flags and colour and takes the next layer number.
    bool Execute() override;

    int32_t m_layerNumber = 0;
};

class AlienMaterial : public c4dfile::Material
{
public:
    // Makes the loading scene's record of this material; false when no
    // scene is loading.
    bool Execute() override;

    MaterialRecord* m_record = nullptr;
};

class AlienBaseMaterial : public c4dfile::BaseMaterial
{
public:
    using c4dfile::BaseMaterial::BaseMaterial;
    bool Execute() override;

    int32_t m_pluginMaterialNumber = 0;
    MaterialRecord* m_record = nullptr;
};

class AlienRootMaterial : public c4dfile::RootMaterial
{
public:
    // AlienBaseMaterial for 5705, AlienMaterial for 5703; null otherwise.
    c4dfile::BaseList2D* AllocElement(int32_t type) override;
};

class AlienPolygonObjectData : public c4dfile::PolygonObjectData
{
public:
    // Clears the converted-mesh cache; false when no scene is loading.
    bool Execute() override;

    Mesh* m_convertedMesh = nullptr; // borrowed from the scene
};

// The counters the layer and plug-in material executes number from; they
// start at 0 with the program and are never reset.
int32_t GetLayerCounter();
int32_t GetPluginMaterialCounter();

// Logs the object's tracks, curves and keys (nothing without tracks).
void LogAnimationInfo(c4dfile::BaseList2D* object);

} // namespace Tessarine::TessarineC4D
