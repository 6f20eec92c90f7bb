// SPDX-License-Identifier: GPL-3.0-or-later
// The readers built on Exiv2, TagLib and OpenCC, loaded by LoadLibraryReaders on first use.
#include "metadata/library_readers.h"
#include "metadata/video_metadata.h"

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>

#include <Lexicon.hpp>
#include <MarisaDict.hpp>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <exception>
#include <memory>

namespace norvanta {

namespace {

// ---- Telling the format from the first bytes --------------------------------------------------

enum class Container { Unknown, Mpeg, Flac, OggVorbis, OggOpus, OggFlac, Mp4Audio, Picture };

constexpr size_t kHeadSize = 64;

bool StartsWith(std::string_view head, std::string_view prefix) {
    return head.substr(0, prefix.size()) == prefix;
}

// Major brands of ISO media files that hold still pictures (HEIF, AVIF, Canon CR3).
bool IsPictureBrand(std::string_view brand) {
    static constexpr std::string_view kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                   "mif1", "msf1", "avif", "avis", "crx "};
    return std::find(std::begin(kBrands), std::end(kBrands), brand) != std::end(kBrands);
}

bool IsMpegFrameSync(std::string_view head) {
    if (head.size() < 2) return false;
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    // Eleven set bits, then a version other than "reserved" and a layer other than "reserved".
    return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x18) != 0x08 && (b1 & 0x06) != 0;
}

Container Detect(std::string_view head) {
    if (StartsWith(head, "ID3")) {
        // An ID3v2 tag also sits in front of some FLAC files; MP3 is by far the usual case.
        return Container::Mpeg;
    }
    if (StartsWith(head, "fLaC")) return Container::Flac;
    if (StartsWith(head, "OggS") && head.size() >= 36) {
        const std::string_view packet = head.substr(28);
        if (StartsWith(packet, "OpusHead")) return Container::OggOpus;
        if (StartsWith(packet, "\x01vorbis")) return Container::OggVorbis;
        if (StartsWith(packet, "\x7F"
                               "FLAC"))
            return Container::OggFlac;
        return Container::Unknown;
    }
    if (head.size() >= 12 && head.substr(4, 4) == "ftyp")
        return IsPictureBrand(head.substr(8, 4)) ? Container::Picture : Container::Mp4Audio;
    if (IsMpegFrameSync(head) && static_cast<unsigned char>(head[1]) != 0xD8) return Container::Mpeg;
    return Container::Picture; // Exiv2 knows its formats by content and refuses the rest
}

// ---- Small text helpers ------------------------------------------------------------------------

std::string Trimmed(std::string text) {
    const auto isSpace = [](unsigned char c) { return c <= 0x20; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t begin = 0;
    while (begin < text.size() && isSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    return text.substr(begin);
}

// A number with at most `decimals` decimals and no trailing zeros: 2.80 -> "2.8", 50.0 -> "50".
std::string Decimal(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- Pictures ------------------------------------------------------------------------------------

// "2024:07:01 12:34:56" from Exif, or "2024-07-01T12:34:56+02:00" from XMP; seconds may be
// missing. Nothing for an empty or zero date such as "0000:00:00 00:00:00".
std::optional<CivilDateTime> ParseDateTime(std::string_view text) {
    int fields[6] = {0, 0, 0, 0, 0, 0};
    size_t pos = 0;
    int field = 0;
    while (field < 6 && pos < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[pos]))) break;
        int value = 0;
        size_t digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 4) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        fields[field++] = value;
        if (pos < text.size() && std::string_view(":-T ").find(text[pos]) != std::string_view::npos) ++pos;
    }
    if (field < 3) return std::nullopt;
    CivilDateTime date{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    if (date.Year < 1 || date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > 31 ||
        date.Hour > 23 || date.Minute > 59 || date.Second > 60)
        return std::nullopt;
    return date;
}

