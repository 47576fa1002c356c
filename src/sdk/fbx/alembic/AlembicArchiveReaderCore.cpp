// FbxAlembicReaderCore: the archive's objects listed for import, their
// animated properties as cache channels, the time ranges of objects and the
// mesh reads behind the channels.
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/alembic/FbxAlembicMeshBuilder.h"

#include "sdk/fbx/core/FbxErrorState.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// A time that is NaN or infinite becomes tick time 0, so a damaged time sampling cannot reach the
// tick conversion.
FbxTickTime SecondsToTicks(double seconds)
{
    FbxTickTime time;
    time.SetSecondsDouble(std::isfinite(seconds) ? seconds : 0.0);
    return time;
}

bool IsGeometry(const AlembicObject& object)
{
    return object.MatchesSchema(kAlembicPolyMeshSchema) || object.MatchesSchema(kAlembicCurvesSchema) ||
           object.MatchesSchema(kAlembicSubDSchema) || object.MatchesSchema(kAlembicNuPatchSchema);
}

// The parent test means an object without a parent never counts as a transform, and the null test
// lets callers walk up with a->GetParent() and use this as the loop's only end condition.
bool IsXform(const AlembicObject* object)
{
    return object && object->GetParent() && object->MatchesSchema(kAlembicXformSchema);
}

// Null stands both for an object without a schema compound and for a missing property; callers
// treat the two alike, as a schema that does not store the value.
const AlembicProperty* SchemaProperty(const AlembicObject& object, const char* name)
{
    const AlembicProperty* compound = object.GetSchemaCompound();
    return compound ? compound->FindProperty(name) : nullptr;
}

// The property that carries a schema's sample count and time sampling:
// the positions of geometry, ".inherits" (else ".vals") of transforms.
const AlembicProperty* SamplingProperty(const AlembicObject& object)
{
    if (IsXform(&object)) {
        const AlembicProperty* inherits = SchemaProperty(object, ".inherits");
        return inherits ? inherits : SchemaProperty(object, ".vals");
    }
    const AlembicProperty* positions = SchemaProperty(object, "P");
    return positions && !positions->IsCompound() ? positions : nullptr;
}

int SchemaSampleCount(const AlembicObject& object)
{
    const AlembicProperty* property = SamplingProperty(object);
    // The count is capped before the cast to int: 3,000,000,000 samples become 2,147,483,647
    // instead of a negative number. An object without a sampling property reports 0.
    return property ? int(std::min<uint32_t>(property->GetSampleCount(), INT32_MAX)) : 0;
}

double SchemaSampleTime(const AlembicObject& object, int64_t index)
{
    const AlembicProperty* property = SamplingProperty(object);
    // Declared outside the conditional so that the reference below has an object to bind to for
    // the rest of the function. Without a sampling property, the time comes from a
    // default-constructed sampling.
    AlembicTimeSampling fallback;
    const AlembicTimeSampling& sampling = property ? property->GetTimeSampling() : fallback;
    return sampling.GetSampleTime(index);
}

// Constant geometry keeps its points and topology; a constant transform its
// operations, values and inheritance.
bool SchemaIsConstant(const AlembicObject& object)
{
    static const std::vector<const char*> kXform = {".ops", ".vals", ".inherits"};
    static const std::vector<const char*> kGeometry = {"P", ".faceIndices", ".faceCounts", "nVertices"};
    // Only the named properties decide. Animated normals or UVs leave geometry constant here,
    // although BuildChannels still lists them as channels. A missing or compound property is
    // skipped, so an object with none of them counts as constant.
    for (const char* name : IsXform(&object) ? kXform : kGeometry) {
        const AlembicProperty* property = SchemaProperty(object, name);
        if (property && !property->IsCompound() && !property->IsConstant()) return false;
    }
    return true;
}

bool IsMaterial(const AlembicObject& object)
{
    return object.MatchesSchema(kAlembicMaterialSchema);
}

