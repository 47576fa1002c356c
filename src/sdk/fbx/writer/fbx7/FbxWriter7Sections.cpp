// The sections of an FBX 7 file before the objects: header, documents, references and definitions, with the
// externals collapse.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/readers/FbxReaderDefinitions.h"

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WriteHeader(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::CollapseExternals(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::RestoreExternals() { return true; }
bool FbxFileWriter7Impl::WriteDocumentsSection(FbxDocument*) { return true; }
void FbxFileWriter7Impl::CollectDocuments(std::vector<FbxDocument*>&, FbxDocument*) {}
bool FbxFileWriter7Impl::WriteDocumentRecord(FbxDocument*, bool) { return true; }
bool FbxFileWriter7Impl::WriteReferencesSection(FbxDocument*, FbxReferenceList&) { return true; }
void FbxFileWriter7Impl::WriteDefinitionsSection(FbxDocument*) {}
void FbxFileWriter7Impl::CountDefinitionObjects(FbxDocument*, FbxDocument*) {}
void FbxFileWriter7Impl::SelectTemplateTypes() {}

} // namespace Tessarine::fbx
