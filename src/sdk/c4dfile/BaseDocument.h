#pragma once

// The root of a loaded scene: the five root lists (objects, materials,
// layers, render settings, view panels), the preferences, the preview, the
// editor state and the document's own parameter container. A host derives
// its own document class and overrides the execute hooks.

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/DocumentPref.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"

#include <cstdint>
#include <string>

namespace Tessarine::c4dfile
{

class BaseObject;
class LayerObject;
class RenderData;
struct MemoryBlock;

constexpr int32_t kTypeDocument = 110059;
constexpr int32_t kChunkDocumentHeader = 110024;
constexpr int32_t kChunkDocumentObjects = 110107;
constexpr int32_t kChunkDocumentMaterials = 110308;
constexpr int32_t kChunkDocumentLayers = 110134;
constexpr int32_t kChunkDocumentRenderData = 110106;
constexpr int32_t kChunkDocumentViewPanels = 110123;
// The version the header chunk carries in written files.
constexpr int32_t kDocumentWriteVersion = 14034;
// Load flags: what the reader keeps.
enum : int32_t {
    kLoadObjects = 0x1,
    kLoadMaterials = 0x2,
    kLoadStopAfterHeader = 0x400,
    kLoadStopAfterPrefs = 0x800,
};
// The writer text every written document carries (followed by " - " and
// the host's program name when it reports one).
inline constexpr const char* kDocumentWriterText = "RURAZUR Uvore D6.0";
// The id stamped when the host reports program id 0.
constexpr int32_t kDocumentDefaultWriterId = 200000219;

class BaseDocument : public BaseList2D
{
public:
    BaseDocument();
    ~BaseDocument() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == m_type; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeDocument; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    // The walk the host runs once after loading: ExecuteBegin, materials,
    // layers (with their children), objects (with caches and children).
    virtual bool Execute();
    virtual bool HostHook() { return true; }
    virtual bool ExecuteObject(BaseObject* object);
    virtual bool ExecuteLayer(LayerObject* layer);
    virtual BaseDocument* GetDocumentSelf() { return this; }
    virtual bool ExecuteBegin() { return true; }

    BaseObject* GetFirstObject() const;
    int32_t GetUseStoredCaches() const { return m_useStoredCaches; }
    void SetUseStoredCaches(int32_t value) { m_useStoredCaches = value; }
    // The first render settings marked active (bit 0x10000000); without one
    // the first is marked and answered; null (with a failure report) when
    // the list is empty.
    RenderData* GetActiveRenderData();
    // The flags of the active tool's group.
    int32_t* GetToolAxes();
    // The range preset's bounds: the given preset, or data 2114 with none.
    void ComputeRange(const GeValue* preset, double& lower, double& upper) const;

    RootObject* GetObjects() const { return m_objects; }
    RootMaterial* GetMaterials() const { return m_materials; }
    RootLayer* GetLayers() const { return m_layers; }
    RootRenderData* GetRenderDataList() const { return m_renderData; }
    RootViewPanel* GetViewPanels() const { return m_viewPanels; }
    DocumentPref& GetPrefs() { return m_prefs; }
    const DocumentPref& GetPrefs() const { return m_prefs; }
    BaseBitmap& GetPreview() { return m_preview; }
    GeContainer& GetSettings(int32_t index) { return m_settings[(index >= 0 && index < 6) ? index : 0]; }
    int32_t GetLoadFlags() const { return m_loadFlags; }
    void SetLoadFlags(int32_t flags) { m_loadFlags = flags; }
    const GeTime& GetTime() const { return m_time; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetActiveTool() const { return m_activeTool; }
    int32_t GetStoredValue() const { return m_storedValue; }
    int32_t GetStoredFlag(int32_t index) const { return (index >= 0 && index < 12) ? m_storedFlags[index] : 0; }

protected:
    bool ReadHeader(HyperFile* file, int32_t level);
    bool ReadDocumentRecord(HyperFile* file, int32_t level);
    void WriteDocumentRecord(HyperFile* file);
    void StampWriter();
    bool ExecuteObjectCaches(BaseObject* object);

    RootObject* m_objects = nullptr;
    RootMaterial* m_materials = nullptr;
    RootLayer* m_layers = nullptr;
    RootRenderData* m_renderData = nullptr;
    RootViewPanel* m_viewPanels = nullptr;
    int32_t m_useStoredCaches = 0;
    BaseBitmap m_preview;
    int32_t m_loadFlags = kLoadObjects | kLoadMaterials;
    GeTime m_time;
    int32_t m_mode = 11;
    int32_t m_activeTool = 200000088;
    int32_t m_toolAxes[4][4] = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}};
    GeFilename m_filePath;
    GeFilename m_fileName;
    DocumentPref m_prefs;
    GeContainer m_settings[6];
    int32_t m_storedValue = 1;
    int32_t m_storedFlags[12] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
};

// Reads a scene file held in memory into the document (its chunk with the
// start marker); false with the HyperFile's error in `error` when given.
// where: on failure, where the read stopped (HyperFile::ReadPlace).
bool ReadDocumentFromMemory(BaseDocument& document, const void* data, int64_t size, int32_t* error = nullptr,
                            std::string* where = nullptr);
// Writes the document as a scene file into the block.
bool WriteDocumentToMemory(BaseDocument& document, MemoryBlock& block, int32_t* error = nullptr);

} // namespace Tessarine::c4dfile
