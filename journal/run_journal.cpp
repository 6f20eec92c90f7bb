// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/run_journal.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Journals written by version 2 sum their records byte by byte; version 3 eight bytes a step
// (a plan of a million moves is some 60 MB).
constexpr std::string_view kMagic = "NORVANTA-RUN 3\n";
constexpr std::string_view kMagicBytewise = "NORVANTA-RUN 2\n";
static_assert(kMagic.size() == kMagicBytewise.size());
constexpr std::string_view kSuffix = ".run";
// A plan is 'P'; one that holds exchanges is 'X', each step with its kind: a program that knows
// no exchanges refuses such a journal as damaged instead of reading its exchanges as moves.
constexpr char kPlan = 'P';
constexpr char kPlanWithKinds = 'X';
// A journal being made; one left by a killed process is removed when the history is pruned.
constexpr std::string_view kNewPrefix = ".new-";

std::unexpected<Error> SystemError(int code, const std::string& what, const std::string& path) {
    return Fail(code, "cannot " + what + " the journal " + path + ": " + std::strerror(code));
}

uint64_t BytewiseChecksum(std::string_view data) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : data) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Never to change: journals on disk carry it.
uint64_t Checksum(std::string_view data) {
    uint64_t hash = 1469598103934665603ull ^ data.size();
    size_t at = 0;
    for (; at + 8 <= data.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, data.data() + at, 8);
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; at < data.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(data[at])) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    return hash;
}

// The checksum a journal with this opening uses; nullptr for no journal of ours.
using ChecksumFunction = uint64_t (*)(std::string_view);
ChecksumFunction ChecksumOf(std::string_view opening) {
    if (opening.starts_with(kMagic)) return Checksum;
    if (opening.starts_with(kMagicBytewise)) return BytewiseChecksum;
    return nullptr;
}

