// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RowOutcome: a row's planned or final result with its reason, and their texts.

#include "base/text_lookup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace norvanta {

enum class RowResult : uint8_t { Succeeded, Failed, Same, Unchanged, NoExist };

// Why a row is not renamed as asked (or why it gets a numbered name).
enum class RowReason : uint8_t {
    None,
    SameTarget,        // an earlier row (Other) takes the same name
    TargetExists,      // a file or folder that is not in the list has the name
    TargetKept,        // the name belongs to row Other, which keeps it (or fails to give it up)
    TargetIsFolder,    // a folder has the name; folders are not numbered around
    NumberedTaken,     // the numbered name is taken too
    UnusableName,      // empty, ".", "..", or holding "/"
    InvalidRegex,      // the options hold a regular expression that does not compile
    ScriptFailed,      // the script gave the row no name: its name in the plan says why
    SourceMissing,     // the row's file or folder is not there
    FolderNotWritable, // the folder does not let us change its entries
    SystemError,       // the file system refused: Error holds errno
    FileChanged,       // the entry at the row's path is no longer the file the run planned to move
    SameFileAsRow,     // the row's file is the one of an earlier row (Other), listed again
    PatternTooSlow,    // the regular expression gave up on this name (its match limits)
    NotForThisFolder,  // the folder's file system does not take the name (FAT: "?", a final dot)
    ContentPending,    // the name needs the file's content, which is still being read
    Stopped,           // the user stopped the run before the row's move
};

inline constexpr size_t kNoOtherRow = static_cast<size_t>(-1);
inline constexpr size_t kNoRow = kNoOtherRow;

// A row or move number kept in four bytes (a run holds fewer than 2^32 - 1 rows); kNoRow is
// kept as itself. A plan of a million rows keeps several per row.
class Number32 {
public:
    Number32() = default;
    Number32(size_t value) : m_value(value == kNoRow ? UINT32_MAX : static_cast<uint32_t>(value)) {}
    operator size_t() const { return m_value == UINT32_MAX ? kNoRow : m_value; }

private:
    uint32_t m_value = UINT32_MAX;
};

// What a run does (or would do) with one row; 16 bytes, one per row of a plan.
struct RowOutcome {
    RowResult Result = RowResult::Unchanged;
    RowReason Reason = RowReason::None;
    bool Numbered = false;        // the name clashed and got "(n)" added
    Number32 Other = kNoOtherRow; // the row a reason names
    int Error = 0;                // errno for SystemError
    bool Cut = false;             // the name asked for was too long and was cut to fit
    bool operator==(const RowOutcome&) const = default;
};

// A row that would fail: the ones a preview marks as conflicts.
inline bool Fails(RowResult result) {
    return result == RowResult::Failed || result == RowResult::Same || result == RowResult::NoExist;
}

// The reason in words ("" for None, or the note of a cut name); `detail` is the regular
// expression's error message, or for a script's failure the row's failed name
// (RenamePlan::ReasonDetail gives the right one).
std::string RowReasonText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail = {});

} // namespace norvanta
