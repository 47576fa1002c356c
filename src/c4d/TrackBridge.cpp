// Animation tracks, weight tags and link lists of the library as the bridge
// reads them.
#include "c4d/BridgeSupport.h"
#include "c4d/HostClasses.h"
#include "c4d/Mesh.h"
#include "c4d/MeshSources.h"
#include "c4d/Nodes.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/Tracks.h"
#include "sdk/c4dfile/WeightTagData.h"

#include <algorithm>
#include <vector>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

// ReadPlaFrames accepts a track only when this name, the plugin category and the point-level type
// all agree.
constexpr const char* kPlaTrackName = "PLA";
constexpr int32_t kPlaDataId = 10003;
constexpr int32_t kMorphTrackType = 100004822;
constexpr int32_t kDynamicSplineTrackType = 1029124;

// The points of a point-level key's data; false when it holds none. The
// data lives in the value the key hands out, so the points are copied.
bool GetPlaPoints(CKey& key, std::vector<GeVector>& points)
{
    // Callers reuse one vector for many keys; clearing it first keeps the points of an earlier key
    // from surviving a failed read.
    points.clear();
    GeValue value;
    if (!key.GetParameterById(kPlaDataId, value)) return false;
    const int32_t type = value.GetType();
    // Two data ids are accepted, and the one found is also used to fetch the data, so the request
    // always matches what the value holds.
    if (type != kPointKeyDataId && type != kPointKeyDataExId) return false;
    const auto* data = static_cast<const PointKeyData*>(value.GetCustomData(type));
    const PointTag* tag = data != nullptr ? data->GetPointTag() : nullptr;
    // An empty tag counts as no data. A true result therefore promises at least one point, and
    // LogAnimationInfo relies on that when it prints points[0].
    if (tag == nullptr || tag->GetPoints() == nullptr || tag->GetCount() <= 0) return false;
    points.assign(tag->GetPoints(), tag->GetPoints() + tag->GetCount());
    return true;
}

} // namespace

// False means only that the element is null or not a CTrack. A track without a curve, or one that
// is not a value track, returns true with its name set and no keys. Keys are appended, so the
// AnimTrack should start out empty.
bool AnimTrack::ReadKeys(BaseList2D* element)
{
    auto* track = dynamic_cast<CTrack*>(element);
    if (track == nullptr) return false;
    name = ToStdString(track->GetName());
    CCurve* curve = track->GetCurve();
    if (curve == nullptr || track->GetCategory() != kTrackCategoryValue) return true;
    const int32_t count = curve->GetKeyCount();
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    keys.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const CKey* source = curve->GetKey(i);
        // Keys the curve does not hand out are skipped, so `keys` can be shorter than the key
        // count.
        if (source == nullptr) continue;
        AnimKey key;
        key.time = float(source->GetTime().ToSeconds());
        key.value = float(source->GetValue());
        key.interpolation = source->GetInterpolation();
        // For other interpolations the tangent fields stay 0, so readers have to check
        // `interpolation` before using them.
        if (key.interpolation == 1) {
            key.leftTangentTime = float(source->GetLeftTangentTime().ToSeconds());
            key.rightTangentTime = float(source->GetRightTangentTime().ToSeconds());
            key.leftTangentValue = float(source->GetLeftTangentValue());
            key.rightTangentValue = float(source->GetRightTangentValue());
        }
        keys.push_back(key);
    }
    return true;
}

