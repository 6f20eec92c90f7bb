#include "filelist/row_names.h"

#include "rules/counter_groups.h"
#include "rules/new_name.h"

#include <memory>

namespace norvanta {

RowNameFunction ListNewNames(const FileListModel& list, RenameOptions options, NameContext context,
                             bool customNames) {
    // Shared so that copies of the function (a std::function copies its target) keep one
    // snapshot and one set of counter groups.
    auto shared = std::make_shared<const RenameOptions>(std::move(options));
    auto names = std::make_shared<const NameContext>(WithCounterGroups(
        std::move(context), *shared, [&list](size_t row) { return std::string(list.Path(row)); }));
    return [&list, shared, names, customNames](size_t row, const std::string& path, bool checked) {
        if (customNames)
            if (const std::string* custom = list.CustomName(path)) return *custom;
        return GetNewFileName(*shared, path, static_cast<int64_t>(row), checked, *names);
    };
}

} // namespace norvanta
