// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/temp_dir.h"

#include <string>

namespace norvanta::test {

// The file systems of USB sticks, mounted from a small image made for the test: through FUSE as a
// desktop does without the kernel's drivers, or by the kernel's own vfat where it has one.
enum class FuseKind { Fat, ExFat, KernelFat };
const char* FuseKindName(FuseKind kind);

// Mounts a fresh image; where that cannot be done here (no FUSE, no tools, no loop device for
// exFAT, not root, a kernel without vfat) Mounted() is false and Why() says what is missing, for
// the test to skip.
// The tools are those scripts/install-deps.sh installs (fusefat, exfat-fuse, dosfstools,
// exfatprogs).
class FuseMount {
public:
    explicit FuseMount(FuseKind kind);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    // The mount point, without a trailing slash.
    const std::string& Path() const { return m_mountPoint; }

private:
    void MountKernelFat();

    TempDir m_dir;
    std::string m_mountPoint;
    std::string m_loop;
    bool m_kernel = false;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace norvanta::test