// Writes a readable dump of every track to the log and changes nothing in the node or the object.
// Text is gathered first and logged at the end, one entry per line. Objects without tracks log
// nothing, not even the heading.
void LogAnimationInfo(BaseList2D* object)
{
    if (object == nullptr || object->GetFirstTrack() == nullptr) return;
    std::vector<std::string> lines{"   # Animation Info #"};
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };
    int32_t number = 1;
    // The number advances in the loop header, so a skipped member still uses one up: if the second
    // is not a CTrack, the third is still logged as 3.
    for (BaseList2D* member = object->GetFirstTrack(); member != nullptr; member = member->GetNext(), ++number) {
        auto* track = dynamic_cast<CTrack*>(member);
        if (track == nullptr) continue;
        const std::string name = ToStdString(track->GetName());
        add(name.empty() ? Core::FormatString("   %d. CTrack !", number)
                         : Core::FormatString("   %d. CTrack \"%s\"!", number, name.c_str()));
        CCurve* curve = track->GetCurve();
        if (CTrack* timeTrack = track->GetTimeTrack()) {
            add("   -> has TimeTrack !");
            if (CCurve* timeCurve = timeTrack->GetCurve()) {
                add(Core::FormatString("    Has CCurve with %d Keys", timeCurve->GetKeyCount()));
                // Keys are numbered from 1, and frames are computed with a fixed 25.0, not with a
                // rate taken from the document.
                for (int32_t k = 0; k < timeCurve->GetKeyCount(); ++k)
                    if (CKey* key = timeCurve->GetKey(k))
                        add(Core::FormatString("     %d. Key : %d - %f", k + 1, key->GetTime().ToFrame(25.0),
                                               key->GetValue()));
            }
        }
        const int32_t category = track->GetCategory();
        const int32_t pluginType = track->GetPluginType();
        add(Core::FormatString("   DescID->DescLevel->ID: %d", track->GetParameterId().GetLevel(0).id));
        if (category == kTrackCategoryValue) add("   VALUE - Track found!");
        else if (category == kTrackCategoryData) add("   DATA - Track found!");
        else if (category == kTrackCategoryPlugin) {
            if (pluginType == kPointLevelTrackType) add("   PLA - Track found!");
            else if (pluginType == kDynamicSplineTrackType) add("   Dynamic Spline Data - Track found!");
            else if (pluginType == kMorphTrackType) add("   MORPH - Track found!");
            else add("   unknown PLUGIN - Track found!");
        } else
            add("   UNDEFINDED - Track found!");
        // Tested only after the kind has been logged, so a track without a curve still shows up
        // with its description.
        if (curve == nullptr) continue;
        add(Core::FormatString("   Has CCurve with %d Keys", curve->GetKeyCount()));
        for (int32_t k = 0; k < curve->GetKeyCount(); ++k) {
            CKey* key = curve->GetKey(k);
            if (key == nullptr) continue;
            std::string line = Core::FormatString("    %d. Key : %d - ", k + 1, key->GetTime().ToFrame(25.0));
            GeValue value;
            // The two plugin kinds number their key parameters differently: 10001 is the bias of a
            // point-level key but the target link of a morph key, whose bias is 10002. Each
            // value's type is checked before it is read, and a mismatch just leaves that piece out
            // of the line.
            if (category == kTrackCategoryPlugin && pluginType == kPointLevelTrackType) {
                if (key->GetParameterById(10001, value) && value.GetType() == ValueFloat)
                    line += Core::FormatString("Bias = %.2f - ", value.GetFloat());
                if (key->GetParameterById(10002, value) && value.GetType() == ValueInt32)
                    line += Core::FormatString("Smooth = %d - ", value.GetInt32());
                std::vector<GeVector> points;
                line += GetPlaPoints(*key, points)
                            ? Core::FormatString("%.3f / %.3f / %.3f", points[0].x, points[0].y, points[0].z)
                            : std::string("no points?");
            } else if (category == kTrackCategoryPlugin && pluginType == kMorphTrackType) {
                if (key->GetParameterById(10002, value) && value.GetType() == ValueFloat)
                    line += Core::FormatString("Bias = %.2f - ", value.GetFloat());
                if (key->GetParameterById(10003, value) && value.GetType() == ValueInt32)
                    line += Core::FormatString("Smooth = %d - ", value.GetInt32());
                // Three outcomes are told apart: no link parameter at all, a link that leads to an
                // object, and a link that cannot be resolved.
                if (!key->GetParameterById(10001, value) || value.GetType() != ValueLink)
                    line += "no target object defined...";
                else if (BaseList2D* target = ReadLinkParameter(key, 10001))
                    line += "Target Object = " + ToStdString(target->GetName());
                else
                    line += "no target object name";
            } else
                line += Core::FormatString("%f", key->GetValue());
            add(std::move(line));
        }
    }
    for (const std::string& line : lines) TESS_LOG(Core::LogLevel::Info, "C4D\\HostClasses", "") << line;
}

