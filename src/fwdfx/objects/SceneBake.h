#pragma once
// Writes the objects of an imported scene as one Wavefront OBJ (every
// object's undeformed points, in world space when asked, with one texture
// coordinate per polygon corner and one group per surface name) and their
// animation as an MDD point cache beside it: every frame, the deformed
// world-space position of each of those points in the same order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Vector3;
}

namespace Tessarine::Fwd {
class ObjectNode;
}

namespace Tessarine::FwdFX {

// False when the file cannot be made or written whole; vertexCount is the
// number of "v" lines written. Every line ends with "\r\n".
bool WriteObj(const std::string& path, const std::vector<Fwd::ObjectNode*>& objects, bool worldSpace,
              uint32_t& vertexCount);

// The MDD path for an OBJ path: the same folder and file name, ".mdd".
std::string MddPathFor(const std::string& objPath);

// Writes frames = (end - start) x fps / 100 frames (the time bar in
// hundredths). Before frame i, evaluate is called with i / fps seconds;
// then every object collects its bones again and its points are deformed
// by them and written, exactly pointCount of them per frame (missing ones
// as the origin, extra ones left out). False when the file cannot be made or written whole. A file with no
// frames or no points is written and warned about: point-cache readers
// refuse it.
bool WriteMdd(const std::string& objPath, const std::vector<Fwd::ObjectNode*>& objects, uint32_t pointCount,
              int32_t framesPerSecond, int32_t timeBarStart, int32_t timeBarEnd,
              const std::function<void(float)>& evaluate);

// A point of the object's current layer deformed by the object's bones:
// those its weights name (through the joint palette when the node binds its
// skin bones, else found among the bones the object collected) and the
// falloff bones by their distance. The weighted mean of the point moved
// by each from its rest pose to its current pose; the rest position when no
// weight counts.
Core::Vector3 DeformedPoint(const Fwd::ObjectNode& object, uint32_t point);

} // namespace Tessarine::FwdFX
