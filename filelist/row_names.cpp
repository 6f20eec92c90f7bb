#include "filelist/row_names.h"

#include "rules/counter_groups.h"
#include "rules/new_name.h"

#include <memory>

namespace norvanta {

RowNameFunction ComputedNewNames(RenameOptions options, NameContext context,
                                 std::function<std::string(size_t row)> pathOf) {
    // Shared so that copies of the function (a std::function copies its target) keep one
    // snapshot and one set of counter groups.
    auto shared = std::make_shared<const RenameOptions>(std::move(options));
    auto names = std::make_shared<const NameContext>(
        WithCounterGroups(std::move(context), *shared, std::move(pathOf)));
    return [shared, names](size_t row, const std::string& path, bool checked) {
        return GetNewFileName(*shared, path, static_cast<int64_t>(row), checked, *names);
    };
}

RowNameFunction ListNewNames(const FileListModel& list, RenameOptions options, NameContext context,
                             bool customNames) {
    RowNameFunction computed = ComputedNewNames(std::move(options), std::move(context),
                                                [&list](size_t row) { return std::string(list.Path(row)); });
    if (!customNames) return computed;
    return [&list, computed = std::move(computed)](size_t row, const std::string& path, bool checked) {
        if (const std::string* custom = list.CustomName(path)) return *custom;
        return computed(row, path, checked);
    };
}

} // namespace norvanta