// Needs a non-null object and a mesh whose points and point remap are already filled, since each
// frame starts as a copy of those points. Frames of several matching tracks are appended in track
// order, without sorting by time.
void ReadPlaFrames(Mesh& mesh, BaseObject* object, int32_t sourcePointCount)
{
    for (BaseList2D* member = object->GetFirstTrack(); member != nullptr; member = member->GetNext()) {
        auto* track = dynamic_cast<CTrack*>(member);
        if (track == nullptr || ToStdString(track->GetName()) != kPlaTrackName ||
            track->GetCategory() != kTrackCategoryPlugin || track->GetPluginType() != kPointLevelTrackType)
            continue;
        CCurve* curve = track->GetCurve();
        // A track without a curve counts as having no keys, so the loop below never touches the
        // null pointer.
        const int32_t keyCount = curve != nullptr ? curve->GetKeyCount() : 0;
        std::vector<GeVector> points;
        for (int32_t k = 0; k < keyCount; ++k) {
            CKey* key = curve->GetKey(k);
            if (key == nullptr || !GetPlaPoints(*key, points)) continue;
            const int32_t count = int32_t(points.size());
            PlaFrame frame;
            // Starting from the mesh's own points means that any point the key does not cover
            // keeps its unanimated position.
            frame.points = mesh.m_points;
            frame.pointCount = mesh.GetPointCount();
            // A different count is only reported; the points both sides have are still used.
            if (count != frame.pointCount)
                TESS_LOG(Core::LogLevel::Warning, "C4D\\Mesh", "") << "C4D Importer: PLA point count mismatch.";
            // Stops at the shorter side: a key with 10 points for a source of 8 uses the first 8.
            const int32_t walk = std::min(count, sourcePointCount);
            for (int32_t j = 0; j < walk; ++j) {
                // Key points are numbered as in the source object, frame points as in the
                // converted mesh. With a remap of 0, 0, 1, key point 2 moves mesh point 1, and key
                // points 0 and 1 both write mesh point 0, where the later one stays. Indices past
                // the end of the remap are used unchanged.
                const uint32_t target =
                    j < int32_t(mesh.m_pointRemap.size()) ? mesh.m_pointRemap[size_t(j)] : uint32_t(j);
                // A target outside the frame is dropped instead of written past its end.
                if (target < uint32_t(frame.pointCount)) frame.points[target] = ToFloat3(points[j]);
            }
            frame.time = float(key->GetTime().ToSeconds());
            mesh.m_plaFrames.push_back(std::move(frame));
        }
    }
}

// Does nothing when the tag is null or its data is not weight data. Weights are read in source
// point order and handed on that way, together with the source count.
void ReadWeightMaps(Mesh& mesh, BaseTag* tag, int32_t sourcePointCount)
{
    auto* data = dynamic_cast<WeightTagData*>(tag != nullptr ? tag->GetTagData() : nullptr);
    if (data == nullptr) return;
    // One buffer serves all joints. Each pass overwrites every entry, so no weight carries over
    // from the joint before, and the pointer passed on below holds that joint's weights for the
    // length of the call only.
    std::vector<float> values(size_t(std::max(sourcePointCount, 0)));
    for (int32_t joint = 0; joint < data->GetJointCount(); ++joint) {
        BaseList2D* jointObject = data->GetJointObject(joint);
        for (int32_t j = 0; j < sourcePointCount; ++j) values[size_t(j)] = float(data->GetWeight(joint, j));
        // A joint whose object is missing still gets its map, under an empty name.
        mesh.AddRemappedPointMap(jointObject != nullptr ? ToStdString(jointObject->GetName()) : std::string(),
                                 values.data(), sourcePointCount, true);
    }
}

// Appends without clearing `out` or removing duplicates, in list order. A null element, an
// unreadable parameter or a value that is not a link list adds nothing.
void ReadLinkListIds(BaseList2D* element, int32_t id, std::vector<std::string>& out)
{
    GeValue value;
    if (element == nullptr || !element->GetParameterById(id, value) || value.GetType() != kLinkListDataId) return;
    const auto* list = static_cast<const LinkListData*>(value.GetCustomData(kLinkListDataId));
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
        // Entries are resolved against the element's own document; one that leads to no object is
        // skipped, so positions in `out` need not match positions in the list.
        BaseList2D* target = list->GetObject(element->GetDocument(), i);
        std::string text;
        int32_t kind = 0;
        if (target != nullptr && GetUniqueIdString(target, text, kind)) out.push_back(text);
    }
}

} // namespace Tessarine::TessarineC4D
