// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/natural_compare.h"

namespace norvanta {
namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb)) {
            // Compare the runs by value without converting them, so runs of any length compare
            // correctly instead of overflowing: skip leading zeros, then the longer run is larger,
            // and runs of equal length compare digit by digit.
            size_t endA = i;
            while (endA < a.size() && IsDigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            size_t endB = j;
            while (endB < b.size() && IsDigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            size_t startA = i;
            while (startA < endA && a[startA] == '0')
                ++startA;
            size_t startB = j;
            while (startB < endB && b[startB] == '0')
                ++startB;
            size_t lenA = endA - startA;
            size_t lenB = endB - startB;
            if (lenA != lenB) return lenA < lenB ? -1 : 1;
            int digits = a.substr(startA, lenA).compare(b.substr(startB, lenB));
            if (digits != 0) return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    bool restA = i < a.size();
    bool restB = j < b.size();
    if (restA == restB) return 0;
    return restA ? 1 : -1;
}

} // namespace norvanta