// "+02:00", "-05:30": minutes east of UTC.
std::optional<int> ParseUtcOffset(std::string_view text) {
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
    const auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    if (!digit(1) || !digit(2) || !digit(4) || !digit(5)) return std::nullopt;
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (hours > 14 || minutes > 59) return std::nullopt;
    return (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : Trimmed(it->toString());
}

std::string XmpText(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? std::string() : Trimmed(it->toString());
}

std::optional<double> RationalValue(Exiv2::ExifData::const_iterator it, const Exiv2::ExifData& exif,
                                    long n = 0) {
    if (it == exif.end() || it->count() <= n) return std::nullopt;
    const Exiv2::Rational r = it->toRational(n);
    if (r.second == 0) return std::nullopt;
    return static_cast<double>(r.first) / static_cast<double>(r.second);
}

std::string CameraText(const Exiv2::ExifData& exif) {
    const auto makeIt = Exiv2::make(exif);
    const auto modelIt = Exiv2::model(exif);
    std::string make = makeIt == exif.end() ? std::string() : Trimmed(makeIt->toString());
    std::string model = modelIt == exif.end() ? std::string() : Trimmed(modelIt->toString());
    if (make.empty()) return model;
    if (model.empty()) return make;
    // "NIKON CORPORATION" and "NIKON D750" make "NIKON D750", not the make twice.
    const std::string firstWord = make.substr(0, make.find(' '));
    if (model.size() >= firstWord.size() &&
        EqualsIgnoringAsciiCase(model.substr(0, firstWord.size()), firstWord))
        return model;
    return make + " " + model;
}

std::string ExposureText(const Exiv2::ExifData& exif) {
    const std::optional<double> seconds = RationalValue(Exiv2::exposureTime(exif), exif);
    if (!seconds || *seconds <= 0) return {};
    if (*seconds < 1) {
        const double inverse = 1 / *seconds;
        const double whole = std::round(inverse);
        // A file name can't hold "1/250", so the fraction is written with a dash.
        if (std::fabs(inverse - whole) <= 0.01 * inverse) return "1-" + Decimal(whole, 0);
    }
    return Decimal(*seconds, 2);
}

std::string FNumberText(const Exiv2::ExifData& exif) {
    const auto it = Exiv2::fNumber(exif);
    if (it == exif.end()) return {};
    std::optional<double> value = RationalValue(it, exif);
    if (!value) return {};
    // Some cameras give only the APEX aperture value.
    if (it->key() == "Exif.Photo.ApertureValue" || it->key() == "Exif.Image.ApertureValue")
        value = std::pow(2.0, *value / 2);
    return *value > 0 ? Decimal(*value, 1) : std::string();
}

std::string GpsText(const Exiv2::ExifData& exif) {
    const auto coordinate = [&exif](const char* key, const char* refKey,
                                    char negative) -> std::optional<double> {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end() || it->count() < 3) return std::nullopt;
        double degrees = 0;
        for (long i = 0; i < 3; ++i) {
            const std::optional<double> part = RationalValue(it, exif, i);
            if (!part) return std::nullopt;
            degrees += *part / std::pow(60.0, static_cast<double>(i));
        }
        const std::string ref = ExifText(exif, refKey);
        if (!ref.empty() && std::toupper(static_cast<unsigned char>(ref[0])) == negative) degrees = -degrees;
        return degrees;
    };
    const auto latitude = coordinate("Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
    const auto longitude = coordinate("Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
    if (!latitude || !longitude) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f,%.4f", *latitude, *longitude);
    return buffer;
}

void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

// A read stops at the budget: a tag block that claims more than its format allows, or a file
// whose content is far from its head (a sparse file of gigabytes, a stream of zeros), gives no
// data with a reason instead of holding the thread that asked.
struct ReadBudget {
    std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::now() + kMetadataTimeBudget;
    uint64_t BytesLeft = kMetadataByteBudget;
    bool Spent = false;

    // Whether `bytes` more may be read.
    bool Take(uint64_t bytes) {
        if (!Spent && (bytes > BytesLeft || std::chrono::steady_clock::now() > Deadline)) Spent = true;
        if (Spent) return false;
        BytesLeft -= bytes;
        return true;
    }
};

std::unexpected<Error> OverBudget() {
    return Fail(ETIMEDOUT, "the metadata takes too long to read");
}

// The head of the file, at most the byte budget, read within the time budget. Pictures keep their
// metadata near the start; what lies beyond is the picture itself.
Result<std::string> ReadHead(int fd, uint64_t fileSize) {
    ReadBudget budget;
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(fileSize, kMetadataByteBudget)), '\0');
    constexpr size_t kChunk = size_t{1} << 20;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t want = std::min(kChunk, bytes.size() - done);
        if (!budget.Take(want)) return OverBudget();
        const ssize_t got = pread(fd, bytes.data() + done, want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(errno, std::strerror(errno));
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

Result<MediaMetadata> ReadPicture(int fd, uint64_t fileSize) {
    PrepareExiv2();
    const Result<std::string> head = ReadHead(fd, fileSize);
    if (!head) return std::unexpected(head.error());
    MediaMetadata data;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(head->data()), static_cast<long>(head->size()));
        if (image.get() == nullptr) return Fail(0, "not a picture");
        image->readMetadata();
        data.Kind = MediaKind::Picture;
        const Exiv2::ExifData& exif = image->exifData();
        const Exiv2::XmpData& xmp = image->xmpData();

        for (const char* key :
             {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
            if ((data.Taken = ParseDateTime(ExifText(exif, key)))) break;
        }
        for (const char* key :
             {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTime", "Exif.Photo.DateTimeDigitized"}) {
            if ((data.ExifDate = ParseDateTime(ExifText(exif, key)))) break;
        }
        if (data.Taken) {
            // OffsetTimeOriginal by number: older Exiv2 releases don't know its name.
            const auto offset = exif.findKey(Exiv2::ExifKey(0x9011, "Photo"));
            if (offset != exif.end()) data.TakenOffsetMinutes = ParseUtcOffset(Trimmed(offset->toString()));
        }
        if (!data.Taken) {
            for (const char* key :
                 {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated", "Xmp.xmp.CreateDate"}) {
                if ((data.Taken = ParseDateTime(XmpText(xmp, key)))) break;
            }
        }
        data.Width = image->pixelWidth();
        data.Height = image->pixelHeight();
        if (data.Width <= 0 || data.Height <= 0) {
            const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
            const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
            data.Width = x == exif.end() ? 0 : x->toLong();
            data.Height = y == exif.end() ? 0 : y->toLong();
        }
        // Pictures name their maker where audio names its artist, so <artist> serves both.
        data.Artist = XmpText(xmp, "Xmp.dc.creator");
        if (data.Artist.empty()) data.Artist = XmpText(xmp, "Xmp.tiff.Artist");
        if (exif.empty()) return data;
        if (const std::string artist = ExifText(exif, "Exif.Image.Artist"); !artist.empty())
            data.Artist = artist;

        data.Camera = CameraText(exif);
        const auto lensIt = exif.findKey(Exiv2::ExifKey("Exif.Photo.LensModel"));
        if (lensIt != exif.end()) data.Lens = Trimmed(lensIt->toString());
        if (data.Lens.empty()) {
            const auto nameIt = Exiv2::lensName(exif);
            if (nameIt != exif.end()) data.Lens = Trimmed(nameIt->print(&exif));
        }
        if (const auto isoIt = Exiv2::isoSpeed(exif); isoIt != exif.end() && isoIt->toLong() > 0)
            data.Iso = std::to_string(isoIt->toLong());
        data.Exposure = ExposureText(exif);
        data.FNumber = FNumberText(exif);
        if (const std::optional<double> focal = RationalValue(Exiv2::focalLength(exif), exif);
            focal && *focal > 0)
            data.Focal = Decimal(*focal, 1);
        if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end()) {
            const long value = it->toLong();
            if (value >= 1 && value <= 8) data.Orientation = std::to_string(value);
        }
        data.Gps = GpsText(exif);
    } catch (const std::exception& e) {
        if (data.Kind == MediaKind::Picture) return data; // what was read before the damage
        return Fail(0, e.what());
    }
    return data;
}

// ---- Audio -----------------------------------------------------------------------------------------

int LeadingNumber(const TagLib::String& text) {
    const std::string value = text.to8Bit(true);
    int number = 0;
    size_t pos = 0;
    while (pos < value.size() && value[pos] == ' ')
        ++pos;
    for (; pos < value.size() && std::isdigit(static_cast<unsigned char>(value[pos])) && number < 100000;
         ++pos)
        number = number * 10 + (value[pos] - '0');
    return number;
}

// TagLib's file stream, reading nothing more once the budget is spent (it then sees the end of
// the file). Never writes.
class BoundedStream : public TagLib::IOStream {
public:
    BoundedStream(int fd, ReadBudget& budget) : m_stream(fd, true), m_budget(budget) {}
    TagLib::FileName name() const override { return m_stream.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (!m_budget.Take(length)) return {};
        return m_stream.readBlock(length);
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_stream.isOpen(); }
    void seek(long offset, Position p) override { m_stream.seek(offset, p); }
    void clear() override { m_stream.clear(); }
    long tell() const override { return m_stream.tell(); }
    long length() override { return m_stream.length(); }
    void truncate(long) override {}

private:
    TagLib::FileStream m_stream;
    ReadBudget& m_budget;
};

// An ID3v2 tag at the head claims a size (28 bits, at most 256 MiB); one that claims more than
// the file holds is damaged.
bool Id3TagFits(std::string_view head, uint64_t fileSize) {
    if (head.size() < 10 || !StartsWith(head, "ID3")) return true;
    uint64_t size = 0;
    for (size_t i = 6; i < 10; ++i) {
        const auto b = static_cast<unsigned char>(head[i]);
        if (b & 0x80) return false;
        size = (size << 7) | b;
    }
    return size + 10 <= fileSize;
}

Result<MediaMetadata> ReadAudio(int fd, Container container) {
    const int streamFd = dup(fd); // the stream closes its descriptor
    if (streamFd < 0) return Fail(errno, std::strerror(errno));
    ReadBudget budget;
    BoundedStream stream(streamFd, budget);
    if (!stream.isOpen()) return Fail(0, "cannot read the file");
    const auto style = TagLib::AudioProperties::Fast;
    std::unique_ptr<TagLib::File> file;
    switch (container) {
    case Container::Mpeg:
        file = std::make_unique<TagLib::MPEG::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                                                    style);
        break;
    case Container::Flac:
        file = std::make_unique<TagLib::FLAC::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                                                    style);
        break;
    case Container::OggVorbis:
        file = std::make_unique<TagLib::Ogg::Vorbis::File>(&stream, true, style);
        break;
    case Container::OggOpus:
        file = std::make_unique<TagLib::Ogg::Opus::File>(&stream, true, style);
        break;
    case Container::OggFlac:
        file = std::make_unique<TagLib::Ogg::FLAC::File>(&stream, true, style);
        break;
    case Container::Mp4Audio:
        file = std::make_unique<TagLib::MP4::File>(&stream, true, style);
        break;
    default:
        return Fail(0, "not an audio file");
    }
    if (budget.Spent) return OverBudget();
    if (!file->isValid()) return Fail(0, "not an audio file");

    MediaMetadata data;
    data.Kind = MediaKind::Audio;
    if (const TagLib::Tag* tag = file->tag()) {
        data.Artist = Trimmed(tag->artist().to8Bit(true));
        data.Album = Trimmed(tag->album().to8Bit(true));
        data.Title = Trimmed(tag->title().to8Bit(true));
        data.Genre = Trimmed(tag->genre().to8Bit(true));
        data.Track = static_cast<int>(tag->track());
        data.Year = static_cast<int>(tag->year());
    }
    const TagLib::PropertyMap properties = file->properties();
    if (const auto it = properties.find("DISCNUMBER"); it != properties.end() && !it->second.isEmpty())
        data.Disc = LeadingNumber(it->second.front());
    if (const TagLib::AudioProperties* audio = file->audioProperties()) {
        const int ms = audio->lengthInMilliseconds();
        if (ms > 0) data.DurationSeconds = (ms + 500) / 1000;
    }
    if (budget.Spent) return OverBudget();
    return data;
}

