// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/regex.h"

#include "base/utf8.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace norvanta {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

struct CacheKey {
    std::string Pattern;
    uint32_t Flags;
};

// Looked up by a view, so that finding a pattern never copies it.
struct CacheKeyView {
    std::string_view Pattern;
    uint32_t Flags;
};

struct CacheKeyHash {
    using is_transparent = void;
    size_t operator()(const CacheKeyView& key) const {
        return std::hash<std::string_view>()(key.Pattern) ^
               (static_cast<size_t>(key.Flags) * 0x9e3779b97f4a7c15ULL);
    }
    size_t operator()(const CacheKey& key) const { return (*this)(CacheKeyView{key.Pattern, key.Flags}); }
};

struct CacheKeyEqual {
    using is_transparent = void;
    static CacheKeyView View(const CacheKey& key) { return {key.Pattern, key.Flags}; }
    static CacheKeyView View(const CacheKeyView& key) { return key; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        return View(a).Flags == View(b).Flags && View(a).Pattern == View(b).Pattern;
    }
};

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

struct CachedCode {
    std::unique_ptr<pcre2_code, CodeDeleter> Code;
    // Case-sensitive and made of characters that only stand for themselves: its matches are the
    // places where its bytes occur, one after the other.
    bool Plain = false;
};

using CodeCache = std::unordered_map<CacheKey, CachedCode, CacheKeyHash, CacheKeyEqual>;

// Failed compilations are cached too (as null), so an invalid pattern typed once does not cost a
// compile on every repaint.
constexpr size_t kCacheLimit = 256;

// One per thread, so that no lock is taken per name.
struct ThreadRegex {
    CodeCache Cache;
    // The entry found last: a rule list asks for the same pattern row after row, and comparing
    // it is cheaper than hashing it. Map nodes stay put until the cache is cleared.
    const CodeCache::value_type* Last = nullptr;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> MatchData;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> Context;
    bool GaveUp = false;
    // Reused buffers for the replacement text and the replaced subject.
    std::string Text;
    std::string Out;
};
thread_local ThreadRegex t_regex;

pcre2_match_data* MatchDataFor(const pcre2_code* code) {
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    auto& data = t_regex.MatchData;
    if (!data || pcre2_get_ovector_count(data.get()) < captures + 1)
        data.reset(pcre2_match_data_create(captures + 1 < 16 ? 16 : captures + 1, nullptr));
    return data.get();
}

pcre2_match_context* Limits() {
    return RegexLimits();
}

// Notes a match that stopped at a limit; returns rc.
int Checked(int rc) {
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
        t_regex.GaveUp = true;
    return rc;
}

// Whether pcre2_substitute would accept the text as its UTF replacement.
bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        size_t length = 0;
        if (utf8::Decode(text, pos, &length) == utf8::kInvalid) return false;
        pos += length;
    }
    return true;
}

bool CrlfIsNewline(const pcre2_code* code) {
    uint32_t newline = 0;
    pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
    return newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_ANYCRLF;
}

bool IsPlain(std::string_view pattern, uint32_t flags) {
    return flags == 0 && !pattern.empty() && std::all_of(pattern.begin(), pattern.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == ' ';
           });
}

// `replacement` with "$1" to "$6" replaced by the groups of a match (`rc` and `ovector` as
// pcre2_match left them) and its case escapes applied; `replacement` itself when it has neither.
std::string_view ExpandedReplacement(std::string_view replacement, std::string_view subject, int rc,
                                     const PCRE2_SIZE* ovector, std::string& buffer) {
    if (replacement.find_first_of("$\\") == std::string_view::npos) return replacement;
    buffer.clear();
    AppendGroupReferences(buffer, replacement, [&](int group) {
        // Groups past the pattern's own are never set: rc counts at most those.
        const auto k = static_cast<uint32_t>(group);
        if (k >= static_cast<uint32_t>(rc) || ovector[2 * k] == PCRE2_UNSET) return std::string_view();
        return subject.substr(ovector[2 * k], ovector[2 * k + 1] - ovector[2 * k]);
    });
    return buffer;
}

// The plain pattern's replacement without the regular expression engine: it has no groups, and
// its matches never overlap and are never empty.
bool ReplacePlain(std::string_view pattern, std::string& subject, std::string_view replacement,
                  ThreadRegex& state) {
    size_t at = subject.find(pattern);
    if (at == std::string::npos) return false;
    const std::string_view text = ExpandedReplacement(replacement, subject, 1, nullptr, state.Text);
    if (!IsValidUtf8(text)) return false;
    std::string& out = state.Out;
    out.clear();
    size_t start = 0;
    do {
        out.append(subject, start, at - start);
        out += text;
        start = at + pattern.size();
    } while ((at = subject.find(pattern, start)) != std::string::npos);
    out.append(subject, start);
    subject.assign(out);
    return true;
}

uint32_t CompileOptions(uint32_t flags) {
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (flags & kRegexCaseless) options |= PCRE2_CASELESS;
    if (flags & kRegexLiteral) options |= PCRE2_LITERAL;
    return options;
}

} // namespace

pcre2_match_context* RegexLimits() {
    auto& context = t_regex.Context;
    if (!context) {
        context.reset(pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(context.get(), kRegexMatchLimit);
        pcre2_set_depth_limit(context.get(), kRegexDepthLimit);
    }
    return context.get();
}

void ClearRegexGaveUp() {
    t_regex.GaveUp = false;
}

bool RegexGaveUp() {
    return t_regex.GaveUp;
}

std::optional<RegexProblem> FindRegexProblem(std::string_view pattern, uint32_t flags) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     CompileOptions(flags), &error, &errorOffset, nullptr);
    if (code) {
        pcre2_code_free(code);
        return std::nullopt;
    }
    PCRE2_UCHAR message[256];
    if (pcre2_get_error_message(error, message, sizeof message) < 0) message[0] = 0;
    return RegexProblem{std::string(reinterpret_cast<const char*>(message)), errorOffset};
}