// Null for everything but polygon meshes. Curves, subdivision surfaces and patches are listed as
// objects and may have channels, but the counts and the position and UV reads that start here fail
// for them.
const AlembicProperty* MeshCompound(const AlembicObject& object)
{
    if (!object.MatchesSchema(kAlembicPolyMeshSchema)) return nullptr;
    return object.GetSchemaCompound();
}

// Takes the sample nearest to the time, with no interpolation between samples. `out` holds three
// floats per point and may be used only after a true result.
bool MeshPositions(const AlembicObject& object, double seconds, std::vector<float>& out)
{
    const AlembicProperty* compound = MeshCompound(object);
    const AlembicProperty* positions = compound ? compound->FindProperty("P") : nullptr;
    AlembicSample sample;
    if (!positions || positions->IsCompound() || !positions->ReadNearestSample(seconds, sample)) return false;
    if (sample.GetDataType().extent != 3 || !sample.GetFloats(out)) return false;
    return true;
}

bool NormalsReadable(AlembicGeoScope scope)
{
    return scope == AlembicGeoScope::Vertex || scope == AlembicGeoScope::Varying ||
           scope == AlembicGeoScope::FaceVarying;
}

// Normals with a scope that NormalsReadable refuses are treated like absent ones. The component
// count is known only after the read, so `out` may already be filled when the result is false.
bool MeshNormals(const AlembicObject& object, double seconds, std::vector<float>& out)
{
    const AlembicProperty* compound = MeshCompound(object);
    if (!compound) return false;
    AlembicGeomParam param = AlembicFindGeomParam(*compound, "N");
    size_t components = 0;
    if (!param.IsValid() || !NormalsReadable(param.scope)) return false;
    return AlembicReadGeomParam(param, seconds, true, out, components) && components == 3;
}

bool MeshUVs(const AlembicObject& object, double seconds, std::vector<float>& out)
{
    const AlembicProperty* compound = MeshCompound(object);
    if (!compound) return false;
    AlembicGeomParam param = AlembicFindGeomParam(*compound, "uv");
    size_t components = 0;
    return param.IsValid() && AlembicReadGeomParam(param, seconds, false, out, components) && components == 2;
}

bool CopyOut(const std::vector<float>& values, size_t components, float* buffer, int count)
{
    // The sizes must match exactly, which keeps the copy inside the caller's buffer: 8 points of 3
    // components need 24 floats, and 27 are refused rather than cut. On false the buffer is left
    // untouched.
    if (!buffer || count <= 0 || values.size() != size_t(count) * components) return false;
    std::memcpy(buffer, values.data(), values.size() * sizeof(float));
    return true;
}

} // namespace

// A nonzero `importTransforms` has two effects: transforms are listed as objects of their own, and
// ReadChannelSample is allowed to deliver values.
FbxAlembicReaderCore::FbxAlembicReaderCore(int importTransforms) : m_importTransforms(importTransforms) {}

FbxAlembicReaderCore::~FbxAlembicReaderCore()
{
    Destruct();
}

// Returns the reader to its closed state; each open runs it before taking a new archive, and it
// may be repeated. The entries hold raw pointers into the archive's tree, so they go together with
// it. Channel numbers from FindChannel and pointers from GetObject or GetChannels must not be used
// afterwards.
void FbxAlembicReaderCore::Destruct()
{
    m_objects.clear();
    m_nameToIndex.clear();
    m_channelTable.clear();
    m_currentObject = -1;
    m_archive = nullptr;
    m_ownArchive.reset();
    m_fileName.clear();
    m_info = FbxAlembicArchiveInfo();
}

bool FbxAlembicReaderCore::Open(const char* fileName, int, FbxErrorState* status)
{
    if (!fileName || !*fileName) return false;
    // The name alone identifies what is open. Asking for the same name again keeps the loaded
    // archive and its channel numbers, and does not read the file again; call Destruct first to
    // force that.
    if (IsOpen() && m_fileName == fileName) return true;
    Destruct();
    // The archive is opened in a local and handed to the members only on success. After a failure
    // the reader is closed, because the previous archive was already dropped above.
    auto archive = std::make_unique<AlembicArchive>();
    if (!archive->OpenFile(fileName, status)) return false;
    m_ownArchive = std::move(archive);
    m_archive = m_ownArchive.get();
    return FinishOpen(fileName);
}

