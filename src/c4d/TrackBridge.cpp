// Animation tracks, weight tags and link lists of the library as the bridge
// reads them.
#include "c4d/BridgeSupport.h"
#include "c4d/HostClasses.h"
#include "c4d/Mesh.h"
#include "c4d/MeshSources.h"
#include "c4d/Nodes.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/Tags.h"

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

bool AnimTrack::ReadKeys(BaseList2D* track)
{
    if (track == nullptr) return false;
    name = ToStdString(track->GetName());
    return true;
}

void LogAnimationInfo(BaseList2D*) {}

void ReadPlaFrames(Mesh&, BaseObject*, int32_t) {}

void ReadWeightMaps(Mesh&, BaseTag*, int32_t) {}

void ReadLinkListIds(BaseList2D*, int32_t, std::vector<std::string>&) {}

} // namespace Tessarine::TessarineC4D