Result<MediaMetadata> ReadMedia(const std::string& path) {
    struct stat st {};
    // Checked before opening, so that opening a FIFO or a device can't block or trigger anything.
    if (stat(path.c_str(), &st) != 0) return Fail(errno, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(0, "not a regular file");
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(errno, std::strerror(errno));
    struct Closer {
        int Fd;
        ~Closer() { close(Fd); }
    } closer{fd};
    // The libraries read the very file checked here, even if the name is switched meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(0, "not a regular file");

    std::array<char, kHeadSize> buffer{};
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), 0);
    if (got <= 0) return Fail(got < 0 ? errno : 0, "empty or unreadable file");
    const std::string_view head(buffer.data(), static_cast<size_t>(got));

    if (LooksLikeVideo(head)) return ReadVideo(fd, st.st_size);
    const Container container = Detect(head);
    // MP4, MOV and M4V share their start with M4A audio; a file without a video track is audio.
    if (container == Container::Mp4Audio)
        if (Result<MediaMetadata> video = ReadVideo(fd, st.st_size); video || video.error().Code == ETIMEDOUT)
            return video;
    const auto size = static_cast<uint64_t>(st.st_size);
    if (container == Container::Picture) return ReadPicture(fd, size);
    if (container == Container::Mpeg && !Id3TagFits(head, size))
        return Fail(EINVAL, "the tag block is larger than the file");
    return ReadAudio(fd, container);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadCharacterDictionary(const std::string& path,
                             void (*entry)(void* context, std::string_view key, std::string_view value),
                             void* context) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    try {
        const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(file.get());
        for (const auto& item : *dict->GetLexicon())
            entry(context, item->Key(), item->GetDefault());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- Unicode conversions (ICU) ---------------------------------------------------------------------

std::string Utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string Normalized(const std::string& text, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString normalized = form->normalize(icu::UnicodeString::fromUTF8(text), status);
    return U_FAILURE(status) ? text : Utf8Of(normalized);
}

// A transliterator is costly to make and not to be shared between threads: each thread keeps
// one per script (and "Latin-ASCII"), made when first needed; null when ICU has none.
icu::Transliterator* ThreadTransliterator(const std::string& id) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Transliterator>> made;
    auto [it, inserted] = made.try_emplace(id);
    if (inserted) {
        UErrorCode status = U_ZERO_ERROR;
        it->second.reset(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) it->second.reset();
    }
    return it->second.get();
}