template <typename T> void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void PutText32(std::string& out, std::string_view text) {
    Put<uint32_t>(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

// Reads fields off a payload; any read past its end makes the reader bad.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}
    template <typename T> T Get() {
        T value{};
        if (m_data.size() < sizeof(T)) {
            m_bad = true;
            return value;
        }
        std::memcpy(&value, m_data.data(), sizeof(T));
        m_data.remove_prefix(sizeof(T));
        return value;
    }
    std::string_view Bytes(size_t n) {
        if (m_data.size() < n) {
            m_bad = true;
            return {};
        }
        std::string_view bytes = m_data.substr(0, n);
        m_data.remove_prefix(n);
        return bytes;
    }
    std::string_view Text32() { return Bytes(Get<uint32_t>()); }
    std::string_view Text16() { return Bytes(Get<uint16_t>()); }
    bool Bad() const { return m_bad; }
    bool AtEnd() const { return m_data.empty(); }

private:
    std::string_view m_data;
    bool m_bad = false;
};

std::string_view FolderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 4096 &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// An absolute folder ending with "/". ".." parts are allowed: they stand for folders that were
// there, and journals of earlier versions hold them.
bool PlainFolder(std::string_view folder) {
    if (folder.empty() || folder.front() != '/' || folder.back() != '/') return false;
    return folder.find('\0') == std::string_view::npos;
}

// Written at `offset`: never appended, so that nothing lands after torn bytes.
bool WriteAllAt(int fd, std::string_view data, uint64_t offset) {
    while (!data.empty()) {
        ssize_t n = pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

std::string EncodeHeader(const RunHeader& header) {
    std::string out;
    Put<uint8_t>(out, static_cast<uint8_t>(header.Kind));
    Put<int64_t>(out, static_cast<int64_t>(header.Time));
    Put<uint64_t>(out, header.Of);
    Put<uint64_t>(out, header.Rows);
    PutText32(out, header.Folder);
    return out;
}

bool HoldsExchanges(const std::vector<MoveStep>& steps) {
    return std::any_of(steps.begin(), steps.end(), [](const MoveStep& step) { return step.IsExchange(); });
}

std::string EncodePlan(const std::vector<MoveStep>& steps, bool withKinds) {
    // Steps of one run share few folders: each folder is written once.
    std::vector<std::string_view> folders;
    std::unordered_map<std::string_view, uint32_t> folderIndex;
    std::vector<uint32_t> stepFolder(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string_view folder = FolderOf(steps[i].From);
        auto [it, inserted] = folderIndex.try_emplace(folder, static_cast<uint32_t>(folders.size()));
        if (inserted) folders.push_back(folder);
        stepFolder[i] = it->second;
    }
    // Sized first: grown as it is written, a million steps' plan would be held twice over.
    size_t size = 2 * sizeof(uint64_t);
    for (std::string_view folder : folders)
        size += sizeof(uint32_t) + folder.size();
    for (size_t i = 0; i < steps.size(); ++i) {
        const MoveStep& step = steps[i];
        const size_t folderLength = folders[stepFolder[i]].size();
        size += 3 * sizeof(uint32_t) + 1 + 2 * sizeof(uint64_t) + 2 * sizeof(uint16_t) +
                (step.From.size() - std::min(folderLength, step.From.size())) +
                (step.To.size() - std::min(folderLength, step.To.size()));
        if (withKinds) size += 1 + (step.IsExchange() ? 2 * sizeof(uint64_t) + sizeof(uint32_t) + 1 : 0);
    }
    std::string out;
    out.reserve(size);
    Put<uint64_t>(out, folders.size());
    for (std::string_view folder : folders)
        PutText32(out, folder);
    Put<uint64_t>(out, steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const MoveStep& step = steps[i];
        const size_t folderLength = folders[stepFolder[i]].size();
        std::string_view from = std::string_view(step.From).substr(folderLength);
        std::string_view to = std::string_view(step.To).substr(std::min(folderLength, step.To.size()));
        Put<uint32_t>(out, stepFolder[i]);
        Put<uint32_t>(out, step.Row);
        Put<uint32_t>(out, step.Group);
        Put<uint8_t>(out, step.IsDir ? 1 : 0);
        Put<uint64_t>(out, step.Dev);
        Put<uint64_t>(out, step.Ino);
        Put<uint16_t>(out, static_cast<uint16_t>(from.size()));
        out.append(from);
        Put<uint16_t>(out, static_cast<uint16_t>(to.size()));
        out.append(to);
        if (!withKinds) continue;
        Put<uint8_t>(out, static_cast<uint8_t>(step.Kind));
        if (!step.IsExchange()) continue;
        Put<uint64_t>(out, step.OtherDev);
        Put<uint64_t>(out, step.OtherIno);
        Put<uint32_t>(out, step.OtherRow);
        Put<uint8_t>(out, step.OtherIsDir ? 1 : 0);
    }
    assert(out.size() == size);
    return out;
}

bool DecodeHeader(std::string_view payload, RunHeader& header) {
    Reader r(payload);
    uint8_t kind = r.Get<uint8_t>();
    header.Time = static_cast<std::time_t>(r.Get<int64_t>());
    header.Of = r.Get<uint64_t>();
    header.Rows = r.Get<uint64_t>();
    header.Folder = std::string(r.Text32());
    if (r.Bad() || !r.AtEnd()) return false;
    if (kind != 'R' && kind != 'U' && kind != 'D') return false;
    header.Kind = static_cast<RunKind>(kind);
    return true;
}

Result<void> DecodePlan(std::string_view payload, bool withKinds, std::vector<MoveStep>& steps,
                        const std::string& path) {
    auto refuse = [&](const std::string& why) {
        return Fail(EINVAL, "refused the journal " + path + ": " + why);
    };
    Reader r(payload);
    uint64_t folderCount = r.Get<uint64_t>();
    if (folderCount > payload.size()) return refuse("damaged plan");
    std::vector<std::string_view> folders;
    for (uint64_t i = 0; i < folderCount && !r.Bad(); ++i) {
        folders.push_back(r.Text32());
        if (!PlainFolder(folders.back())) return refuse("a step outside a plain absolute folder");
    }
    uint64_t count = r.Get<uint64_t>();
    if (r.Bad() || count > payload.size()) return refuse("damaged plan");
    steps.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        MoveStep step;
        uint32_t folder = r.Get<uint32_t>();
        step.Row = r.Get<uint32_t>();
        step.Group = r.Get<uint32_t>();
        step.IsDir = r.Get<uint8_t>() != 0;
        step.Dev = r.Get<uint64_t>();
        step.Ino = r.Get<uint64_t>();
        std::string_view from = r.Text16();
        std::string_view to = r.Text16();
        if (withKinds) {
            const uint8_t kind = r.Get<uint8_t>();
            if (kind > static_cast<uint8_t>(StepKind::Exchange)) return refuse("a step of no known kind");
            step.Kind = static_cast<StepKind>(kind);
            if (step.IsExchange()) {
                step.OtherDev = r.Get<uint64_t>();
                step.OtherIno = r.Get<uint64_t>();
                step.OtherRow = r.Get<uint32_t>();
                step.OtherIsDir = r.Get<uint8_t>() != 0;
                if (from == to) return refuse("damaged plan");
            }
        }
        if (r.Bad() || folder >= folders.size()) return refuse("damaged plan");
        // Both names within the one folder: a journal cannot move a file anywhere else.
        if (!PlainName(from) || !PlainName(to)) return refuse("a step that leaves its folder");
        step.From.reserve(folders[folder].size() + from.size());
        step.From.append(folders[folder]).append(from);
        step.To.reserve(folders[folder].size() + to.size());
        step.To.append(folders[folder]).append(to);
        steps.push_back(std::move(step));
    }
    if (r.Bad() || !r.AtEnd()) return refuse("damaged plan");
    return {};
}

// The number of steps of a plan, its folders checked; nullopt for a plan that makes no sense.
std::optional<uint64_t> PlanStepCount(std::string_view payload) {
    Reader r(payload);
    uint64_t folderCount = r.Get<uint64_t>();
    if (r.Bad() || folderCount > payload.size()) return std::nullopt;
    for (uint64_t i = 0; i < folderCount; ++i)
        if (!PlainFolder(r.Text32()) || r.Bad()) return std::nullopt;
    uint64_t count = r.Get<uint64_t>();
    if (r.Bad() || count > payload.size()) return std::nullopt;
    return count;
}

bool DecodeEnd(std::string_view payload, RunRecord& record) {
    Reader r(payload);
    uint8_t end = r.Get<uint8_t>();
    uint64_t count = r.Get<uint64_t>();
    if (r.Bad() || count > payload.size()) return false;
    record.NotDone.clear();
    for (uint64_t i = 0; i < count; ++i)
        record.NotDone.push_back(r.Get<uint64_t>());
    uint64_t strays = r.Get<uint64_t>();
    if (r.Bad() || strays > payload.size()) return false;
    record.Strays.clear();
    for (uint64_t i = 0; i < strays; ++i) {
        uint32_t row = r.Get<uint32_t>();
        std::string_view where = r.Text32();
        if (r.Bad() || !PlainFolder(FolderOf(where)) || !PlainName(where.substr(FolderOf(where).size())))
            return false;
        record.Strays.emplace(row, std::string(where));
    }
    if (r.Bad() || !r.AtEnd()) return false;
    if (end != 'd' && end != 'f' && end != 'b' && end != 's') return false;
    record.End = static_cast<RunEnd>(end);
    return true;
}

// "000042.run" -> 42; 0 for any other name.
uint64_t IdOfName(std::string_view name) {
    if (!name.ends_with(kSuffix) || name.size() == kSuffix.size()) return 0;
    uint64_t id = 0;
    for (char c : name.substr(0, name.size() - kSuffix.size())) {
        if (c < '0' || c > '9' || id > (UINT64_MAX - 9) / 10) return 0;
        id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    return id;
}

std::vector<uint64_t> JournalIds(const std::string& folder) {
    std::vector<uint64_t> ids;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (uint64_t id = IdOfName(entry->d_name)) ids.push_back(id);
        closedir(dir);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

const char* RecordName(char type) {
    switch (type) {
    case 'H':
        return "header";
    case kPlan:
    case kPlanWithKinds:
        return "plan";
    case 'M':
        return "progress mark";
    case 'E':
        return "end record";
    }
    return "record";
}

// One record of a journal, in the order written; `payload` is empty for a plan that is not read.
// Returns why the record makes no sense, or "" when it was taken.
std::string ApplyRecord(RunRecord& record, char type, std::string_view payload, bool withSteps) {
    if (!record.HasHeader && type != 'H') return "it does not start with its header";
    if (record.Complete) return "a record follows the end record";
    switch (type) {
    case 'H':
        if (record.HasHeader) return "a second header";
        if (!DecodeHeader(payload, record.Header)) return "the header makes no sense";
        record.HasHeader = true;
        break;
    case kPlan:
    case kPlanWithKinds: {
        if (record.Planned) return "a second plan";
        if (withSteps) {
            if (auto decoded = DecodePlan(payload, type == kPlanWithKinds, record.Steps, record.Path);
                !decoded) {
                record.Steps.clear();
                std::string why = decoded.error().Message;
                if (size_t colon = why.rfind(": "); colon != std::string::npos) why.erase(0, colon + 2);
                return "the plan holds " + why;
            }
            record.StepCount = record.Steps.size();
        } else {
            std::optional<uint64_t> count = PlanStepCount(payload);
            if (!count) return "the plan holds a step outside a plain absolute folder";
            record.StepCount = *count;
        }
        record.Planned = true;
        break;
    }
    case 'M':
        if (payload.size() != 8) return "a progress mark makes no sense";
        std::memcpy(&record.Marked, payload.data(), 8);
        break;
    case 'E':
        if (!DecodeEnd(payload, record)) return "the end record makes no sense";
        record.Complete = true;
        break;
    default:
        return "a record of no known kind";
    }
    return {};
}

// Reads `size` bytes at `offset` into `out`: 0, kShortRead when the file ends first, or the errno.
constexpr int kShortRead = -1;
int ReadAt(int fd, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return kShortRead;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// A journal read record by record, every record's checksum checked. What a crash can leave is a
// record torn at the end: its bytes not all there, or (after a power cut) there but not the ones
// written; that record counts as never written. Anything else that does not check out is damage.
// Without `withSteps` the plan, the bulk of the file, is summed and counted but not decoded.
Result<RunRecord> ParseJournal(const std::string& path, int fd, bool withSteps) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return SystemError(errno, "read", path);
    const auto size = static_cast<uint64_t>(st.st_size);
    RunRecord record;
    record.Path = path;
    record.Header.Time = st.st_mtime;
    std::string bytes;
    int read = ReadAt(fd, 0, std::min<uint64_t>(kMagic.size(), size), bytes);
    if (read > 0) return SystemError(read, "read", path);
    if (size < kMagic.size()) {
        // Cut short while it was being made: nothing can have moved.
        if (!std::string_view(kMagic).starts_with(bytes) &&
            !std::string_view(kMagicBytewise).starts_with(bytes))
            record.Damage = "it is not a journal of norvanta";
        return record;
    }
    const ChecksumFunction checksum = ChecksumOf(bytes);
    if (!checksum) {
        record.Damage = "it is not a journal of norvanta, or its first bytes are damaged";
        return record;
    }
    std::string frame;
    std::string payload;
    uint64_t offset = kMagic.size();
    uint64_t index = 0;
    for (; size - offset >= 1 + 8 + 8; ++index) {
        if ((read = ReadAt(fd, offset, 9, frame)) != 0) break;
        const char type = frame[0];
        uint64_t length = 0;
        std::memcpy(&length, frame.data() + 1, 8);
        if (length > size - offset - 17) {
            // Torn at the end, unless the length itself is past any a journal can have.
            if (length >= (uint64_t{1} << 40))
                record.Damage = "the length of record " + std::to_string(index + 1) + " is damaged";
            break;
        }
        if ((read = ReadAt(fd, offset + 9, length + 8, payload)) != 0) break;
        uint64_t sum = 0;
        std::memcpy(&sum, payload.data() + length, 8);
        payload.resize(length);
        if (sum != checksum(payload)) {
            if (offset + 17 + length != size)
                record.Damage = std::string("the ") + RecordName(type) + " (record " +
                                std::to_string(index + 1) + ") does not match its checksum";
            break;
        }
        std::string why = ApplyRecord(record, type, payload, withSteps);
        if (!why.empty()) {
            record.Damage = why;
            break;
        }
        offset += 17 + length;
    }
    if (read > 0) return SystemError(read, "read", path);
    record.WholeBytes = offset;
    return record;
}

// Opened without following a link; refused unless a regular file of the user's own that nobody
// else may write.
Result<int> OpenOwnJournal(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SystemError(errno, "open", path);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int code = errno;
        close(fd);
        return SystemError(code, "read", path);
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022) != 0) {
        close(fd);
        return Fail(EPERM, "refused the journal " + path + ": not a private file of this user");
    }
    return fd;
}

uint64_t IdOfPath(std::string_view path) {
    size_t slash = path.rfind('/');
    return IdOfName(path.substr(slash == std::string::npos ? 0 : slash + 1));
}

Result<RunRecord> ReadJournal(const std::string& path, bool withSteps) {
    Result<int> fd = OpenOwnJournal(path, O_RDONLY);
    if (!fd) return std::unexpected(fd.error());
    Result<RunRecord> record = ParseJournal(path, *fd, withSteps);
    close(*fd);
    if (record) record->Id = IdOfPath(path);
    return record;
}

} // namespace

RunJournal::~RunJournal() {
    Close();
}

RunJournal::RunJournal(RunJournal&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_id(other.m_id), m_path(std::move(other.m_path)),
      m_markError(other.m_markError), m_marked(other.m_marked), m_end(other.m_end) {}

RunJournal& RunJournal::operator=(RunJournal&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_id = other.m_id;
        m_path = std::move(other.m_path);
        m_markError = other.m_markError;
        m_marked = other.m_marked;
        m_end = other.m_end;
    }
    return *this;
}

void RunJournal::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

std::string RunJournalPath(const std::string& folder, uint64_t id) {
    std::string number = std::to_string(id);
    if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
    return folder + number + std::string(kSuffix);
}

Result<RunJournal> RunJournal::Create(const std::string& folder, const RunHeader& header) {
    // Made under a name no listing takes, locked and given its header, and only then given its
    // number: another process never finds a journal of a run under way that it could take for
    // an interrupted one, nor one without a header.
    static std::atomic<uint64_t> made{0};
    const std::string temp =
        folder + std::string(kNewPrefix) + std::to_string(getpid()) + "-" + std::to_string(++made) + ".tmp";
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return SystemError(errno, "create", temp);
    RunJournal journal;
    journal.m_fd = fd;
    journal.m_path = temp;
    flock(fd, LOCK_EX);
    const auto fail = [&](int code, const char* what) {
        unlink(temp.c_str());
        return SystemError(code, what, temp);
    };
    if (!WriteAllAt(fd, kMagic, 0)) return fail(errno, "write");
    journal.m_end = kMagic.size();
    if (auto written = journal.Append('H', EncodeHeader(header), false); !written) {
        unlink(temp.c_str());
        return std::unexpected(written.error());
    }
    std::vector<uint64_t> ids = JournalIds(folder);
    uint64_t id = ids.empty() ? 1 : ids.back() + 1;
    for (int attempt = 0; attempt < 1000; ++attempt, ++id) {
        std::string path = RunJournalPath(folder, id);
        if (link(temp.c_str(), path.c_str()) == 0) {
            unlink(temp.c_str());
        } else if (errno == EEXIST) {
            continue;
        } else if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
            return fail(errno, "name");
        } else if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            // A folder without hard links (a FAT stick given as --journal).
            if (errno == EEXIST) continue;
            return fail(errno, "name");
        }
        journal.m_id = id;
        journal.m_path = path;
        return journal;
    }
    unlink(temp.c_str());
    return Fail(EEXIST, "cannot create a journal in " + folder + ": every name is taken");
}

