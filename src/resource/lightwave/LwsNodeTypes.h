#pragma once
// Type ids of the run-time node classes a LightWave scene is made of, for
// the classes the scene reader meets only through the loader handler, and
// the goal kinds a scene stores.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::TessarineResource {

constexpr uint32_t kLwsObjectNodePrime = 211;
constexpr uint32_t kLwsMorphNodePrime = 223;
constexpr uint32_t kLwsPointCacheNodePrime = 227;
constexpr uint32_t kLwsSplineDeformerPrime = 1429;
constexpr uint32_t kLwsObjectNodeTypeId = Scenegraph::Node::kTypeId * kLwsObjectNodePrime;
constexpr uint32_t kLwsMorphNodeTypeId = Scenegraph::Node::kTypeId * kLwsMorphNodePrime;
constexpr uint32_t kLwsSplineDeformerTypeId = Scenegraph::Node::kTypeId * kLwsSplineDeformerPrime;

// What a goal id names, by the id's first digit (1 to 4).
constexpr int32_t kLwsGoalObject = 211;
constexpr int32_t kLwsGoalLight = 5;
constexpr int32_t kLwsGoalCamera = 29;
constexpr int32_t kLwsGoalBone = 19;

} // namespace Tessarine::TessarineResource