Result<void> CheckRegex(std::string_view pattern, uint32_t flags) {
    const std::optional<RegexProblem> problem = FindRegexProblem(pattern, flags);
    if (!problem) return {};
    return Fail(0, problem->Reason + " at offset " + std::to_string(problem->Offset));
}

const pcre2_code* CompiledRegex(std::string_view pattern, uint32_t flags) {
    ThreadRegex& state = t_regex;
    if (state.Last && state.Last->first.Flags == flags && state.Last->first.Pattern == pattern)
        return state.Last->second.Code.get();
    auto it = state.Cache.find(CacheKeyView{pattern, flags});
    if (it == state.Cache.end()) {
        if (state.Cache.size() >= kCacheLimit) state.Cache.clear();
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         CompileOptions(flags), &error, &errorOffset, nullptr);
        if (code) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        it = state.Cache.emplace(CacheKey{std::string(pattern), flags}, CachedCode{}).first;
        it->second.Code.reset(code);
        it->second.Plain = code && IsPlain(pattern, flags);
    }
    state.Last = &*it;
    return it->second.Code.get();
}

std::string RegexMatch::Group(std::string_view subject, size_t k) const {
    if (k >= Groups.size() || Groups[k].first == std::string::npos) return {};
    return std::string(subject.substr(Groups[k].first, Groups[k].second - Groups[k].first));
}

std::optional<RegexMatch> RegexFirstMatch(const pcre2_code* code, std::string_view subject, size_t start) {
    if (!code || start > subject.size()) return std::nullopt;
    pcre2_match_data* data = MatchDataFor(code);
    int rc = Checked(pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                                 data, Limits()));
    if (rc <= 0) return std::nullopt;
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    RegexMatch match;
    match.Groups.resize(captures + 1, {std::string::npos, std::string::npos});
    for (uint32_t i = 0; i < captures + 1 && i < static_cast<uint32_t>(rc); ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        match.Groups[i] = {ovector[2 * i], ovector[2 * i + 1]};
    }
    return match;
}

std::optional<std::string> RegexReplaceLiteral(const pcre2_code* code, std::string_view subject,
                                               std::string_view replacement, bool global) {
    if (!code) return std::nullopt;
    uint32_t options = PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    if (global) options |= PCRE2_SUBSTITUTE_GLOBAL;
    std::string out(subject.size() + replacement.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE outLength = out.size();
        int rc =
            pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                             nullptr, Limits(), reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                             replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLength);
        if (rc >= 0) {
            out.resize(outLength);
            return out;
        }
        Checked(rc);
        if (rc != PCRE2_ERROR_NOMEMORY) return std::nullopt;
        out.assign(outLength, '\0');
    }
    return std::nullopt;
}

bool RegexReplaceAllByFirstMatch(const pcre2_code* code, std::string& subject, std::string_view replacement) {
    if (!code) return false;
    ThreadRegex& state = t_regex;
    // The code is nearly always the one looked up last, which tells whether it is plain.
    if (state.Last && state.Last->second.Code.get() == code && state.Last->second.Plain)
        return ReplacePlain(state.Last->first.Pattern, subject, replacement, state);

    const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const size_t length = subject.size();
    pcre2_match_data* data = MatchDataFor(code);
    int rc = Checked(pcre2_match(code, s, length, 0, 0, data, Limits()));
    if (rc <= 0) return false;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const std::string_view text = ExpandedReplacement(replacement, subject, rc, ovector, state.Text);
    if (!IsValidUtf8(text)) return false;

    // The loop of pcre2_substitute with a global literal replacement, step for step (PCRE2 10.42),
    // except that its first match is the one above. After an empty match it tries once more at
    // the same place for a non-empty one, then moves on by one character.
    std::string& out = state.Out;
    out.clear();
    constexpr uint32_t kAfterEmpty = PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART;
    size_t start = 0;
    uint32_t retry = 0;
    PCRE2_SIZE lastBegin = PCRE2_UNSET;
    PCRE2_SIZE lastEnd = PCRE2_UNSET;
    PCRE2_SIZE lastStart = PCRE2_UNSET;
    for (bool first = true;; first = false) {
        if (!first)
            rc = Checked(pcre2_match(code, s, length, start, PCRE2_NO_UTF_CHECK | retry, data, Limits()));
        if (rc < 0) {
            if (rc != PCRE2_ERROR_NOMATCH) return false;
            if (retry == 0 || start >= length) break;
            const size_t from = start++;
            if (s[start - 1] == '\r' && start < length && s[start] == '\n' && CrlfIsNewline(code)) {
                ++start;
            } else {
                while (start < length && (s[start] & 0xC0) == 0x80)
                    ++start;
            }
            out.append(subject, from, start - from);
            retry = 0;
            continue;
        }
        const PCRE2_SIZE begin = ovector[0];
        const PCRE2_SIZE end = ovector[1];
        if (end < begin || begin < start) return false;
        if (begin == lastBegin && end == lastEnd) {
            if (begin != end || lastStart == start) return false;
            retry = kAfterEmpty;
            lastStart = start;
            continue;
        }
        out.append(subject, start, begin - start);
        out += text;
        lastBegin = begin;
        lastEnd = end;
        lastStart = start;
        retry = begin != end || begin > start ? 0 : kAfterEmpty;
        start = end;
    }
    out.append(subject, start);
    subject.assign(out);
    return true;
}

} // namespace norvanta
