/*
 * Treats the row tables a node type keeps as one set. Each table first registers its properties on
 * the type and then joins the type's list; applying, describing, checking and listing later walk
 * that list in the order the tables were added. Debug builds also check a row array the first time
 * it is declared.
 */
#include "fxbase/effect/PropertyRows.h"

#include "core/system/LogMessage.h"

#include <mutex>
#include <set>

namespace Tessarine::FXBase {

static const char* const kSource = "Effect\\PropertyRows";

#ifndef NDEBUG
namespace {

// The row arrays already checked: a type's rows are checked the first time
// a node of it declares them.
struct CheckedRows {
    std::mutex lock;
    std::set<const void*> rows;
};

// True only for the first call with a given array; the lock guards the set shared by all callers.
bool FirstDeclaration(const void* rows)
{
    static CheckedRows checked;
    std::lock_guard<std::mutex> guard(checked.lock);
    return checked.rows.insert(rows).second;
}

} // namespace
#endif

// One more than the number of commas: "1,0,0" gives 3, while null and empty text both give 1.
size_t ChannelsOfDefault(const char* defaultText)
{
    size_t channels = 1;
    for (const char* c = defaultText; c && *c; ++c) channels += *c == ',';
    return channels;
}

void KeepPropertyRows(Effect& type, std::unique_ptr<PropertyRowTable> table)
{
    if (!table) return;
#ifndef NDEBUG
    if (FirstDeclaration(table->RowsKey())) {
        std::vector<std::string> faults;
        table->CheckRows(faults);
        for (const std::string& fault : faults) TESS_LOG(2, kSource, "rows") << type.GetName() << ": " << fault;
    }
#endif
    // Registered before the move, which leaves table null. The properties may point into the
    // table's value slots, so the type has to keep it.
    table->Register(type);
    type.PropertyRowTables().push_back(std::move(table));
}

void ApplyPropertyRows(Effect& type, RuntimeNode* target)
{
    for (const std::unique_ptr<PropertyRowTable>& table : type.PropertyRowTables()) table->Apply(type, target);
}

bool DescribePropertyRows(const Effect& type, PropertyRequest& request)
{
    for (const std::unique_ptr<PropertyRowTable>& table : type.PropertyRowTables())
        if (table->Describe(request)) return true;
    return false;
}

void CheckPropertyRows(const Effect& type, std::vector<std::string>& faults)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (const std::unique_ptr<PropertyRowTable>& table : type.PropertyRowTables()) {
        table->Check(type, faults);
        std::vector<std::pair<std::string, std::string>> names;
        table->ListNames(names);
        // Twice within one table is the table's own fault, found above.
        const std::set<std::pair<std::string, std::string>> own(names.begin(), names.end());
        for (const auto& name : own)
            if (seen.count(name)) faults.push_back(name.first + "/" + name.second + ": declared by two tables");
        // Added after the comparison, or each name would clash with itself.
        seen.insert(own.begin(), own.end());
    }
}

void ListPropertyParameters(const Effect& type, std::vector<PropertyParameterFacts>& out)
{
    for (const std::unique_ptr<PropertyRowTable>& table : type.PropertyRowTables()) table->ListParameters(type, out);
}

} // namespace Tessarine::FXBase
