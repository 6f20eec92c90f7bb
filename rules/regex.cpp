#include "rules/regex.h"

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
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    size_t operator()(const CacheKey& key) const {
        return std::hash<std::string>()(key.Pattern) ^
               (static_cast<size_t>(key.Flags) * 0x9e3779b97f4a7c15ULL);
    }
};

// Failed compilations are cached too (as null), so an invalid pattern typed once does not cost a
// compile on every repaint.
constexpr size_t kCacheLimit = 256;
thread_local std::unordered_map<CacheKey, std::unique_ptr<pcre2_code, CodeDeleter>, CacheKeyHash> t_cache;

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> t_matchData;

pcre2_match_data* MatchDataFor(const pcre2_code* code) {
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    if (!t_matchData || pcre2_get_ovector_count(t_matchData.get()) < captures + 1)
        t_matchData.reset(pcre2_match_data_create(captures + 1 < 16 ? 16 : captures + 1, nullptr));
    return t_matchData.get();
}

uint32_t CompileOptions(uint32_t flags) {
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (flags & kRegexCaseless) options |= PCRE2_CASELESS;
    if (flags & kRegexLiteral) options |= PCRE2_LITERAL;
    return options;
}

} // namespace

Result<void> CheckRegex(std::string_view pattern, uint32_t flags) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     CompileOptions(flags), &error, &errorOffset, nullptr);
    if (code) {
        pcre2_code_free(code);
        return {};
    }
    PCRE2_UCHAR message[256];
    if (pcre2_get_error_message(error, message, sizeof message) < 0) message[0] = 0;
    return Fail(0, std::string(reinterpret_cast<const char*>(message)) + " at offset " +
                       std::to_string(errorOffset));
}

const pcre2_code* CompiledRegex(std::string_view pattern, uint32_t flags) {
    CacheKey key{std::string(pattern), flags};
    auto it = t_cache.find(key);
    if (it != t_cache.end()) return it->second.get();
    if (t_cache.size() >= kCacheLimit) t_cache.clear();

    const uint32_t options = CompileOptions(flags);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &error, &errorOffset, nullptr);
    if (code) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto& slot = t_cache[std::move(key)];
    slot.reset(code);
    return code;
}

std::string RegexMatch::Group(std::string_view subject, size_t k) const {
    if (k >= Groups.size() || Groups[k].first == std::string::npos) return {};
    return std::string(subject.substr(Groups[k].first, Groups[k].second - Groups[k].first));
}

std::optional<RegexMatch> RegexFirstMatch(const pcre2_code* code, std::string_view subject, size_t start) {
    if (!code || start > subject.size()) return std::nullopt;
    pcre2_match_data* data = MatchDataFor(code);
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                         nullptr);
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
        int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                  options, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                  replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLength);
        if (rc >= 0) {
            out.resize(outLength);
            return out;
        }
        if (rc != PCRE2_ERROR_NOMEMORY) return std::nullopt;
        out.assign(outLength, '\0');
    }
    return std::nullopt;
}

} // namespace norvanta
