#pragma once
// Helpers with which the built-in node types answer describe-property
// requests: matching a request to one of their properties by exact name, and
// appending the entries of a drop-down list in the order they are offered.

#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/PropertyRow.h"
#include "scenegraph/modifiers/ModifierOperation.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::FXBase {

using Scenegraph::PropertyChoice;

class PropertyChoices {
public:
    // The request is about a property named exactly name.
    static bool IsFor(const PropertyRequest& request, const char* name);
    // The request asks code about a property named exactly name.
    static bool Asks(const PropertyRequest& request, int32_t code, const char* name);
    // Appends the entries (value, empty value text, display text); numbered:
    // the value text is the value written out, as the older answer tables
    // of the engine's node types give it.
    static void Append(PropertyRequest& request, const PropertyChoice* choices, size_t count, bool numbered = false);
    template <size_t N> static void Append(PropertyRequest& request, const PropertyChoice (&choices)[N])
    {
        Append(request, choices, N);
    }
    // Answers a drop-down property: widget kind 3 and its list entries.
    // False for other requests.
    static bool AnswerDropDown(PropertyRequest& request, const PropertyChoice* choices, size_t count);
    template <size_t N> static bool AnswerDropDown(PropertyRequest& request, const PropertyChoice (&choices)[N])
    {
        return AnswerDropDown(request, choices, N);
    }
    // Answers the widget-kind request with the kind; false for other requests.
    static bool AnswerWidget(PropertyRequest& request, int32_t widgetKind);

    // How a modifier combines its output with the value it modifies.
    static constexpr const PropertyChoice (&kOperations)[4] = Scenegraph::kModifierOperations;
};

} // namespace Tessarine::FXBase
