#pragma once
// Blend-shape targets after a read. CompleteShapes (declared with the FBX 7 reader) completes the sparse targets of
// an FBX 7 file; the weight move below is shared with the FBX 6 post-read.

namespace Tessarine::fbx {

class FbxBlendShapeChannel;
class FbxGeometry;
class FbxScene;

// A property named like the shape on the base geometry (else on the geometry's first node) is the shape's weight:
// its value goes to the channel's "DeformPercent", its curve nodes' values and curves to that property's curve node
// in every layer of the scene's animation stacks; the curve nodes and the property are then removed. Nothing
// happens when there is no such property.
void MoveShapeWeightProperty(FbxScene& scene, const char* shapeName, FbxBlendShapeChannel& channel,
                             FbxGeometry& geometry);

} // namespace Tessarine::fbx
