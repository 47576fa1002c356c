#pragma once
// The parts of a mesh conversion that read animation tracks and skin
// weights of the source object.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::c4dfile
{
class BaseList2D;
class BaseObject;
class BaseTag;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

class Mesh;

constexpr int32_t kTagWeight = 1019365;
constexpr int32_t kTrackPointLevel = 100004812;

// One frame per key of the object's point-level animation track ("PLA").
void ReadPlaFrames(Mesh& mesh, c4dfile::BaseObject* object, int32_t sourcePointCount);
// One point map per joint of a weight tag, named after the joint's object.
void ReadWeightMaps(Mesh& mesh, c4dfile::BaseTag* tag, int32_t sourcePointCount);

// Appends the link name of every object an in/exclude list parameter names
// (objects without a unique id are left out).
void ReadLinkListIds(c4dfile::BaseList2D* element, int32_t id, std::vector<std::string>& out);

} // namespace Tessarine::TessarineC4D
