#pragma once
// A model as the engine holds it, whatever file it came from: layers,
// materials and sub-materials. Built through the loader handler's factories
// and filled once by one of its loads (a ".dob" file or a source format).

#include "core/system/RefCounter.h"
#include "resource/ObjectLoaderElements.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class C4DFile;
class FBXFile;
class ImportedSceneBuilder;
class Material;
class PolygonList;
class ObjectLayer;
class ObjectLoadTemporaryBuffers;
class SubMaterial;
struct LwoLayer;
struct LwoObject;
struct LoadPoint;
class ObjectImportProperties;

class Object : public Core::RefCounter {
public:
    Object();
    ~Object() override;

    virtual bool LoadLightWaveFromMemory(const uint8_t* data, uint64_t length, BaseObjectLoaderHandler* handler);
    virtual bool LoadLightWave(const std::string& path, BaseObjectLoaderHandler* handler);
    virtual bool LoadOBJ(const std::string& path, BaseObjectLoaderHandler* handler);
    virtual bool LoadCinema4D(const std::string& path, BaseObjectLoaderHandler* handler);
    virtual bool LoadFBX(const std::string& path, BaseObjectLoaderHandler* handler);
    virtual bool LoadSVG(const std::string& path, BaseObjectLoaderHandler* handler);
    // Sub-materials, materials and layers from a read LightWave object,
    // which is dropped at the end.
    bool BuildFromLightWave(BaseObjectLoaderHandler* handler);
    ObjectLayer* BuildLayerFromLightWave(const LwoLayer& lwLayer, BaseObjectLoaderHandler* handler);
    // Sub-materials, materials and one layer per polygon object of an
    // opened Cinema 4D file (layer id = the object's position); the file
    // hands its polygon objects over as the imported scene's meshes.
    bool BuildFromCinema4D(C4DFile& file, BaseObjectLoaderHandler* handler);
    // The same from an opened FBX file: one layer per mesh record (layer id
    // = the record's position), points, weights and polygons from the file.
    // Both are the one build of an imported scene (ImportedSceneBuilder).
    bool BuildFromFBX(FBXFile& file, BaseObjectLoaderHandler* handler);
    // The texture files of the materials, each once.
    virtual void GetTextureFiles(std::vector<std::string>& files) const;

    // The first layer with the id and its position, or null.
    ObjectLayer* GetLayerById(int32_t id, int32_t* position = nullptr) const;
    // Appends the material and its sub-materials, one reference each.
    void AddMaterial(Material* material);
    void AddLayer(ObjectLayer* layer); // adopts it
    void AddSubMaterial(SubMaterial* subMaterial) { m_subMaterials.push_back(subMaterial); } // adopts one reference
    Material* FindMaterialBySurface(const void* surface) const;
    // Position in the lists, -1 when absent.
    int32_t FindSubMaterialIndex(const SubMaterial* subMaterial) const;
    int32_t FindMaterialIndex(const Material* material) const;

    // ".dob" files: false (with a log record) when the file cannot be made
    // or the object cannot be written whole.
    bool SaveDOB(const std::string& path) const;
    bool LoadDOB(const std::string& path, BaseObjectLoaderHandler* handler);
    bool WriteDOB(Core::Stream& stream) const;
    bool ReadDOB(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    // Why the last load from a source file was refused, as its reader says it
    // (the format's own located reason); empty when it was not, or the
    // reader gave none.
    const std::string& GetLoadFailure() const { return m_loadFailure; }

    std::string m_name;
    LwoObject* m_lwoObject = nullptr; // during a LightWave load only
    std::vector<std::unique_ptr<ObjectLayer>> m_layers;
    std::vector<Material*> m_materials;       // one reference each
    std::vector<SubMaterial*> m_subMaterials; // one reference each
    ObjectLoadTemporaryBuffers* m_scratch = nullptr;

private:
    std::string m_loadFailure;

    // Builds imported scenes through the steps below.
    friend class ImportedSceneBuilder;

    // A scene file's load: the path read through open (false when it is no
    // scene or holds no mesh), then the object built by build. False
    // without import properties or a file at the path. Filling: open waits
    // for the bytes of an archive entry given while it is still being read
    // (MemStream::GetFill), and such an entry's failed read is said as a
    // failed open is.
    bool LoadSceneFile(const std::string& path, BaseObjectLoaderHandler* handler,
                       const std::function<bool(Core::Stream&, const ObjectImportProperties&)>& open,
                       const std::function<bool()>& build, bool filling = false);

    // The sub-materials of a scene file (count of them, each filled by the
    // file, one default one when the file has none) and one material each.
    void AddSceneMaterials(int32_t count, BaseObjectLoaderHandler* handler,
                           const std::function<void(int32_t, SubMaterial&)>& fill);
    // The steps after a scene file's polygons are converted: sorted by
    // material, smoothed, meshes built, polygon normals on the points; the
    // layer's per-corner polygon arrays are left pending on the list, for
    // FinishLayer.
    void BuildSceneMeshes(LoadPoints& points, PolygonList& list, ObjectLayer* layer,
                          BaseObjectLoaderHandler* handler, const ObjectImportProperties& properties);
    // The last steps of a layer built from points and polygons: point
    // normals, vertex streams, the CPU copy when asked for; then empties
    // the points (and the scratch records, see ResetAndTrim) and adopts it.
    // A list given has the layer's pending per-corner polygon arrays made
    // once the points are emptied, and its pools emptied after them. A
    // quit request seen before the layer's streams are whole leaves it
    // without them (adopted as it is, the points emptied): false then.
    bool FinishLayer(ObjectLayer* layer, LoadPoints& points, BaseObjectLoaderHandler* handler,
                     const ObjectImportProperties& properties, PolygonList* list = nullptr);
};

} // namespace Tessarine::TessarineResource
