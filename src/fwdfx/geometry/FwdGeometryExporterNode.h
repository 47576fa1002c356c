#pragma once
// "Geometry Exporter": while the document is exported, writes the geometry
// linked to its run-time node's "Geometry" input as OBJ files, once or once
// per exported frame ("Export Animation Sequence": the file name with the
// frame number before its extension). "Filename" must name a file, with an
// extension, in a folder that exists: an absolute path, with or without a
// drive (the engine maps "C:\out\mesh.obj" onto "/out/mesh.obj"). "FPS" is
// shown but read by nothing. Declared by its catalogue row and rows
// (GeometryTypeOf); the file name's check and the export steps are its own.

#include "fwd/geometry/GeometryExporterNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/DocumentExport.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>

namespace Tessarine::FwdFX {

struct GeometryExporterValues {
    int32_t m_exportAnimationSequence = 0;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, hooks of its own.
class FwdGeometryExporterNode
    : public GeometryTypeOf<FwdGeometryExporterNode, Fwd::GeometryExporterNode, GeometryExporterValues,
                            FwdBaseModifier>,
      public FXBase::ExportSteps {
public:
    using Row = FXBase::PropertyRow<Fwd::GeometryExporterNode, GeometryExporterValues>;
    static constexpr const char* kClassId = "C5D507E5-BAFD-4119-99CA-9CE1D2CE398A";
    // Any run-time node takes the values (only a geometry exporter has the fields).
    static constexpr uint32_t kApplyTypeId = Scenegraph::BaseNode::kTypeId;
    static const Row kRows[];
    // The row of "Filename" in kRows.
    static constexpr size_t kFilenameRow = 1;

    FwdGeometryExporterNode();

    bool Activate() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override { return m_filenameValid != 0; }

    bool BeginExport() override;
    void EndExport() override;

    // Whether an export may write the file name: not empty, with a file name
    // and extension, absolute (a drive or a leading separator) and inside a
    // folder that exists.
    static bool IsWritableFilename(const std::string& filename);
    // Runs the check on the current file name and keeps its result.
    bool CheckFilename();
    const std::string& GetFilename() const;

    Fwd::GeometryExporterNode& GetExporterNode() { return m_node; }
    int32_t GetFrameCounter() const { return m_frameCounter; }

private:
    uint8_t m_filenameValid = 0;
    int32_t m_frameCounter = 0;
};

} // namespace Tessarine::FwdFX