bool FbxAlembicReaderCore::OpenMemory(const void* data, size_t size, const char* name, FbxErrorState* status,
                                      bool borrowed)
{
    if (!name || !*name) return false;
    // As in Open, only the name is compared, not the bytes: other data under the name already open
    // is not loaded.
    if (IsOpen() && m_fileName == name) return true;
    Destruct();
    auto archive = std::make_unique<AlembicArchive>();
    if (!archive->OpenMemory(data, size, status, borrowed, name)) return false;
    m_ownArchive = std::move(archive);
    m_archive = m_ownArchive.get();
    return FinishOpen(name);
}

// Uses an archive owned by the caller, who must keep it alive until Destruct or the next open,
// since m_ownArchive stays empty. Bad arguments are refused before Destruct, so the current
// archive then stays open. Unlike the other opens, the same name does not stop a reload.
bool FbxAlembicReaderCore::OpenArchive(const AlembicArchive* archive, const char* name)
{
    if (!archive || !archive->IsValid() || !name || !*name) return false;
    Destruct();
    m_archive = archive;
    return FinishOpen(name);
}

// Common end of the three opens. It needs m_archive set and must come after Destruct, which would
// clear the name and info stored here.
bool FbxAlembicReaderCore::FinishOpen(const char* name)
{
    m_fileName = name;
    const AlembicMetadata& metadata = m_archive->GetMetadata();
    m_info.application = metadata.Get("_ai_Application");
    m_info.alembicVersion = metadata.Get("_ai_AlembicVersion");
    m_info.apiVersion = m_archive->GetLibraryVersion();
    m_info.dateWritten = metadata.Get("_ai_DateWritten");
    m_info.description = metadata.Get("_ai_Description");
    ListObjects();
    return true;
}

bool FbxAlembicReaderCore::IsOpen() const
{
    // m_archive points at either the owned or the caller's archive, so this one test covers both.
    return m_archive && m_archive->IsValid();
}

bool FbxAlembicReaderCore::GetArchiveInfo(FbxAlembicArchiveInfo& out) const
{
    // Also succeeds while nothing is open; the info is then the default one that Destruct puts
    // back.
    out = m_info;
    return true;
}

// The top object itself is not listed, only what lies below it. Channels are built in a second
// pass, by reference, once m_objects has stopped growing.
void FbxAlembicReaderCore::ListObjects()
{
    const AlembicObject& top = m_archive->GetTop();
    for (size_t i = 0; i < top.GetChildCount(); ++i) CollectObject(*top.GetChild(i));
    for (ObjectEntry& entry : m_objects) BuildChannels(entry);
}

void FbxAlembicReaderCore::CollectObject(const AlembicObject& object)
{
    bool listed = IsMaterial(object) || IsGeometry(object) || (m_importTransforms && IsXform(&object));
    if (listed) {
        ObjectEntry entry;
        entry.object = &object;
        CollectProperties(object.GetProperties(), entry.scalars, entry.arrays);
        // Taken before the push, so it equals the entry's position in m_objects. emplace keeps the
        // first entry if a full name occurs twice; the later object can then be reached by index
        // but not by name.
        int index = int(m_objects.size());
        m_objects.push_back(std::move(entry));
        m_nameToIndex.emplace(object.GetFullName(), index);
    }
    // Children are visited even when their parent is not listed, so a mesh below a transform is
    // found with transforms switched off. Parents come before their children in m_objects.
    for (size_t i = 0; i < object.GetChildCount(); ++i) CollectObject(*object.GetChild(i));
}

// Flattens nested compounds depth first into two lists. A compound never becomes an entry itself,
// only the properties inside it do. FbxAlembicChannelInfo::propertyIndex refers to positions in
// these lists, so their order must not change once channels exist.
void FbxAlembicReaderCore::CollectProperties(const AlembicProperty& compound,
                                             std::vector<const AlembicProperty*>& scalars,
                                             std::vector<const AlembicProperty*>& arrays)
{
    for (size_t i = 0; i < compound.GetPropertyCount(); ++i) {
        const AlembicProperty* property = compound.GetProperty(i);
        if (property->IsScalar())
            scalars.push_back(property);
        else if (property->IsArray())
            arrays.push_back(property);
        else
            CollectProperties(*property, scalars, arrays);
    }
}

