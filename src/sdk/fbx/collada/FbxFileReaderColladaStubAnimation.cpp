// TEMPORARY: placeholder of the animation channel and source indexing until it lands; the file goes away with it.
// It enters every <source> in the source index already, since geometry and controllers resolve their inputs there.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

namespace Tessarine::fbx {

void FbxFileReaderCollada::IndexAnimationTargets(xmlNodePtr root)
{
    ColladaElementList sources;
    ColladaDom::CollectDescendantsNamed(root, "source", sources);
    for (xmlNodePtr source : sources) {
        const FbxText id = ColladaDom::GetAttribute(source, "id");
        if (!id.IsEmpty()) mSourceIndex[id] = source;
    }
}

} // namespace Tessarine::fbx