// Each run of one script through that script's own transliterator: "Any-Latin" finds the runs
// itself but costs several times as much per name. Han goes through the pinyin table, whose
// readings the pinyin rule gives too.
icu::UnicodeString InLatinLetters(const std::string& text, std::string (*pinyin)(const std::string& han)) {
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString out;
    for (int32_t i = 0; i < source.length();) {
        UErrorCode status = U_ZERO_ERROR;
        const UChar32 first = source.char32At(i);
        const UScriptCode script = uscript_getScript(first, &status);
        int32_t end = i + U16_LENGTH(first);
        while (end < source.length()) {
            const UChar32 next = source.char32At(end);
            UErrorCode nextStatus = U_ZERO_ERROR;
            const UScriptCode other = uscript_getScript(next, &nextStatus);
            // Marks and punctuation go with the run they are in.
            if (other != script && other != USCRIPT_INHERITED && other != USCRIPT_COMMON) break;
            end += U16_LENGTH(next);
        }
        icu::UnicodeString run(source, i, end - i);
        if (script == USCRIPT_HAN) {
            std::string utf8;
            run.toUTF8String(utf8);
            out += icu::UnicodeString::fromUTF8(pinyin(utf8));
        } else if (script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
            const std::string id = std::string(uscript_getName(script)) + "-Latin";
            if (icu::Transliterator* convert = ThreadTransliterator(id))
                convert->transliterate(run);
            else if (icu::Transliterator* any = ThreadTransliterator("Any-Latin"))
                any->transliterate(run);
            out += run;
        } else {
            out += run;
        }
        i = end;
    }
    return out;
}