int32_t FbxAlembicChannelInfo::KindOf(const std::string& propertyName)
{
    if (propertyName == "P") return Positions;
    if (propertyName == "N") return Normals;
    if (propertyName == "uv" || propertyName == "U") return UVs;
    return None;
}

// Lists the animated properties, scalars first and then arrays. A channel's position in this list
// is the second number of the pairs in m_channelTable.
void FbxAlembicReaderCore::BuildChannels(ObjectEntry& entry)
{
    auto makeInfo = [](const AlembicProperty& property, int index, bool isArray) {
        FbxAlembicChannelInfo info;
        AlembicDataType type = property.GetDataType();
        // Meaningful only together with isArray: index 2 names a different property in the scalars
        // than in the arrays. ChannelProperty picks the list.
        info.propertyIndex = index;
        info.isArray = isArray;
        info.name = property.GetName();
        info.bytesPerPoint = int(type.ElementSize());
        info.components = type.extent;
        info.isFloat = AlembicPodIsFloat(type.pod);
        info.kind = FbxAlembicChannelInfo::None;
        return info;
    };
    auto animated = [](const AlembicProperty& property) {
        // Both tests must hold: a property with a single sample has nothing to play back, and
        // neither has one with many samples that is marked constant.
        return !property.IsConstant() && property.GetSampleCount() >= 2;
    };
    // Scalars keep the kind None, so they can be listed and queried but ReadChannelSample refuses
    // them.
    for (size_t i = 0; i < entry.scalars.size(); ++i)
        if (animated(*entry.scalars[i])) entry.channels.push_back(makeInfo(*entry.scalars[i], int(i), false));
    for (size_t i = 0; i < entry.arrays.size(); ++i) {
        const AlembicProperty& property = *entry.arrays[i];
        if (!animated(property)) continue;
        FbxAlembicChannelInfo info = makeInfo(property, int(i), true);
        int count = 0;
        info.kind = FbxAlembicChannelInfo::KindOf(info.name);
        // Counts are taken from the sample nearest to time 0. A mesh whose point count changes
        // over time may therefore have samples of another size than the channel reports. If
        // counting fails, the channel is still listed, with its default point count.
        const bool counted = info.kind == FbxAlembicChannelInfo::Positions ? CountPoints(*entry.object, count)
                             : info.kind == FbxAlembicChannelInfo::Normals ? CountNormals(*entry.object, count)
                             : info.kind == FbxAlembicChannelInfo::UVs     ? CountUVs(*entry.object, count)
                                                                           : false;
        if (counted) info.pointCount = count;
        entry.channels.push_back(std::move(info));
    }
}

const AlembicObject* FbxAlembicReaderCore::GetObject(int index) const
{
    return index >= 0 && index < int(m_objects.size()) ? m_objects[size_t(index)].object : nullptr;
}

int FbxAlembicReaderCore::FindObjectIndex(const std::string& fullName) const
{
    auto it = m_nameToIndex.find(fullName);
    return it == m_nameToIndex.end() ? -1 : it->second;
}

// The pointer leads into m_objects and stays valid until the next Destruct, which each new open
// also runs.
const std::vector<FbxAlembicChannelInfo>* FbxAlembicReaderCore::GetChannels(int objectIndex) const
{
    return objectIndex >= 0 && objectIndex < int(m_objects.size()) ? &m_objects[size_t(objectIndex)].channels
                                                                    : nullptr;
}

