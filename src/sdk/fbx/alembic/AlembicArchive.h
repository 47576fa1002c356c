#pragma once
// The Alembic archive model: a tree of objects (name, full name, metadata,
// children) each holding a top compound property; compounds hold named
// compound, scalar and array properties; scalar and array properties have a
// plain data type with an extent, a time sampling and samples read by index
// or by time. An archive is either built in memory (tests, conversions) or
// opened from an Ogawa file, whose samples are read from the file when asked
// for, never all at open. Every failure is a false or empty answer; nothing
// throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

class FbxErrorState;
class AlembicArchive;
class AlembicObject;
class AlembicProperty;

// Schema titles and the names of their data compounds.
inline constexpr const char* kAlembicXformSchema = "AbcGeom_Xform_v3";
inline constexpr const char* kAlembicPolyMeshSchema = "AbcGeom_PolyMesh_v1";
inline constexpr const char* kAlembicSubDSchema = "AbcGeom_SubD_v1";
inline constexpr const char* kAlembicCurvesSchema = "AbcGeom_Curve_v2";
inline constexpr const char* kAlembicNuPatchSchema = "AbcGeom_NuPatch_v2";
inline constexpr const char* kAlembicPointsSchema = "AbcGeom_Points_v1";
inline constexpr const char* kAlembicFaceSetSchema = "AbcGeom_FaceSet_v1";
inline constexpr const char* kAlembicCameraSchema = "AbcGeom_Camera_v1";
inline constexpr const char* kAlembicMaterialSchema = "AbcMaterial_Material_v1";
inline constexpr const char* kAlembicGeomBaseType = "AbcGeom_GeomBase_v1";

// Plain value types; the numbers are the ones stored in Ogawa files.
enum class AlembicPod : uint8_t {
    Bool = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Float16 = 9,
    Float32 = 10,
    Float64 = 11,
    String = 12,
    WideString = 13,
    Unknown = 127,
};

// Bytes of one value; 0 for strings and unknown types.
size_t AlembicPodSize(AlembicPod pod);
// True for the 16-, 32- and 64-bit float types.
bool AlembicPodIsFloat(AlembicPod pod);
// "float32_t", "int32_t", "string"...; "" for Unknown.
const char* AlembicPodName(AlembicPod pod);

struct AlembicDataType {
    AlembicPod pod = AlembicPod::Unknown;
    uint8_t extent = 1; // values per element, 1 to 255
    size_t ElementSize() const { return AlembicPodSize(pod) * extent; }
    bool operator==(const AlembicDataType& other) const { return pod == other.pod && extent == other.extent; }
};

