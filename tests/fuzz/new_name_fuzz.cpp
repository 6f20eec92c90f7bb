// SPDX-License-Identifier: GPL-3.0-or-later
// Random rename options on a random name: the new-name computation never fails or crashes.
#include "config/profile.h"
#include "rules/name_context.h"
#include "rules/new_name.h"
#include "rules/option_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// Takes at most 64 bytes from the front of the input. A backslash followed by another character
// ends the string early and a doubled one yields a single backslash, so one input can hold many
// short strings. Once the data has run out, the string is empty.
std::string Text(FuzzedDataProvider& input) {
    return input.ConsumeRandomLengthString(64);
}

// Draws the count first, 0 to 3, then fills that many strings; each may itself be empty.
std::vector<std::string> Lines(FuzzedDataProvider& input) {
    std::vector<std::string> lines(input.ConsumeIntegralInRange<size_t>(0, 3));
    for (std::string& line : lines)
        line = Text(input);
    return lines;
}

} // namespace

// The order of the draws is the input format: adding, removing or moving one changes what saved
// inputs mean. Numbers and flags are taken from the back of the data, strings from the front, and
// a number drawn after the data has run out is the minimum of its range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    norvanta::RenameOptions o;
    // The cast checks nothing, so the drawn range alone bounds the enum value.
    o.NameCase = static_cast<norvanta::NameCaseMode>(input.ConsumeIntegralInRange<int>(0, 5));
    // The range starts at -1 so that the conversion also meets a negative item number.
    o.Transform = norvanta::TransformFromItem(input.ConsumeIntegralInRange<int>(-1, 6));
    o.NewName = Text(input);
    o.ExtCase = static_cast<norvanta::ExtCaseMode>(input.ConsumeIntegralInRange<int>(0, 3));
    o.NewExt = Text(input);
    o.MatchCase = input.ConsumeBool();
    o.ReplaceAll = input.ConsumeBool();
    o.UseRegex = input.ConsumeBool();
    // The two lists are sized independently, so three texts to find may meet no replacement at
    // all.
    o.FindList = Lines(input);
    o.ReplaceList = Lines(input);
    o.Prefix = Text(input);
    o.Suffix = Text(input);
    o.InsertPosition = input.ConsumeIntegralInRange<int>(0, 255);
    o.InsertFromRight = input.ConsumeBool();
    o.InsertPositionText = Text(input);
    o.InsertFindText = Text(input);
    o.InsertDirection = norvanta::InsertDirectionFromItem(input.ConsumeIntegralInRange<int>(-1, 1));
    o.InsertText = Text(input);
    o.DeleteText = Text(input);
    o.DeleteBlank = input.ConsumeBool();
    o.DeleteNumber = input.ConsumeBool();
    o.DeleteLowercase = input.ConsumeBool();
    o.DeleteUppercase = input.ConsumeBool();
    o.DeleteChinese = input.ConsumeBool();
    o.DeleteSymbol = input.ConsumeBool();
    o.DeletePosition = input.ConsumeIntegralInRange<int>(0, 255);
    o.DeletePositionCount = input.ConsumeIntegralInRange<int>(0, 255);
    o.DeleteFromRight = input.ConsumeBool();
    o.DeleteFindText = Text(input);
    o.DeleteDirection = norvanta::DeleteDirectionFromItem(input.ConsumeIntegralInRange<int>(-1, 3));
    o.DeleteTextCount = input.ConsumeIntegralInRange<int>(0, 255);
    o.IncludeSelf = input.ConsumeBool();
    o.SerialNumber = input.ConsumeBool();
    // Start, step and the index below each reach 1000000, so step times index can reach 10^12,
    // more than 32 bits hold.
    o.SerialStart = input.ConsumeIntegralInRange<int>(0, 1000000);
    o.SerialStep = input.ConsumeIntegralInRange<int>(0, 1000000);
    o.SerialWidth = input.ConsumeIntegralInRange<int>(0, 255);
    o.Template = Text(input);
    o.IgnoreExt = input.ConsumeBool();
    const int64_t index = input.ConsumeIntegralInRange<int64_t>(0, 1000000);
    // Index and flag must be drawn before the path, which takes all the bytes left.
    const bool checked = input.ConsumeBool();
    // The file need not exist: date and picture tags then read nothing.
    const std::string path = "/nonexistent-fuzz/" + input.ConsumeRemainingBytesAsString();

    // No tool is started for random paths; the clock is fixed so a finding can be replayed.
    norvanta::NameContext context;
    context.PictureToolPresent = [] { return false; };
    context.Clock = [] { return norvanta::DateTime{}; };
    (void)norvanta::CheckRenameOptions(o, norvanta::BuiltInText);
    // Runs whatever the option check above returned, so rejected combinations reach the
    // computation too.
    const std::string name = norvanta::GetNewFileName(o, path, index, checked, context);
    (void)name;
    return 0;
}
