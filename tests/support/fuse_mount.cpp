// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fuse_mount.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace norvanta::test {

namespace {

// Mounts a small FAT or exFAT image in a temporary folder, through a FUSE program or the kernel's
// own vfat, so that tests can work on such a file system. The constructor checks for what it
// needs, makes and formats the image, mounts it, and then asks statfs whether the mount is really
// there. A step that fails leaves its reason in m_why and ends the attempt. The destructor undoes
// the steps in reverse, and picks its way by m_kernel and m_loop.
constexpr unsigned long kFuseMagic = 0x65735546;
// The kernel reports this same number for vfat and msdos mounts.
constexpr unsigned long kMsdosMagic = 0x4d44;

// True only when the command exits with 0; a missing program makes the shell return another
// status, so it counts as a failure too.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The exit status is not passed on, so callers tell failure by empty output. The trailing newline
// is cut because the text goes into further commands.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

bool Have(const char* tool) {
    return Run(std::string("command -v ") + tool);
}

// Single quotes keep spaces and shell characters literal, provided that the path contains no
// single quote itself.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Before the mount, statfs describes the file system the folder lies on, so this turns true only
// once something is mounted over it.
bool IsFuse(const std::string& path) {
    struct statfs fs {};
    return statfs(path.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kFuseMagic;
}

// Lines read "nodev", a tab and the type, or just a tab and the type, so the name is what follows
// the last tab. Only types the kernel has registered so far are listed.
bool KernelHas(std::string_view type) {
    FILE* list = fopen("/proc/filesystems", "r");
    if (!list) return false;
    std::array<char, 128> line{};
    bool found = false;
    while (!found && fgets(line.data(), line.size(), list)) {
        std::string_view text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.remove_suffix(1);
        const size_t tab = text.rfind('\t');
        found = text.substr(tab == std::string_view::npos ? 0 : tab + 1) == type;
    }
    fclose(list);
    return found;
}

bool IsVfat(const std::string& path) {
    struct statfs fs {};
    return statfs(path.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kMsdosMagic;
}

} // namespace

const char* FuseKindName(FuseKind kind) {
    switch (kind) {
    case FuseKind::Fat:
        return "FAT";
    case FuseKind::ExFat:
        return "exFAT";
    case FuseKind::KernelFat:
        return "KernelVfat";
    }
    return "";
}

FuseMount::FuseMount(FuseKind kind) {
    if (kind == FuseKind::KernelFat) {
        MountKernelFat();
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = "no /dev/fuse";
        return;
    }
    const char* const tools[] = {kind == FuseKind::Fat ? "mkfs.vfat" : "mkfs.exfat",
                                 kind == FuseKind::Fat ? "fusefat" : "mount.exfat-fuse", "fusermount"};
    for (const char* tool : tools) {
        if (!Have(tool)) {
            m_why = std::string("no ") + tool + " (scripts/install-deps.sh installs it)";
            return;
        }
    }
    if (kind == FuseKind::ExFat && geteuid() != 0) {
        m_why = "exFAT through FUSE needs a loop device, which needs root";
        return;
    }
    const std::string image = m_dir / "image";
    m_mountPoint = m_dir.MakeDir("mnt");
    // truncate does not create files, so the first call fails on a new image and the file is then
    // made by open.
    if (truncate(image.c_str(), 0) != 0) {
        const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    // 32 << 20 is 33554432 bytes, or 32 MiB; extending the file this way writes no data.
    if (truncate(image.c_str(), off_t{32} << 20) != 0) {
        m_why = "cannot make the image";
        return;
    }
    if (kind == FuseKind::Fat) {
        if (!Run("mkfs.vfat " + Quoted(image))) {
            m_why = "mkfs.vfat failed";
            return;
        }
        // Single-threaded: fusefat can deadlock when two requests come at once.
        if (!Run("fusefat -s -o rw+ " + Quoted(image) + " " + Quoted(m_mountPoint))) {
            m_why = "fusefat failed";
            return;
        }
    } else {
        if (!Run("mkfs.exfat " + Quoted(image))) {
            m_why = "mkfs.exfat failed";
            return;
        }
        // losetup prints the device it chose. Keeping it in m_loop lets the destructor free it
        // even when the mount that follows fails.
        m_loop = Output("losetup -f --show " + Quoted(image) + " 2>/dev/null");
        if (m_loop.empty()) {
            m_why = "no loop device";
            return;
        }
        if (!Run("mount.exfat-fuse " + Quoted(m_loop) + " " + Quoted(m_mountPoint))) {
            m_why = "mount.exfat-fuse failed";
            return;
        }
    }
    // The FUSE daemon may answer a moment after it returns.
    for (int i = 0; i < 200 && !IsFuse(m_mountPoint); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait also ends after 200 tries of 10 ms, about two seconds, so the result has to be
    // asked for once more.
    m_mounted = IsFuse(m_mountPoint);
    if (!m_mounted) m_why = "the mount did not appear";
}

void FuseMount::MountKernelFat() {
    if (!KernelHas("vfat")) {
        m_why = "this kernel has no vfat";
        return;
    }
    if (geteuid() != 0) {
        m_why = "mounting vfat needs root";
        return;
    }
    if (!Have("mkfs.vfat")) {
        m_why = "no mkfs.vfat (scripts/install-deps.sh installs it)";
        return;
    }
    const std::string image = m_dir / "image";
    m_mountPoint = m_dir.MakeDir("mnt");
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    if (truncate(image.c_str(), off_t{32} << 20) != 0 || !Run("mkfs.vfat " + Quoted(image))) {
        m_why = "cannot make the image";
        return;
    }
    // As a desktop mounts a stick: names in UTF-8, kept in the case they were given.
    if (!Run("mount -t vfat -o loop,utf8,shortname=mixed " + Quoted(image) + " " + Quoted(m_mountPoint))) {
        m_why = "mount -t vfat failed (no loop device?)";
        return;
    }
    // Set only after mount has succeeded; it sends the destructor to the plain umount. The loop
    // option lets mount set up the device itself and release it on unmounting, so m_loop stays
    // empty here.
    m_kernel = true;
    m_mounted = IsVfat(m_mountPoint);
    if (!m_mounted) m_why = "the mount did not appear";
}

// Unmounting comes before the loop device is freed, and both before m_dir is destroyed, since
// members outlive the destructor's body. A busy mount is tried up to 50 times, 20 ms apart, and
// then given up on, so that a test run cannot hang here.
FuseMount::~FuseMount() {
    if (m_kernel) {
        for (int i = 0; i < 50 && IsVfat(m_mountPoint) && !Run("umount " + Quoted(m_mountPoint)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    if (IsFuse(m_mountPoint)) {
        // umount is tried in the same round when fusermount fails.
        for (int i = 0; i < 50 && !Run("fusermount -u " + Quoted(m_mountPoint)) &&
                        !Run("umount " + Quoted(m_mountPoint));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!m_loop.empty()) {
        // The daemon lets go of the device a moment after the unmount.
        for (int i = 0; i < 50 && !Run("losetup -d " + Quoted(m_loop)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace norvanta::test