Result<RunJournal> RunJournal::Resume(const std::string& path, RunRecord* read) {
    Result<int> fd = OpenOwnJournal(path, O_RDWR);
    if (!fd) return std::unexpected(fd.error());
    if (flock(*fd, LOCK_EX | LOCK_NB) != 0) {
        close(*fd);
        return Fail(EBUSY, "the journal " + path + " is in use by a running process");
    }
    RunJournal journal;
    journal.m_fd = *fd;
    journal.m_path = path;
    journal.m_id = IdOfPath(path);
    Result<RunRecord> record = ParseJournal(path, *fd, false);
    if (!record) return std::unexpected(record.error());
    record->Id = journal.m_id;
    if (!record->HasHeader && record->Damage.empty()) {
        // Cut short before its header: a journal of nothing, which a recovery removes.
        journal.m_end = 0;
    } else if (record->Unusable()) {
        return Fail(EINVAL, "the journal " + path + " is damaged (" + record->Damage +
                                "); nothing in it can be proved, so nothing is moved by it");
    } else {
        journal.m_end = record->WholeBytes;
        struct stat st {};
        if (fstat(*fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > journal.m_end) {
            // What follows the last whole record was never written completely, or is damaged.
            if (ftruncate(*fd, static_cast<off_t>(journal.m_end)) != 0 || fdatasync(*fd) != 0)
                return SystemError(errno, "cut the torn end of", path);
        }
    }
    if (read) *read = std::move(*record);
    return journal;
}

Result<void> RunJournal::Append(char type, const std::string& payload, bool sync) {
    if (m_fd < 0) return Fail(EBADF, "the journal " + m_path + " is not open");
    // Written in three parts: a plan of a million steps is not copied once more to be written.
    std::string head;
    head.push_back(type);
    Put<uint64_t>(head, payload.size());
    std::string tail;
    Put<uint64_t>(tail, Checksum(payload));
    const uint64_t size = head.size() + payload.size() + tail.size();
    if (!WriteAllAt(m_fd, head, m_end) || !WriteAllAt(m_fd, payload, m_end + head.size()) ||
        !WriteAllAt(m_fd, tail, m_end + head.size() + payload.size())) {
        const int code = errno;
        // A record written in part (a full disk) is taken away again, so that the next one
        // follows the last whole record.
        (void)ftruncate(m_fd, static_cast<off_t>(m_end));
        return SystemError(code, "write", m_path);
    }
    m_end += size;
    if (sync && fdatasync(m_fd) != 0) return SystemError(errno, "flush to disk", m_path);
    return {};
}

Result<void> RunJournal::WritePlan(const std::vector<MoveStep>& steps) {
    const bool withKinds = HoldsExchanges(steps);
    if (auto written = Append(withKinds ? kPlanWithKinds : kPlan, EncodePlan(steps, withKinds), true);
        !written)
        return written;
    // The journal's own name must be on disk too before a file moves.
    std::string folder(FolderOf(m_path));
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return SystemError(errno, "open the folder of", m_path);
    int synced = fsync(dir);
    int code = errno;
    close(dir);
    if (synced != 0) return SystemError(code, "flush the folder of", m_path);
    return {};
}

void RunJournal::Mark(uint64_t done) {
    if (done < m_marked + kMarkInterval) return;
    m_marked = done;
    std::string payload;
    Put<uint64_t>(payload, done);
    if (auto written = Append('M', payload, false); !written && m_markError == 0)
        m_markError = written.error().Code;
}

Result<void> RunJournal::End(RunEnd end, const std::vector<uint64_t>& notDone,
                             const std::unordered_map<uint32_t, std::string>& strays) {
    std::string payload;
    Put<uint8_t>(payload, static_cast<uint8_t>(end));
    Put<uint64_t>(payload, notDone.size());
    for (uint64_t step : notDone)
        Put<uint64_t>(payload, step);
    Put<uint64_t>(payload, strays.size());
    for (const auto& [row, where] : strays) {
        Put<uint32_t>(payload, row);
        PutText32(payload, where);
    }
    // Not flushed: the moves before it are not either, and an end lost with them leaves a run
    // that reads as cut short, whose recovery finds each step done or not by the files.
    if (auto written = Append('E', payload, false); !written) return written;
    if (m_markError != 0)
        return Fail(m_markError,
                    "cannot write the progress of the journal " + m_path + ": " + std::strerror(m_markError));
    return {};
}

Result<RunRecord> ReadRunJournal(const std::string& path, bool withSteps, bool acceptDamage) {
    Result<RunRecord> record = ReadJournal(path, withSteps);
    if (record && !record->Damage.empty() && !acceptDamage)
        return Fail(EINVAL, "the journal " + path + " is damaged: " + record->Damage);
    return record;
}

std::vector<RunRecord> ListRunJournals(const std::string& folder, bool withSteps) {
    std::vector<RunRecord> records;
    for (uint64_t id : JournalIds(folder)) {
        const std::string path = RunJournalPath(folder, id);
        Result<RunRecord> record = ReadJournal(path, withSteps);
        if (!record) {
            // Listed all the same: a run that vanished from the history would let an undo take
            // the one before it.
            RunRecord unreadable;
            unreadable.Id = id;
            unreadable.Path = path;
            unreadable.Damage = record.error().Message;
            struct stat st {};
            if (lstat(path.c_str(), &st) == 0) unreadable.Header.Time = st.st_mtime;
            record = std::move(unreadable);
        }
        records.push_back(std::move(*record));
    }
    return records;
}

bool RunJournalInUse(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return !free;
}

void PruneRunJournals(const std::string& folder, size_t keep) {
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<std::string> left;
        while (dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.starts_with(kNewPrefix) && name.ends_with(".tmp"))
                left.emplace_back(folder + entry->d_name);
        }
        closedir(dir);
        for (const std::string& path : left)
            if (!RunJournalInUse(path)) unlink(path.c_str());
    }
    std::vector<RunRecord> records = ListRunJournals(folder);
    size_t count = records.size();
    for (const RunRecord& record : records) {
        if (count <= keep) break;
        // A damaged journal that proves nothing goes the way of the complete ones once it is old.
        if (!record.Complete && !record.Unusable()) continue;
        if (unlink(record.Path.c_str()) == 0) --count;
    }
}

} // namespace norvanta