// Turns a name such as "/a/b[P]" into a channel number for the other channel calls, and makes the
// object current for GetChannelCount. On failure outChannel is 0, which is also a valid number, so
// the result must be checked.
bool FbxAlembicReaderCore::FindChannel(const char* channelName, int& outChannel)
{
    outChannel = 0;
    if (!channelName || !*channelName) return false;
    std::string name(channelName), objectName = name, propertyName;
    // The last brackets count. In "/a/b[P]" they are at 4 and 6, so the object is "/a/b" and the
    // property is the one character from 5. Without both brackets the whole name is the object and
    // the property name stays empty.
    size_t open = name.rfind('['), close = name.rfind(']');
    if (open != std::string::npos && close != std::string::npos) {
        objectName = name.substr(0, open);
        propertyName = close > open ? name.substr(open + 1, close - open - 1) : std::string();
    }
    int object = FindObjectIndex(objectName);
    if (object < 0 || object >= int(m_objects.size())) return false;
    m_currentObject = object;
    // Stays -1 when the object has no animated property of that name. The pair is recorded all the
    // same and the call succeeds; the object becomes current, while queries on that number find no
    // channel info.
    int channel = -1;
    const std::vector<FbxAlembicChannelInfo>& channels = m_objects[size_t(object)].channels;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].name == propertyName) {
            channel = int(i);
            // Properties in different compounds can share a name; the first one in channel order
            // wins.
            break;
        }
    }
    // An object and channel pair already in the table gets its old number back, so repeated
    // lookups neither grow the table nor change numbers handed out earlier.
    for (size_t i = 0; i < m_channelTable.size(); ++i) {
        if (m_channelTable[i] == std::make_pair(object, channel)) {
            outChannel = int(i);
            return true;
        }
    }
    m_channelTable.emplace_back(object, channel);
    outChannel = int(m_channelTable.size() - 1);
    return true;
}

// Translates a channel number into a position in its object's channel list and makes that object
// current. An unknown number gives -1 and leaves the current object as it was.
int FbxAlembicReaderCore::Resolve(int channel)
{
    if (channel < 0 || channel >= int(m_channelTable.size())) return -1;
    m_currentObject = m_channelTable[size_t(channel)].first;
    return m_channelTable[size_t(channel)].second;
}

// Entry point of the channel queries. A non-null result guarantees that m_currentObject is in
// range, which is why callers index m_objects with it unchecked.
const FbxAlembicChannelInfo* FbxAlembicReaderCore::ResolveInfo(int channel)
{
    int index = Resolve(channel);
    if (m_currentObject < 0 || m_currentObject >= int(m_objects.size())) return nullptr;
    const std::vector<FbxAlembicChannelInfo>& channels = m_objects[size_t(m_currentObject)].channels;
    return index >= 0 && index < int(channels.size()) ? &channels[size_t(index)] : nullptr;
}

const AlembicProperty* FbxAlembicReaderCore::ChannelProperty(const ObjectEntry& entry,
                                                            const FbxAlembicChannelInfo& info) const
{
    const std::vector<const AlembicProperty*>& list = info.isArray ? entry.arrays : entry.scalars;
    return info.propertyIndex >= 0 && info.propertyIndex < int(list.size()) ? list[size_t(info.propertyIndex)]
                                                                             : nullptr;
}

// Counts the channels of the current object, so it needs a FindChannel first. Queries by channel
// number also move the current object: after one for a channel of another object, this counts that
// object's channels.
int FbxAlembicReaderCore::GetChannelCount() const
{
    if (m_currentObject < 0 || m_currentObject >= int(m_objects.size())) return 0;
    return int(m_objects[size_t(m_currentObject)].channels.size());
}

bool FbxAlembicReaderCore::GetChannelName(int channel, std::string& out)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    if (!info) return false;
    out = info->name;
    return true;
}

int FbxAlembicReaderCore::GetChannelSampleCount(int channel)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    if (!info) return 0;
    const AlembicProperty* property = ChannelProperty(m_objects[size_t(m_currentObject)], *info);
    return property ? int(std::min<uint32_t>(property->GetSampleCount(), INT32_MAX)) : 0;
}

// Both times are left untouched when the channel is unknown. The range is that of the object,
// possibly taken from a transform above it, and not that of the channel's own property.
void FbxAlembicReaderCore::GetChannelTimeRange(int channel, FbxTickTime& start, FbxTickTime& end)
{
    if (!ResolveInfo(channel)) return;
    const AlembicObject& object = *m_objects[size_t(m_currentObject)].object;
    start = SecondsToTicks(ObjectStartTime(object));
    end = SecondsToTicks(ObjectEndTime(object));
}