void DropNonAscii(std::string& text) {
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The plain ASCII of Latin letters with accents, punctuation and Cyrillic, character by
// character. "Latin-ASCII" and "Cyrillic-Latin" map every character on its own (no rule of
// theirs looks at a neighbour), but ICU's rule engine costs microseconds per name; the table
// holds what ICU's own transliterators give for each character, asked the first time the
// character is met. Only a combining mark depends on what stands before it: Latin-ASCII drops
// it after a Latin letter or a digit, and anywhere else the text goes to ICU.
class AsciiTable {
public:
    static AsciiTable& Get() {
        static AsciiTable table;
        return table;
    }

    // Nothing when a character is not for the table or a mark follows something else.
    std::optional<std::string> Convert(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        bool takesMarks = false;
        const auto length = static_cast<int32_t>(text.size());
        for (int32_t i = 0; i < length;) {
            const auto byte = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
            if (byte < 0x80) {
                out += static_cast<char>(byte);
                takesMarks = (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
                ++i;
                continue;
            }
            UChar32 c = 0;
            U8_NEXT(text.data(), i, length, c);
            const Entry* entry = Find(c);
            if (entry == nullptr) return std::nullopt;
            if (entry->State.load(std::memory_order_relaxed) == Sort::Mark) {
                if (!takesMarks) return std::nullopt;
                continue; // a run of marks goes with the letter before it
            }
            out.append(entry->Text, entry->Length);
            takesMarks = entry->State.load(std::memory_order_relaxed) == Sort::Latin;
        }
        return out;
    }

private:
    enum class Sort : uint8_t { NotYet, Icu, Other, Latin, Mark };
    struct Entry {
        std::atomic<Sort> State{Sort::NotYet};
        uint8_t Length = 0;
        char Text[7] = {};
    };
    struct Block {
        UChar32 First;
        UChar32 Last;
    };
    // Latin-1 to the combining marks, Cyrillic, Latin Extended Additional (what Greek-Latin
    // gives, and Vietnamese), punctuation and currency.
    static constexpr Block kBlocks[] = {
        {0x0080, 0x036F}, {0x0400, 0x04FF}, {0x1E00, 0x1EFF}, {0x2000, 0x20CF}};
    static constexpr size_t kSize = [] {
        size_t size = 0;
        for (const Block& block : kBlocks)
            size += static_cast<size_t>(block.Last - block.First + 1);
        return size;
    }();

    static size_t Index(UChar32 c) {
        size_t base = 0;
        for (const Block& block : kBlocks) {
            if (c >= block.First && c <= block.Last) return base + static_cast<size_t>(c - block.First);
            base += static_cast<size_t>(block.Last - block.First + 1);
        }
        return kSize;
    }

    const Entry* Find(UChar32 c) {
        const size_t index = Index(c);
        if (index >= kSize) return nullptr;
        Entry& entry = m_entries[index];
        Sort sort = entry.State.load(std::memory_order_acquire);
        if (sort == Sort::NotYet) {
            std::lock_guard lock(m_mutex);
            sort = entry.State.load(std::memory_order_relaxed);
            if (sort == Sort::NotYet) {
                sort = Fill(c, entry);
                entry.State.store(sort, std::memory_order_release);
            }
        }
        return sort == Sort::Icu ? nullptr : &entry;
    }

    // Under the lock: the transliterators here serve every thread.
    Sort Fill(UChar32 c, Entry& entry) {
        const auto type = static_cast<UCharCategory>(u_charType(c));
        const bool cyrillic = c >= 0x400 && c <= 0x4FF;
        if (type == U_NON_SPACING_MARK && !cyrillic) return Sort::Mark;
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK)
            return Sort::Icu;
        icu::Transliterator* ascii = Made(m_latinAscii, "Latin-ASCII");
        icu::Transliterator* latin = cyrillic ? Made(m_cyrillicLatin, "Cyrillic-Latin") : nullptr;
        if (ascii == nullptr || (cyrillic && latin == nullptr)) return Sort::Icu;
        icu::UnicodeString one(c);
        if (latin != nullptr) latin->transliterate(one);
        ascii->transliterate(one);
        std::string text = Utf8Of(one);
        DropNonAscii(text);
        if (text.size() > sizeof entry.Text) return Sort::Icu;
        std::memcpy(entry.Text, text.data(), text.size());
        entry.Length = static_cast<uint8_t>(text.size());
        UErrorCode status = U_ZERO_ERROR;
        return uscript_getScript(c, &status) == USCRIPT_LATIN ? Sort::Latin : Sort::Other;
    }

    struct Lazy {
        std::unique_ptr<icu::Transliterator> Made;
        bool Tried = false;
    };
    static icu::Transliterator* Made(Lazy& lazy, const char* id) {
        if (!lazy.Tried) {
            lazy.Tried = true;
            UErrorCode status = U_ZERO_ERROR;
            lazy.Made.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
            if (U_FAILURE(status)) lazy.Made.reset();
        }
        return lazy.Made.get();
    }

    std::mutex m_mutex;
    Lazy m_latinAscii;
    Lazy m_cyrillicLatin;
    std::array<Entry, kSize> m_entries;
};

std::string ToLatin(const std::string& text, bool ascii, std::string (*pinyin)(const std::string& han)) {
    if (!ascii) return Utf8Of(InLatinLetters(text, pinyin));
    AsciiTable& table = AsciiTable::Get();
    if (std::optional<std::string> plain = table.Convert(text)) return std::move(*plain);
    icu::UnicodeString latin = InLatinLetters(text, pinyin);
    // Kana, Hangul, Greek... come out as Latin letters with accents, which the table knows.
    std::string out = Utf8Of(latin);
    if (std::optional<std::string> plain = table.Convert(out)) return std::move(*plain);
    if (icu::Transliterator* plain = ThreadTransliterator("Latin-ASCII")) plain->transliterate(latin);
    out = Utf8Of(latin);
    // What has no ASCII form is left out.
    DropNonAscii(out);
    return out;
}

// No exception leaves the module: norvanta-cli has a C++ run-time of its own, linked in. Only a
// failed allocation gets this far; the text is then given back as it was.
Result<MediaMetadata> ReadMediaCaught(const std::string& path) {
    try {
        return ReadMedia(path);
    } catch (const std::exception& error) {
        return Fail(0, error.what());
    }
}

bool ReadCharacterDictionaryCaught(const std::string& path,
                                   void (*entry)(void* context, std::string_view key, std::string_view value),
                                   void* context) {
    try {
        return ReadCharacterDictionary(path, entry, context);
    } catch (const std::exception&) {
        return false;
    }
}

std::string NormalizedCaught(const std::string& text, bool composed) {
    try {
        return Normalized(text, composed);
    } catch (const std::exception&) {
        return text;
    }
}

std::string ToLatinCaught(const std::string& text, bool ascii,
                          std::string (*pinyin)(const std::string& han)) {
    try {
        return ToLatin(text, ascii, pinyin);
    } catch (const std::exception&) {
        return text;
    }
}

constexpr LibraryReaders kReaders{kLibraryReadersVersion,         sizeof(LibraryReaders), &ReadMediaCaught,
                                  &ReadCharacterDictionaryCaught, &NormalizedCaught,      &ToLatinCaught};

} // namespace

} // namespace norvanta

extern "C" __attribute__((visibility("default"))) const void* norvanta_library_readers() {
    return &norvanta::kReaders;
}
