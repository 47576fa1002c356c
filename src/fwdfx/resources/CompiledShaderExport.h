#pragma once
// The compiled uber shader a project export carries: one ".ubc" file of the
// shader's compiled permutations, "ObjNodeCompiled.ubc" in the export
// folder, registered as a "Compiled Ubershader" resource of the current
// document and appended to the export's resources (which hold that
// reference). Every node type that draws through an uber shader hands its
// shader here; the first one writes the file, later ones find the resource
// in the list and do nothing.

#include <string>
#include <vector>

namespace Tessarine::Fwd {
class Shader;
}

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kCompiledShaderExportName = "ObjNodeCompiled.ubc";

// The shader's compiled permutations into the file; false with a record
// when the file cannot be written whole.
bool WriteCompiledShaderPack(Fwd::Shader& shader, const std::string& path);

// Nothing without a shader or when the resources already hold a compiled
// uber shader. Files are read from disk, not from the project archive,
// while the resource loads; a file that cannot be written still gives the
// resource its path.
void ExportCompiledShaderResource(Fwd::Shader* shader, std::vector<FXBase::Resource*>& exportResources,
                                  const std::string& folder);

} // namespace Tessarine::FwdFX
