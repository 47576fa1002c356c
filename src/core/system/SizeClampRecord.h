#pragma once
// The one record of a size, count or resolution a document set that had to
// be clamped before anything was made from it: a warning naming the node and
// the property, told once per node and property for as long as the value
// used instead stays the same (an animated count past its limit is told
// once, not every frame).

#include <string>

namespace Tessarine::Core {

// owner: the node (its address tells nodes of one name apart); "why" says
// what the value asked for, "result" what is used instead.
void RecordSizeClamp(const void* owner, const std::string& nodeName, const std::string& property, double value,
                     const std::string& why, const std::string& result);

} // namespace Tessarine::Core
