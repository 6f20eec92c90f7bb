// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/path_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace norvanta {

namespace {

// The last "/" of the path, or null: memrchr, since the planner asks for the folder of a path
// several times for each of a million rows, and string_view::rfind goes a byte at a time.
const char* LastSlash(std::string_view path) {
    // An empty view may hold a null pointer, which must not reach memrchr.
    return path.empty() ? nullptr : static_cast<const char*>(memrchr(path.data(), '/', path.size()));
}

} // namespace

// The result is a view into the caller's text and good only as long as that is. A path ending in
// "/" has an empty name.
std::string_view FileNameOf(std::string_view path) {
    const char* slash = LastSlash(path);
    return slash ? path.substr(static_cast<size_t>(slash - path.data()) + 1) : path;
}

std::string_view ExtensionOf(std::string_view path) {
    std::string_view name = FileNameOf(path);
    size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" has none, while "a.tar.gz"
    // has ".gz" and "a." has ".".
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

std::string_view NameWithoutExtension(std::string_view path) {
    std::string_view name = FileNameOf(path);
    // The extension is always the tail of the name, so the subtraction cannot wrap.
    return name.substr(0, name.size() - ExtensionOf(name).size());
}

std::string_view FolderWithSlash(std::string_view path) {
    const char* slash = LastSlash(path);
    return slash ? path.substr(0, static_cast<size_t>(slash - path.data()) + 1) : std::string_view{};
}

std::string_view FolderOf(std::string_view path) {
    std::string_view folder = FolderWithSlash(path);
    // The root keeps its slash: "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty view.
    if (folder.size() > 1) folder.remove_suffix(1);
    return folder;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Works on the text alone, without asking the disk: "/a/./b//c/" becomes "/a/b/c". A ".." stays,
// because after a symbolic link it need not mean the folder written before it.
std::string MakeAbsolutePath(std::string_view path, std::string_view workingFolder) {
    std::string joined;
    if (!path.empty() && path.front() == '/') {
        joined = path;
    } else {
        joined = workingFolder;
        joined += '/';
        joined += path;
    }
    // These views point into the joined string, which must stay unchanged until the result is put
    // together.
    std::vector<std::string_view> parts;
    std::string_view rest = joined;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? std::string("/") : out;
}

// Resolves the links of the folder but not the last name, so a path to a symbolic link still names
// the link and the file itself need not exist.
std::string ResolvedPath(std::string_view path, std::string_view workingFolder) {
    const std::string absolute = MakeAbsolutePath(path, workingFolder);
    const auto real = [](const std::string& folder) -> std::string {
        char* resolved = realpath(folder.c_str(), nullptr);
        if (!resolved) return {};
        std::string out(resolved);
        // Given a null buffer, realpath allocates the result with malloc, and it is ours to free.
        std::free(resolved);
        return out;
    };
    if (absolute == "/") return absolute;
    const std::string_view name = FileNameOf(absolute);
    // A last ".." names a folder and not an entry in one, so the whole path has to be resolved.
    if (name == "..") {
        std::string whole = real(absolute);
        return whole.empty() ? absolute : whole;
    }
    std::string folder = real(std::string(FolderOf(absolute)));
    if (folder.empty()) {
        // Nothing there to resolve: ".." taken as the folder above.
        std::vector<std::string_view> parts;
        std::string_view rest = std::string_view(absolute).substr(1);
        while (!rest.empty()) {
            const size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            // "/x/../y" becomes "/y"; a ".." with nothing before it is dropped, as the root has no
            // folder above.
            if (part != "..")
                parts.push_back(part);
            else if (!parts.empty())
                parts.pop_back();
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        std::string out;
        for (std::string_view part : parts)
            out.append("/").append(part);
        return out.empty() ? std::string("/") : out;
    }
    // The root already ends in a slash; a second one would give "//name".
    if (folder.back() != '/') folder += '/';
    return folder.append(name);
}

std::string WorkingFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is worth another try. Any other error, or a failure with
        // more than 1 MiB, gives "/", so callers always get an absolute folder.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace norvanta