// key=value;key=value text; the first value of a repeated key wins.
class AlembicMetadata {
public:
    AlembicMetadata() = default;
    // Parses serialized text; a piece without "=" is skipped.
    static AlembicMetadata Parse(std::string_view text);
    // "" when absent.
    const std::string& Get(std::string_view key) const;
    bool Has(std::string_view key) const;
    // Replaces the value of an existing key; an empty value removes it.
    void Set(std::string_view key, std::string_view value);
    // Keys in byte order, empty values left out.
    std::string Serialize() const;
    const std::vector<std::pair<std::string, std::string>>& GetPairs() const { return m_pairs; }
    bool IsEmpty() const { return m_pairs.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// Geometry scope of a geometry parameter, from its "geoScope" metadata.
enum class AlembicGeoScope : uint8_t { Constant = 0, Uniform = 1, Varying = 2, Vertex = 3, FaceVarying = 4, Unknown = 127 };
AlembicGeoScope AlembicGetGeoScope(const AlembicMetadata& metadata);

// Times of samples in seconds. Uniform: one stored time (sample 0) and the
// spacing. Cyclic: several stored times repeated every time per cycle.
// Acyclic: one stored time per sample; indices past the last stored time
// answer the last stored time.
class AlembicTimeSampling {
public:
    enum class Kind : uint8_t { Uniform, Cyclic, Acyclic };
    // The time per cycle that marks acyclic sampling in files.
    static double AcyclicTimePerCycle();

    // Uniform sampling at 1 s from 0 s (the default sampling of index 0).
    AlembicTimeSampling() = default;
    static AlembicTimeSampling Uniform(double timePerCycle, double startTime = 0.0);
    static AlembicTimeSampling Cyclic(double timePerCycle, std::vector<double> times);
    static AlembicTimeSampling Acyclic(std::vector<double> times);
    // From a stored record; false when it breaks the rules (no times,
    // times not increasing, a time per cycle not above 0, cyclic times
    // spanning more than one cycle, non-finite values).
    static bool FromStored(double timePerCycle, std::vector<double> times, AlembicTimeSampling& out);

    Kind GetKind() const { return m_kind; }
    double GetTimePerCycle() const { return m_timePerCycle; }
    const std::vector<double>& GetStoredTimes() const { return m_times; }
    bool IsValid() const { return m_valid; }

    // Time of sample `index` (index >= 0).
    double GetSampleTime(int64_t index) const;
    // Sample index for a time among `sampleCount` samples, clamped to
    // [0, sampleCount - 1]; 0 when sampleCount is 0.
    int64_t GetFloorIndex(double time, int64_t sampleCount) const;
    int64_t GetCeilIndex(double time, int64_t sampleCount) const;
    int64_t GetNearestIndex(double time, int64_t sampleCount) const;

    // The largest sample count of a property using this sampling (archive
    // time range); kept from the file or set by the builder.
    uint32_t GetMaxSampleCount() const { return m_maxSampleCount; }
    void SetMaxSampleCount(uint32_t count) { m_maxSampleCount = count; }

private:
    Kind m_kind = Kind::Uniform;
    double m_timePerCycle = 1.0;
    std::vector<double> m_times{0.0};
    uint32_t m_maxSampleCount = 0;
    bool m_valid = true;

    bool CheckValid() const;
};

// One sample of a scalar or array property: its values as stored (little-
// endian bytes, elements interleaved), the element count and, for arrays
// stored with them, the dimensions.
class AlembicSample {
public:
    AlembicSample() = default;
    // Values of a non-string type: `elements` elements of type.extent values.
    static AlembicSample FromValues(AlembicDataType type, const void* values, size_t elements);
    // Strings (type String, extent 1 per string).
    static AlembicSample FromStrings(const std::vector<std::string>& strings);

    AlembicDataType GetDataType() const { return m_type; }
    size_t GetElementCount() const { return m_elements; }
    size_t GetValueCount() const { return m_elements * m_type.extent; }
    const std::vector<uint64_t>& GetDimensions() const { return m_dimensions; }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    bool IsEmpty() const { return m_elements == 0; }

    // Every value converted (half floats through Imath); false for strings.
    bool GetFloats(std::vector<float>& out) const;
    bool GetDoubles(std::vector<double>& out) const;
    // Integers of any integer or bool type; floats truncated.
    bool GetInt32s(std::vector<int32_t>& out) const;
    bool GetInt64s(std::vector<int64_t>& out) const;
    // Value `i` of the sample as double (0 outside).
    double GetDouble(size_t i) const;
    // String types only (wide strings as UTF-8).
    bool GetStrings(std::vector<std::string>& out) const;

    // Used by the readers: takes the stored value bytes and dimensions.
    bool Assign(AlembicDataType type, std::vector<uint8_t> bytes, std::vector<uint64_t> dimensions);

private:
    AlembicDataType m_type;
    std::vector<uint8_t> m_bytes;
    std::vector<uint64_t> m_dimensions;
    size_t m_elements = 0;
};

// Where the samples of a file-backed property come from; the Ogawa reader
// implements it. `slot` is the stored slot of the sample.
class AlembicSampleSource {
public:
    virtual ~AlembicSampleSource() = default;
    virtual bool ReadSlot(const AlembicProperty& property, uint64_t slot, AlembicSample& out) const = 0;
    // The values of a plain-typed array sample straight into the caller's memory, when they take exactly `size`
    // bytes; false otherwise. By default through ReadSlot.
    virtual bool ReadSlotValues(const AlembicProperty& property, uint64_t slot, void* out, size_t size) const;
    // The byte size of a plain-typed array sample's values, without reading them. By default through ReadSlot.
    virtual bool SlotValueBytes(const AlembicProperty& property, uint64_t slot, uint64_t& bytes) const;
};

class AlembicProperty {
public:
    enum class Kind : uint8_t { Compound, Scalar, Array };

    AlembicProperty(AlembicObject* object, AlembicProperty* parent, Kind kind, std::string name,
                    AlembicMetadata metadata, AlembicDataType type = {}, uint32_t timeSampling = 0);
    AlembicProperty(const AlembicProperty&) = delete;
    AlembicProperty& operator=(const AlembicProperty&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsCompound() const { return m_kind == Kind::Compound; }
    bool IsScalar() const { return m_kind == Kind::Scalar; }
    bool IsArray() const { return m_kind == Kind::Array; }
    const std::string& GetName() const { return m_name; }
    const AlembicMetadata& GetMetadata() const { return m_metadata; }
    AlembicDataType GetDataType() const { return m_type; }
    AlembicObject* GetObject() const { return m_object; }
    AlembicProperty* GetParent() const { return m_parent; }

    // Compound properties.
    size_t GetPropertyCount() const { return m_children.size(); }
    AlembicProperty* GetProperty(size_t index) const;
    AlembicProperty* FindProperty(std::string_view name) const;
    // Builds a sub-property (null when this is not a compound or the name is
    // empty, contains "/" or already exists).
    AlembicProperty* AddCompound(std::string_view name, AlembicMetadata metadata = {});
    AlembicProperty* AddScalar(std::string_view name, AlembicDataType type, uint32_t timeSampling = 0,
                               AlembicMetadata metadata = {});
    AlembicProperty* AddArray(std::string_view name, AlembicDataType type, uint32_t timeSampling = 0,
                              AlembicMetadata metadata = {});

    // Scalar and array properties.
    uint32_t GetSampleCount() const { return m_sampleCount; }
    // Every sample equals sample 0 (also with no or one sample).
    bool IsConstant() const { return m_firstChanged == 0; }
    uint32_t GetTimeSamplingIndex() const { return m_timeSampling; }
    // The property's time sampling from its archive (the default sampling
    // when the archive has none at that index).
    const AlembicTimeSampling& GetTimeSampling() const;
    double GetSampleTime(uint32_t index) const;
    // Sample index nearest / at or before a time (0 without samples).
    uint32_t GetNearestIndex(double seconds) const;
    uint32_t GetFloorIndex(double seconds) const;
    // False for an index not below the sample count or malformed data.
    bool ReadSample(uint32_t index, AlembicSample& out) const;
    bool ReadNearestSample(double seconds, AlembicSample& out) const;
    // The values of the array sample nearest a time into `out`, which holds exactly `size` bytes: one copy from
    // the file, no sample object. False for strings, compounds and scalars, or when the sizes differ.
    bool ReadNearestSampleValues(double seconds, void* out, size_t size) const;
    // The byte size of those values (for counting elements without reading them).
    bool GetNearestSampleValueBytes(double seconds, uint64_t& bytes) const;
    // Appends a sample in memory (type and, for scalars, one element must
    // match); keeps the changed indices current.
    bool AddSample(const AlembicSample& sample);
    bool AddSample(const void* values, size_t elements);

    // Used by the readers: the stored sample layout of a file-backed
    // property (first and last changed index, see the slot rule).
    void SetStoredSamples(const AlembicSampleSource* source, uint32_t count, uint32_t firstChanged,
                          uint32_t lastChanged, uint64_t location);
    uint64_t GetLocation() const { return m_location; }
    uint32_t GetFirstChanged() const { return m_firstChanged; }
    uint32_t GetLastChanged() const { return m_lastChanged; }
    // Stored slot of a sample index.
    uint64_t GetSlot(uint32_t index) const;
    uint64_t GetSlotCount() const;
    // Used by the readers: appends an already made sub-property.
    AlembicProperty* Adopt(std::unique_ptr<AlembicProperty> property);

private:
    AlembicObject* m_object;
    AlembicProperty* m_parent;
    Kind m_kind;
    std::string m_name;
    AlembicMetadata m_metadata;
    AlembicDataType m_type;
    uint32_t m_timeSampling;
    std::vector<std::unique_ptr<AlembicProperty>> m_children;
    // Samples: stored slots in memory, or a source reading them from a file.
    std::vector<AlembicSample> m_slots;
    const AlembicSampleSource* m_source = nullptr;
    uint64_t m_location = 0;
    uint32_t m_sampleCount = 0;
    uint32_t m_firstChanged = 0;
    uint32_t m_lastChanged = 0;
};

class AlembicObject {
public:
    AlembicObject(AlembicArchive* archive, AlembicObject* parent, std::string name, AlembicMetadata metadata);
    AlembicObject(const AlembicObject&) = delete;
    AlembicObject& operator=(const AlembicObject&) = delete;

    AlembicArchive* GetArchive() const { return m_archive; }
    AlembicObject* GetParent() const { return m_parent; }
    // "ABC" for the top object.
    const std::string& GetName() const { return m_name; }
    // "/" for the top object, "/a/b" below it.
    const std::string& GetFullName() const { return m_fullName; }
    const AlembicMetadata& GetMetadata() const { return m_metadata; }
    void SetMetadata(AlembicMetadata metadata) { m_metadata = std::move(metadata); }

    size_t GetChildCount() const { return m_children.size(); }
    AlembicObject* GetChild(size_t index) const;
    AlembicObject* FindChild(std::string_view name) const;
    // Null when the name is empty, contains "/" or is taken.
    AlembicObject* AddChild(std::string_view name, AlembicMetadata metadata = {});

    // The top compound: every property of the object.
    AlembicProperty& GetProperties() { return *m_properties; }
    const AlembicProperty& GetProperties() const { return *m_properties; }

    // The object's schema title ("schema" metadata, "" when none).
    const std::string& GetSchema() const;
    // True when "schemaObjTitle" is title:compound for the schema's compound,
    // or "schema" is the title (or that object title).
    bool MatchesSchema(std::string_view title) const;
    // The schema's data compound (".geom", ".xform", ".material"...), or null.
    AlembicProperty* GetSchemaCompound() const;

    // Used by the readers: appends an already made child.
    AlembicObject* Adopt(std::unique_ptr<AlembicObject> child);

private:
    AlembicArchive* m_archive;
    AlembicObject* m_parent;
    std::string m_name;
    std::string m_fullName;
    AlembicMetadata m_metadata;
    std::unique_ptr<AlembicProperty> m_properties;
    std::vector<std::unique_ptr<AlembicObject>> m_children;
};

// Name of the compound holding a schema's data (".xform", ".geom",
// ".faceset", ".material"); "" for unknown titles.
const char* AlembicSchemaCompoundName(std::string_view title);
// Object metadata of a schema (schema, schemaObjTitle, schemaBaseType for
// geometry) and the metadata of its data compound.
AlembicMetadata AlembicSchemaObjectMetadata(std::string_view title);
AlembicMetadata AlembicSchemaCompoundMetadata(std::string_view title);

class AlembicArchive {
public:
    // An empty archive in memory: the top object and the default sampling.
    AlembicArchive();
    ~AlembicArchive();
    AlembicArchive(const AlembicArchive&) = delete;
    AlembicArchive& operator=(const AlembicArchive&) = delete;

    // Opens an Ogawa archive from a file (kept open: samples are read from
    // it when asked for) or from bytes the archive copies (or, `borrowed`,
    // reads where they lie: the caller keeps them for as long as the archive
    // is open). False, with the reason in `status`, for anything that is not
    // a sound Ogawa archive; HDF5 archives are refused. The archive is then
    // empty.
    bool OpenFile(const char* path, FbxErrorState* status = nullptr);
    // name: what the messages call the archive (empty: nothing).
    bool OpenMemory(const void* data, size_t size, FbxErrorState* status = nullptr, bool borrowed = false,
                    const char* name = "");
    // Back to an empty in-memory archive.
    void Clear();
    // True after a successful open, or for an archive built in memory.
    bool IsValid() const { return m_valid; }
    const std::string& GetPath() const { return m_path; }

    AlembicObject& GetTop() { return *m_top; }
    const AlembicObject& GetTop() const { return *m_top; }
    // By full name ("/a/b"; "/" is the top); null when absent.
    AlembicObject* FindObject(std::string_view fullName) const;

    // The archive metadata is the top object's metadata.
    const AlembicMetadata& GetMetadata() const { return m_top->GetMetadata(); }
    void SetMetadata(AlembicMetadata metadata) { m_top->SetMetadata(std::move(metadata)); }
    // Format version (0) and the writer's library version (e.g. 10812).
    int32_t GetFormatVersion() const { return m_formatVersion; }
    int32_t GetLibraryVersion() const { return m_libraryVersion; }
    void SetLibraryVersion(int32_t version) { m_libraryVersion = version; }

    size_t GetTimeSamplingCount() const { return m_timeSamplings.size(); }
    // Null for an index past the table.
    const AlembicTimeSampling* GetTimeSampling(size_t index) const;
    // Appends a sampling; its index.
    uint32_t AddTimeSampling(const AlembicTimeSampling& sampling);
    // The archive's time range from the samplings' max sample counts;
    // false (0 to 0) when nothing is sampled.
    bool GetTimeRange(double& start, double& end) const;

    // Used by the readers.
    void SetStructure(std::unique_ptr<AlembicObject> top, std::vector<AlembicTimeSampling> samplings,
                      int32_t formatVersion, int32_t libraryVersion);

    class Backing;

private:
    bool OpenBacking(std::unique_ptr<Backing> backing, const char* path, FbxErrorState* status);

    std::unique_ptr<AlembicObject> m_top;
    std::vector<AlembicTimeSampling> m_timeSamplings;
    std::unique_ptr<Backing> m_backing;
    std::string m_path;
    int32_t m_formatVersion = 0;
    int32_t m_libraryVersion = 10812;
    bool m_valid = true;
};

// Geometry parameters of meshes ("N", "uv"): an array property of that name,
// or a compound of that name with ".vals" and ".indices".
struct AlembicGeomParam {
    const AlembicProperty* values = nullptr;  // the values array
    const AlembicProperty* indices = nullptr; // null when not indexed
    const AlembicProperty* owner = nullptr;   // the array or the compound
    AlembicGeoScope scope = AlembicGeoScope::Unknown;
    bool IsValid() const { return values != nullptr; }
};
AlembicGeomParam AlembicFindGeomParam(const AlembicProperty& compound, std::string_view name);
// Values of a parameter nearest a time as floats; expanded through the
// indices when `expand` (an index past the values fails). `components` is
// the extent.
bool AlembicReadGeomParam(const AlembicGeomParam& param, double seconds, bool expand, std::vector<float>& out,
                          size_t& components);

} // namespace Tessarine::fbx