int FbxAlembicReaderCore::GetChannelBytesPerPoint(int channel)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    return info ? info->bytesPerPoint : 0;
}

int FbxAlembicReaderCore::GetChannelComponentCount(int channel)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    return info ? info->components : 0;
}

int FbxAlembicReaderCore::GetChannelPointCount(int channel)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    return info ? info->pointCount : 0;
}

bool FbxAlembicReaderCore::IsChannelFloat(int channel)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    return info && info->isFloat;
}

bool FbxAlembicReaderCore::ReadChannelSample(int channel, float* buffer, int pointCount, FbxTickTime time)
{
    const FbxAlembicChannelInfo* info = ResolveInfo(channel);
    if (!info) return false;
    // Baking into world space belongs to imports without transform nodes,
    // which nothing makes; the cache reads local values only.
    if (!m_importTransforms) return false;
    const AlembicObject& object = *m_objects[size_t(m_currentObject)].object;
    double seconds = time.GetSecondsDouble();
    switch (info->kind) {
    // The caller's pointCount must suit the sample at this time; GetChannelPointCount only knows
    // the one nearest to time 0.
    case FbxAlembicChannelInfo::Positions: return ReadPointsAt(object, buffer, pointCount, seconds);
    case FbxAlembicChannelInfo::Normals:
        return FbxAlembicMeshBuilder().ReadNormalsAt(object, buffer, pointCount, false, seconds);
    case FbxAlembicChannelInfo::UVs: return ReadUVsAt(object, buffer, pointCount, seconds);
    default: return false;
    }
}

// ---------------------------------------------------------------- object ranges

namespace {

// The object whose schema gives a static object its samples: the object
// itself when it has several, else the first transform ancestor (in the
// chain of transforms above it) with several, else the topmost of that
// chain. The start and end times come from the same object as the count,
// so a static mesh under an animated transform takes its range from that
// transform, not from a static transform further up.
const AlembicObject& SamplingSource(const AlembicObject& object, int& count)
{
    const AlembicObject* source = &object;
    count = SchemaSampleCount(object);
    // Example: a mesh with 1 sample under a transform with 1, itself under a transform with 24,
    // ends at the upper transform with a count of 24. A mesh with 2 or more samples never enters
    // the loop, and a parent that is not a transform ends the climb.
    for (const AlembicObject* a = object.GetParent(); count <= 1 && IsXform(a); a = a->GetParent()) {
        source = a;
        count = SchemaSampleCount(*a);
    }
    return *source;
}

} // namespace

int FbxAlembicReaderCore::ObjectSampleCount(const AlembicObject& object)
{
    // Materials are answered first because the lookup below would treat them as geometry and climb
    // to the transforms above them.
    if (IsMaterial(object)) return 1;
    int count = 0;
    SamplingSource(object, count);
    return count;
}

double FbxAlembicReaderCore::ObjectStartTime(const AlembicObject& object)
{
    if (IsMaterial(object)) return 0.0;
    int count = 0;
    return SchemaSampleTime(SamplingSource(object, count), 0);
}

double FbxAlembicReaderCore::ObjectEndTime(const AlembicObject& object)
{
    if (IsMaterial(object)) return 0.0;
    int count = 0;
    const AlembicObject& source = SamplingSource(object, count);
    return SchemaSampleTime(source, count);
}

// An object counts as animated if it or a transform in the unbroken chain above it changes, so a
// rigid mesh under a moving transform is animated. The walk stops at the first change found.
bool FbxAlembicReaderCore::ObjectIsAnimated(const AlembicObject& object)
{
    if (IsMaterial(object)) return false;
    bool constant = SchemaIsConstant(object);
    for (const AlembicObject* a = object.GetParent(); constant && IsXform(a); a = a->GetParent())
        constant = SchemaIsConstant(*a);
    return !constant;
}

// ---------------------------------------------------------------- mesh reads

