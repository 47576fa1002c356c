#pragma once
// The baked level geometry of the game-level light baker: the bake objects'
// layers rebuilt as one new engine object, in world space, every triangle
// given the bake set of the view it faces and every vertex its light-map
// coordinate in that bake set's atlas rectangle (a vertex shared by bake
// sets becomes one vertex per set). The light-map coordinate is the
// layer's first texture coordinate, which a ".dob" file keeps and the
// baked surfaces read their light map at.

#include "core/math/Matrix44.h"
#include "fwd/lights/GameplayBakeLayout.h"

#include <cstdint>
#include <vector>

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
class Object;
class ObjectLayer;
} // namespace Tessarine::TessarineResource

namespace Tessarine::Fwd::GameplayBake {

// The bake-set number (1 to 96) of a unit world-space face normal: the
// first bake-set view it faces (against the view direction by more than
// 0.5), else the catch-all set.
uint32_t ChooseBakeSet(const float normal[3]);

// One layer to bake and the world matrix of the node showing it.
struct BakeSourceLayer {
    const TessarineResource::ObjectLayer* m_layer = nullptr;
    Core::Matrix44 m_world;
};

// A new object (one reference for the caller) with one layer per source
// layer that keeps at least one triangle, in source order; sourceOfLayer
// receives the source index of each layer made. Null when no layer is
// made. Layers keep their points' records and surfaces; materials are
// shared with the sources. A triangle takes the bake set of the laid-out
// triangle at its place (the atlas was laid out from those, so its light-map
// coordinates fall in the rectangle its light was baked into); one the
// layout did not take, or every triangle without laidOut, the set its face
// chooses.
TessarineResource::Object* BuildBakedLevel(TessarineResource::BaseObjectLoaderHandler* handler,
                                           const AtlasLayout& atlas, const std::vector<BakeSourceLayer>& sources,
                                           std::vector<uint32_t>& sourceOfLayer,
                                           const std::vector<BakeTriangle>* laidOut = nullptr);

} // namespace Tessarine::Fwd::GameplayBake
