#pragma once
// The per-name answers that node-type bases give about their properties:
// the widget, the drop-down choices and the allowed resource types, kept as
// one table per base instead of a chain of name comparisons.

#include "fxbase/effect/PropertyChoices.h"
#include "scenegraph/SharedPropertyChoices.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FwdFX {

using FXBase::PropertyChoice;

struct PropertyAnswer {
    const char* m_name;
    int32_t m_widgetKind;                    // 0: none from the table
    std::vector<PropertyChoice> m_choices;   // empty: no list
    std::vector<const char*> m_resourceTypes; // class GUID texts
};

// Answers widget-kind, list-entry and resource-type requests for a property
// named in the table; false when the table has nothing to say.
bool AnswerFromTable(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& table);

// The blend modes with which an image is mixed into the one below, and
// how a generated image follows the time (shared with the run-time
// declarations).
using Scenegraph::kBlendModes;
using Scenegraph::kUpdateTimeModes;
// The same for answer tables.
extern const std::vector<PropertyChoice> kBlendModeChoices;
extern const std::vector<PropertyChoice> kUpdateTimeModeChoices;

// The shader resource type every shader property of the bases accepts.
inline constexpr const char* kShaderResourceType = "758CADC4-212C-43dc-BC58-25A46F00C252";
// The same as a row's list of accepted types.
inline constexpr const char* kShaderResourceTypes[] = {kShaderResourceType, nullptr};
// The entries of a yes/no check box that also lists its choices.
using Scenegraph::kNoYesChoices;

} // namespace Tessarine::FwdFX