bool FbxAlembicReaderCore::CountPoints(const AlembicObject& object, int& count)
{
    // Floating-point positions are counted from their stored size, without reading them.
    const AlembicProperty* compound = MeshCompound(object);
    const AlembicProperty* positions = compound ? compound->FindProperty("P") : nullptr;
    const AlembicDataType type = positions ? positions->GetDataType() : AlembicDataType{};
    const bool floating = type.pod == AlembicPod::Float16 || type.pod == AlembicPod::Float32
                          || type.pod == AlembicPod::Float64;
    uint64_t bytes = 0;
    if (floating && type.extent == 3 && !positions->IsCompound()) {
        // The size of one whole point, 12 bytes for three float32 values. A stored size of 96
        // bytes gives 8 points; 100 bytes is not a multiple of 12 and is refused, as is an empty
        // sample.
        const uint64_t element = type.ElementSize();
        if (!positions->GetNearestSampleValueBytes(0.0, bytes) || bytes == 0 || bytes % element != 0
            || bytes / element > INT32_MAX)
            return false;
        count = int(bytes / element);
        return true;
    }
    // Positions in other formats have to be read and converted to floats before they can be
    // counted; MeshPositions turns away those without three components.
    std::vector<float> values;
    if (!MeshPositions(object, 0.0, values) || values.empty() || values.size() / 3 > INT32_MAX) return false;
    count = int(values.size() / 3);
    return true;
}

// Counts the values as MeshNormals delivers them, three floats each, which need not equal the
// number of points: face-varying normals have one per face corner.
bool FbxAlembicReaderCore::CountNormals(const AlembicObject& object, int& count)
{
    std::vector<float> values;
    if (!MeshNormals(object, 0.0, values) || values.size() / 3 > INT32_MAX) return false;
    count = int(values.size() / 3);
    return true;
}

// UVs have two components, so 48 floats make 24 UVs. Unlike positions, they are read in full just
// to be counted.
bool FbxAlembicReaderCore::CountUVs(const AlembicObject& object, int& count)
{
    std::vector<float> values;
    if (!MeshUVs(object, 0.0, values) || values.size() / 2 > INT32_MAX) return false;
    count = int(values.size() / 2);
    return true;
}

bool FbxAlembicReaderCore::ReadPointsAt(const AlembicObject& object, float* buffer, int count, double seconds)
{
    // Positions are float32 in every writer: read from the file straight
    // into the caller's buffer, the one copy a cache read needs.
    const AlembicProperty* compound = MeshCompound(object);
    const AlembicProperty* positions = compound ? compound->FindProperty("P") : nullptr;
    if (!positions || positions->IsCompound()) return false;
    // Only three float32 values per point match the layout of the caller's buffer. Other formats
    // take the path below, which converts to floats in a temporary vector and copies only if the
    // count matches exactly.
    if (positions->GetDataType() == AlembicDataType{AlembicPod::Float32, 3}) {
        if (!buffer || count <= 0) return false;
        // 12 is the byte size of three float32 values, so a count of 8 asks for 96 bytes.
        return positions->ReadNearestSampleValues(seconds, buffer, size_t(count) * 12);
    }
    AlembicSample sample;
    if (!positions->ReadNearestSample(seconds, sample)) return false;
    std::vector<float> values;
    return sample.GetDataType().extent == 3 && sample.GetFloats(values) && CopyOut(values, 3, buffer, count);
}

// `count` is the number of normals, not of mesh points, and must equal what CountNormals gives for
// the same sample, or CopyOut refuses.
bool FbxAlembicReaderCore::ReadNormalsAt(const AlembicObject& object, float* buffer, int count, double seconds)
{
    std::vector<float> values;
    return MeshNormals(object, seconds, values) && CopyOut(values, 3, buffer, count);
}

bool FbxAlembicReaderCore::ReadUVsAt(const AlembicObject& object, float* buffer, int count, double seconds)
{
    std::vector<float> values;
    return MeshUVs(object, seconds, values) && CopyOut(values, 2, buffer, count);
}

// Does nothing: an owned archive is released by its reader in Destruct, so no call here is needed
// before or after using one.
void AlembicReleaseLibrary() {}

} // namespace Tessarine::fbx
