/*
 * Lists the importers for recorded sensor data, particle data, databases and light profiles as
 * pairs of class name and creating function.
 */
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/SensorRecordingResources.h"

namespace Tessarine::FwdFX {

namespace {
// Nothing here checks that a row's text and its template argument agree, so renaming a class means
// changing both.
const BuiltImporter kDataImporters[] = {
    {"LoadKinectStream", &CreateImporter<LoadKinectStream>},
    {"LoadPNMocapStream", &CreateImporter<LoadPNMocapStream>},
    {"LoadFacialDataRecording", &CreateImporter<LoadFacialDataRecording>},
    {"LoadFwdMRDatabase", &CreateImporter<LoadFwdMRDatabase>},
    {"LoadRealflowData", &CreateImporter<LoadRealflowData>},
    {"LoadParticleCache", &CreateImporter<LoadParticleCache>},
    {"LoadPressureFloorData", &CreateImporter<LoadPressureFloorData>},
    {"LoadIESLightProfile", &CreateImporter<LoadIESLightProfile>},
};
}

BuiltImporterList GetDataImporterClasses()
{
    return MakeImporterList(kDataImporters);
}

} // namespace Tessarine::FwdFX
