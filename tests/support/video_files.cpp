// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/video_files.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace norvanta::test {

namespace {

// Builds small MP4, Matroska and AVI files as byte strings, from the innermost part outwards,
// because each box, element or chunk starts with the size of a payload that must already be
// complete. ISO media and Matroska numbers go through the big-endian helper, AVI numbers through
// the little-endian one. The results are returned as strings, except for the sparse MP4, which is
// cut from a string built with no media and written to disk in two pieces. The time zone guard is
// separate and touches only the process environment.
std::string Be(uint64_t value, int bytes) {
    std::string out(static_cast<size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

// Lowest byte first, so Le(40, 4) gives 28 00 00 00; bits beyond the requested bytes are dropped.
std::string Le(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += static_cast<char>(value & 0xFF);
    return out;
}

// ---- ISO media boxes ----

std::string Box(const std::string& type, const std::string& payload) {
    // The size counts its own four bytes and the four of the type, so a 4-byte payload gives 12.
    // The type must be exactly four characters.
    return Be(8 + payload.size(), 4) + type + payload;
}

std::string FullBox(const std::string& type, uint32_t flags, const std::string& payload) {
    // The flags fill the low 24 bits, which leaves the top byte, the version, at 0: flags 3 gives
    // 00 00 00 03.
    return Box(type, Be(flags & 0xFFFFFF, 4) + payload);
}

// The identity transform. The last entry has 30 fraction bits where the other ones on the diagonal
// have 16, hence the different constant for 1.0.
std::string Matrix() {
    return Be(0x10000, 4) + Be(0, 4) + Be(0, 4) + Be(0, 4) + Be(0x10000, 4) + Be(0, 4) + Be(0, 4) + Be(0, 4) +
           Be(0x40000000, 4);
}

// ---- EBML elements ----

std::string Element(uint32_t id, const std::string& payload) {
    std::string out;
    // Leading zero bytes of the ID are left out, so 0xAE takes one byte and 0x4286 two. The test
    // looks at all the remaining high bits, so a zero byte inside an ID would still be written.
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0) out += static_cast<char>((id >> shift) & 0xFF);
    // The byte 01 is the length marker of an eight-byte size, and the seven bytes after it hold
    // the value.
    return out + '\x01' + Be(payload.size(), 7) + payload; // an eight-byte size fits everything
}

std::string Uint(uint32_t id, uint64_t value) {
    return Element(id, Be(value, 8));
}

} // namespace

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    // The text is copied because setenv may invalidate the pointer getenv returned. An unset TZ
    // leaves m_old empty, which the destructor tells apart from a TZ set to an empty string.
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", tz, 1);
    // The C library picks up the changed variable here; the destructor needs the same call after
    // restoring it.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_old)
        setenv("TZ", m_old->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::string Mp4File(const VideoFacts& facts, const std::string& brand, bool withVideo, size_t mediaBytes,
                    bool indexLast) {
    constexpr uint64_t kFrom1904 = 2082844800;
    // Zero stays zero, so "no date" does not turn into 1970. For 1719825330 the stored value is
    // 3802670130, which still fits the unsigned 32-bit field.
    const uint64_t created = facts.UtcSeconds == 0 ? 0 : static_cast<uint64_t>(facts.UtcSeconds) + kFrom1904;
    const std::string times = Be(created, 4) + Be(created, 4);
    const uint64_t duration = static_cast<uint64_t>(facts.DurationMs);
    // With 1000 units a second as the time scale, the duration in milliseconds is written as it
    // is.
    const std::string mvhd = FullBox("mvhd", 0,
                                     times + Be(1000, 4) + Be(duration, 4) + Be(0x10000, 4) + Be(0x100, 2) +
                                         std::string(10, '\0') + Matrix() + std::string(24, '\0') + Be(2, 4));
    // Width and height are 16.16 fixed point, so 1920 becomes 0x07800000. A sound track gets zero
    // for both and a volume of 1.0 instead.
    const std::string tkhd =
        FullBox("tkhd", 3,
                times + Be(1, 4) + Be(0, 4) + Be(duration, 4) + std::string(8, '\0') + Be(0, 2) + Be(0, 2) +
                    Be(withVideo ? 0 : 0x100, 2) + Be(0, 2) + Matrix() +
                    Be(withVideo ? static_cast<uint64_t>(facts.Width) << 16 : 0, 4) +
                    Be(withVideo ? static_cast<uint64_t>(facts.Height) << 16 : 0, 4));
    const std::string mdhd =
        FullBox("mdhd", 0, times + Be(1000, 4) + Be(duration, 4) + Be(0x55C4, 2) + Be(0, 2));
    const std::string hdlr =
        FullBox("hdlr", 0, Be(0, 4) + (withVideo ? "vide" : "soun") + std::string(12, '\0') + "Track" + '\0');
    std::string sample;
    if (withVideo) {
        sample = Box("avc1", std::string(6, '\0') + Be(1, 2) + std::string(16, '\0') + Be(facts.Width, 2) +
                                 Be(facts.Height, 2) + Be(0x480000, 4) + Be(0x480000, 4) + Be(0, 4) +
                                 Be(1, 2) + std::string(32, '\0') + Be(24, 2) + Be(0xFFFF, 2));
    } else {
        sample = Box("mp4a", std::string(6, '\0') + Be(1, 2) + std::string(8, '\0') + Be(2, 2) + Be(16, 2) +
                                 Be(0, 4) + Be(44100ULL << 16, 4));
    }
    // Describes a single sample lasting the whole duration. The tables do not depend on
    // mediaBytes, so the index has the same bytes however much media is asked for.
    const std::string stbl = Box("stbl", FullBox("stsd", 0, Be(1, 4) + sample) +
                                             FullBox("stts", 0, Be(1, 4) + Be(1, 4) + Be(duration, 4)) +
                                             FullBox("stsc", 0, Be(1, 4) + Be(1, 4) + Be(1, 4) + Be(1, 4)) +
                                             FullBox("stsz", 0, Be(0, 4) + Be(1, 4) + Be(4, 4)) +
                                             FullBox("stco", 0, Be(1, 4) + Be(0, 4)));
    const std::string header =
        withVideo ? FullBox("vmhd", 1, std::string(8, '\0')) : FullBox("smhd", 0, Be(0, 4));
    const std::string trak = Box("trak", tkhd + Box("mdia", mdhd + hdlr + Box("minf", header + stbl)));
    const std::string moov = Box("moov", mvhd + trak);
    const std::string mdat = Box("mdat", std::string(mediaBytes, '\0'));
    // With a four-character brand this first box is 8 + 4 + 4 + 4 = 20 bytes, a size
    // WriteSparseMp4IndexLast counts on.
    return Box("ftyp", brand + Be(0, 4) + brand) + (indexLast ? mdat + moov : moov + mdat);
}

std::string WriteSparseMp4IndexLast(const std::string& path, const VideoFacts& facts, size_t mediaBytes) {
    // Asking for no media puts the index right after the bare media header, so the string can be
    // split there and the gap opened in the file.
    const std::string index = Mp4File(facts, "isom", true, 0, true);
    constexpr size_t kMediaStart = 28; // the 20-byte "ftyp" box and the media box's header
    std::string head = index.substr(0, kMediaStart);
    // Only four bytes hold the size, so 8 + mediaBytes must stay below 4 GiB.
    head.replace(20, 4, Be(8 + mediaBytes, 4)); // the media box's size
    // Truncating first means the range between the two writes holds no old data: it is a hole that
    // reads as zeros.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return path;
    (void)!pwrite(fd, head.data(), head.size(), 0);
    (void)!pwrite(fd, index.data() + kMediaStart, index.size() - kMediaStart,
                  static_cast<off_t>(kMediaStart + mediaBytes));
    close(fd);
    return path;
}

std::string MatroskaFile(const VideoFacts& facts, const std::string& docType) {
    const std::string ebml =
        Element(0x1A45DFA3, Uint(0x4286, 1) + Uint(0x42F7, 1) + Uint(0x42F2, 4) + Uint(0x42F3, 8) +
                                Element(0x4282, docType) + Uint(0x4287, 4) + Uint(0x4285, 2));
    double durationMs = static_cast<double>(facts.DurationMs);
    uint64_t durationBits = 0;
    // Copies the bits of the double so that Be can write them highest byte first; 2000.0 becomes
    // 40 9F 40 and five zero bytes.
    std::memcpy(&durationBits, &durationMs, sizeof durationBits);
    // One tick is 1000000 ns, that is a millisecond, so the duration needs no scaling.
    std::string info = Uint(0x2AD7B1, 1000000) + Element(0x4489, Be(durationBits, 8)) +
                       Element(0x4D80, "test") + Element(0x5741, "test");
    if (facts.UtcSeconds != 0) {
        constexpr int64_t k2001 = 978307200; // DateUTC counts nanoseconds from 2001-01-01
        info += Element(0x4461, Be(static_cast<uint64_t>((facts.UtcSeconds - k2001) * 1000000000), 8));
    }
    const std::string video = Element(0xE0, Uint(0xB0, static_cast<uint64_t>(facts.Width)) +
                                                Uint(0xBA, static_cast<uint64_t>(facts.Height)));
    // Only the exact DocType "webm" selects VP9; any other is labelled as AVC.
    const std::string track =
        Element(0xAE, Uint(0xD7, 1) + Uint(0x73C5, 1) + Uint(0x83, 1) +
                          Element(0x86, docType == "webm" ? "V_VP9" : "V_MPEG4/ISO/AVC") + video);
    return ebml + Element(0x18538067, Element(0x1549A966, info) + Element(0x1654AE6B, track));
}

std::string AviFile(const VideoFacts& facts, const std::string& idit) {
    const auto chunk = [](const std::string& id, const std::string& data) {
        // Chunks are padded to an even length, but the size does not count the padding. A
        // 24-character date with its final zero is 25 bytes, so one more zero follows.
        return id + Le(data.size(), 4) + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
    };
    const auto list = [&chunk](const std::string& type, const std::string& data) {
        return chunk("LIST", type + data);
    };
    // The division rounds down: 2050 ms gives 51 frames.
    const uint64_t frames = static_cast<uint64_t>(facts.DurationMs) / 40; // 25 frames a second
    const uint64_t w = static_cast<uint64_t>(facts.Width);
    const uint64_t h = static_cast<uint64_t>(facts.Height);
    const std::string avih = Le(40000, 4) + Le(0, 4) + Le(0, 4) + Le(0x10, 4) + Le(frames, 4) + Le(0, 4) +
                             Le(1, 4) + Le(0, 4) + Le(w, 4) + Le(h, 4) + std::string(16, '\0');
    const std::string strh = std::string("vids") + "MJPG" + Le(0, 4) + Le(0, 2) + Le(0, 2) + Le(0, 4) +
                             Le(1, 4) + Le(25, 4) + Le(0, 4) + Le(frames, 4) + Le(0, 4) + Le(0xFFFFFFFF, 4) +
                             Le(0, 4) + Le(0, 2) + Le(0, 2) + Le(w, 2) + Le(h, 2);
    const std::string strf = Le(40, 4) + Le(w, 4) + Le(h, 4) + Le(1, 2) + Le(24, 2) + "MJPG" +
                             Le(w * h * 3, 4) + std::string(16, '\0');
    std::string hdrl = chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf));
    // The date comes from idit alone, not from facts.UtcSeconds; an empty string leaves the chunk
    // out.
    if (!idit.empty()) hdrl += chunk("IDIT", idit + '\0');
    const std::string body = std::string("AVI ") + list("hdrl", hdrl) + list("movi", "");
    // The size counts from "AVI " on, without the eight bytes of the RIFF header itself.
    return "RIFF" + Le(body.size(), 4) + body;
}

} // namespace norvanta::test
