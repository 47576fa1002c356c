#pragma once
// The engine's node-type and resource-importer tables, in the order the
// descriptor callbacks answer them. The rows are data generated from the
// node-type catalogue (scripts/gen-node-type-table.py), those of the types
// declared beside their run-time class taken from there; which classes exist
// is kept apart, in the creator list of RegisterPlugin.cpp, so that a row
// whose class is not built yet is listed but creates nothing.

#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A row is a node type's identity; a type declared beside its run-time
// class gives its row there (NodeTypeDeclaration.h) and the table copies it.
using NodeTypeRow = Scenegraph::NodeTypeIdentity;

struct ImporterRow {
    const char* m_classId;
    const char* m_name;
    const char* m_description;
    const char* m_group;
    const char* m_className;
};

inline constexpr int32_t kNumNodeTypes = 515;
inline constexpr int32_t kNumImporters = 28;

extern const NodeTypeRow kNodeTypeRows[kNumNodeTypes];
extern const ImporterRow kImporterRows[kNumImporters];

} // namespace Tessarine::FwdFX
