#pragma once
// Binding a mapping node and a weight image to an effect that includes the
// mapping shader headers (MappingShaderDefs.h, MappingSamplerShaderDefs.h).

namespace Tessarine::Scenegraph {
class BaseNode;
class MappingNode;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

// "MAPPINGENABLED", "MAPPINGTRANSFORM", "MAPPINGTYPE",
// "MAPPINGSOURCECHANNEL", "MAPPINGDIMENSION", "MAPPINGUVSCALE" and
// "MAPPINGUVOFFSET" from the mapping node; without one the mapping is off.
// The type, source channel and transform also go into the context's
// mapping state (source channel 2, the texture coordinate, without a node),
// since the standard semantics bind "MAPPINGTYPE", "MAPPINGSOURCECHANNEL"
// and "MAPPINGTRANSFORM" from that state again when the pass runs.
void BindMappingToEffect(Scenegraph::MappingNode* mapping, RenderContext* context, BaseShader* effect);

// The weight image's "MAPPINGIMAGE*" and "MAPPINGNOISE*" variables. This
// engine has no image mapping node yet, so every image is bound as none:
// type 0, no texture, threshold 0 and ramp 1 (every sample passes whole).
void BindWeightImageToEffect(Scenegraph::BaseNode* image, RenderContext* context, BaseShader* effect);

} // namespace Tessarine::Fwd
