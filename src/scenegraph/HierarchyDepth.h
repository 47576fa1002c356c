#pragma once
// The deepest hierarchy of run-time nodes the engine walks. The per-frame
// passes recurse once per level, so the graph builder cuts the child links
// below this depth (with a record) and BaseNode::EvaluateNodeFromRoot
// refuses longer paths; the walks that search a hierarchy (FindPath, the
// builder's) keep their own stacks and take any depth.

#include <cstdint>

namespace Tessarine::Scenegraph {

// Levels, the root counted.
inline constexpr int32_t kMaxHierarchyDepth = 2048;

} // namespace Tessarine::Scenegraph
