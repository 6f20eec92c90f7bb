// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/row_names.h"

#include "rules/counter_groups.h"
#include "rules/new_name.h"

#include <memory>

namespace norvanta {

namespace {

// Shared so that copies of the function (a std::function copies its target) keep one snapshot
// and one set of counter groups.
struct ComputedNames {
    std::shared_ptr<const RenameOptions> Options;
    std::shared_ptr<const NameContext> Context;

    std::string operator()(size_t row, const std::string& path, bool checked) const {
        return GetNewFileName(*Options, path, static_cast<int64_t>(row), checked, *Context);
    }
};

ComputedNames MakeComputedNames(RenameOptions options, NameContext context,
                                std::function<std::string(size_t row)> pathOf) {
    auto shared = std::make_shared<const RenameOptions>(std::move(options));
    auto names = std::make_shared<const NameContext>(
        WithCounterGroups(std::move(context), *shared, std::move(pathOf)));
    return {std::move(shared), std::move(names)};
}

} // namespace

RowNameFunction ComputedNewNames(RenameOptions options, NameContext context,
                                 std::function<std::string(size_t row)> pathOf) {
    return MakeComputedNames(std::move(options), std::move(context), std::move(pathOf));
}

RowNameFunction ListNewNames(const FileListModel& list, RenameOptions options, NameContext context,
                             bool customNames) {
    context.RowCount = static_cast<int64_t>(list.RowCount());
    ComputedNames computed = MakeComputedNames(std::move(options), std::move(context),
                                               [&list](size_t row) { return std::string(list.Path(row)); });
    if (!customNames) return computed;
    // Called once per row: the computed names are called directly, not through a second
    // std::function.
    return [&list, computed = std::move(computed)](size_t row, const std::string& path, bool checked) {
        if (const std::string* custom = list.CustomName(path)) return *custom;
        return computed(row, path, checked);
    };
}

} // namespace norvanta
