#include "core/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/text.h"

namespace vantrel {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;

const char* const kDamaged = "архив повреждён";

// Little-endian reads that never leave the range: callers check bounds first.
struct Cursor {
    std::span<const uint8_t> bytes;
    uint16_t u16(uint64_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
    uint32_t u32(uint64_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    uint64_t u64(uint64_t at) const { return uint64_t(u32(at)) | uint64_t(u32(at + 4)) << 32; }
    // Subtracts instead of adding at and len, which could overflow with 64-bit values taken from
    // the archive.
    bool fits(uint64_t at, uint64_t len) const { return at <= bytes.size() && len <= bytes.size() - at; }
};

// Code page 437, the high half.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x25A0, 0x00A0};

std::string decodeName(std::string_view raw, uint16_t flags) {
    // Bit 0x800 declares the name as UTF-8. Without it a name that is valid UTF-8 is still taken
    // as such, and the rest is read as code page 437, where byte 0x81 is "ü" (U+00FC).
    if ((flags & 0x800) || isValidUtf8(raw)) return std::string(raw);
    std::u16string wide;
    for (unsigned char c : raw) wide += c < 0x80 ? char16_t(c) : kCp437High[c - 0x80];
    return fromUtf16(wide);
}

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

uint64_t fileTimeOfUnixSeconds(int64_t seconds) {
    return uint64_t(seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
}

// The MS-DOS date and time fields, taken as UTC: the zone the archive was made
// in is not recorded, and any zone chosen here (the installing machine's)
// would move the value with the machine's zone and its daylight-saving state.
uint64_t dosTimeAsUtc(uint16_t time, uint16_t date) {
    const unsigned day = date & 31, month = (date >> 5) & 15, year = 1980 + (date >> 9);
    const unsigned second = (time & 31) * 2, minute = (time >> 5) & 63, hour = time >> 11;
    if (day == 0 || month == 0 || month > 12 || hour > 23 || minute > 59 || second > 59) return 0;
    return fileTimeOfUnixSeconds(daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
}

// The modification time of the extended-timestamp field (0x5455), UTC seconds;
// in the central directory it carries at most that one time.
std::optional<uint64_t> extendedTimestamp(const Cursor& c, uint64_t extra, uint16_t extraLen) {
    const uint64_t end = extra + extraLen;
    for (uint64_t at = extra; at + 4 <= end;) {
        const uint16_t id = c.u16(at), len = c.u16(at + 2);
        const uint64_t data = at + 4;
        if (data + len > end) return std::nullopt;
        if (id == 0x5455 && len >= 5 && (c.bytes[data] & 1)) return fileTimeOfUnixSeconds(c.u32(data + 1));
        at = data + len;
    }
    return std::nullopt;
}

// Fills the 0xFFFFFFFF fields from the ZIP64 extra field, in its fixed order.
bool applyZip64(const Cursor& c, uint64_t extra, uint16_t extraLen, ZipEntry& e, bool needDisk) {
    // Noted before any field is filled. The extra field holds just the values whose 32-bit field
    // is all ones: if that is the offset alone, its first eight bytes are the offset.
    bool needSize = e.size == 0xFFFFFFFF, needComp = e.compressedSize == 0xFFFFFFFF,
         needOffset = e.localHeaderOffset == 0xFFFFFFFF;
    if (!needSize && !needComp && !needOffset && !needDisk) return true;
    uint64_t end = extra + extraLen;
    for (uint64_t at = extra; at + 4 <= end;) {
        uint16_t id = c.u16(at), len = c.u16(at + 2);
        uint64_t data = at + 4;
        // A block that claims more than the extra field holds is damage. The caller has already
        // checked that the extra field lies inside the directory.
        if (data + len > end) return false;
        if (id == 0x0001) {
            uint64_t p = data, stop = data + len;
            auto take = [&](uint64_t& field) {
                if (p + 8 > stop) return false;
                field = c.u64(p);
                p += 8;
                return true;
            };
            if (needSize && !take(e.size)) return false;
            if (needComp && !take(e.compressedSize)) return false;
            if (needOffset && !take(e.localHeaderOffset)) return false;
            // needDisk makes the block required, but the disk number behind these values is not
            // read.
            return true;
        }
        at = data + len;
    }
    // A field asked for ZIP64 and no such block exists, so its real value is unknown and the entry
    // is refused.
    return false;
}

class StoredReader : public ZipEntryReader {
public:
    StoredReader(std::span<const uint8_t> data, uint32_t crc) : data_(data), expectedCrc_(crc) {}
    Result<size_t> read(uint8_t* buffer, size_t capacity) override {
        size_t n = std::min(capacity, data_.size() - pos_);
        // Zero bytes left means the end, and the checksum is compared here. A caller must read
        // until it gets 0 to have the data checked, with a capacity above 0, or the comparison
        // comes too early.
        if (n == 0) {
            if (crc_ != expectedCrc_) return fail("неверная контрольная сумма CRC-32");
            return 0;
        }
        std::memcpy(buffer, data_.data() + pos_, n);
        crc_ = updateCrc(crc_, buffer, n);
        pos_ += n;
        return n;
    }
    static uint32_t updateCrc(uint32_t crc, const uint8_t* p, size_t n) {
        while (n > 0) {
            // zlib takes the length as uInt, which is narrower than size_t on 64-bit systems, so
            // long ranges go in pieces of 1 GiB.
            uInt chunk = uInt(std::min<size_t>(n, 1u << 30));
            crc = uint32_t(::crc32(crc, p, chunk));
            p += chunk;
            n -= chunk;
        }
        return crc;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    uint32_t expectedCrc_;
    uint32_t crc_ = 0;
};

// Call init once before the first read. The size and checksum are compared in the call that
// reaches the end of the stream, so the last piece is handed out after the check, while earlier
// pieces have already gone to the caller.
class InflateReader : public ZipEntryReader {
public:
    InflateReader(std::span<const uint8_t> data, uint64_t size, uint32_t crc)
        : data_(data), size_(size), expectedCrc_(crc) {}
    ~InflateReader() override {
        // inflateEnd may run only on a stream that inflateInit2 has set up.
        if (ready_) inflateEnd(&z_);
    }
    Status init() {
        std::memset(&z_, 0, sizeof z_);
        // Negative window bits select raw deflate data, as ZIP stores it, without zlib's own
        // header and checksum.
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return makeError("не удалось начать распаковку");
        ready_ = true;
        return std::nullopt;
    }
    Result<size_t> read(uint8_t* buffer, size_t capacity) override {
        if (finished_) return 0;
        size_t produced = 0;
        // Keeps avail_out within uInt. The capacity must be above 0, or the result 0 would look
        // like the end.
        capacity = std::min<size_t>(capacity, 1u << 30);
        while (produced < capacity) {
            if (z_.avail_in == 0 && consumed_ < data_.size()) {
                size_t chunk = std::min<size_t>(data_.size() - consumed_, 1u << 30);
                z_.next_in = const_cast<Bytef*>(data_.data() + consumed_);
                z_.avail_in = uInt(chunk);
                // Counts the bytes handed to zlib, not those it has used; avail_in holds the
                // difference.
                consumed_ += chunk;
            }
            z_.next_out = buffer + produced;
            z_.avail_out = uInt(capacity - produced);
            int rc = inflate(&z_, Z_NO_FLUSH);
            size_t got = capacity - produced - z_.avail_out;
            produced += got;
            if (rc == Z_STREAM_END) {
                finished_ = true;
                break;
            }
            // Z_BUF_ERROR means that inflate could make no progress. With output space left, that
            // is a lack of input, so the data ends too early.
            if (rc != Z_OK && !(rc == Z_BUF_ERROR && got > 0)) {
                if (rc == Z_BUF_ERROR) return fail("данные элемента обрываются");
                return fail("данные элемента повреждены");
            }
            if (got == 0 && z_.avail_in == 0 && consumed_ >= data_.size())
                return fail("данные элемента обрываются");
        }
        total_ += produced;
        crc_ = StoredReader::updateCrc(crc_, buffer, produced);
        // Checked on each call, so a stream longer than its recorded size is stopped on the way
        // instead of being unpacked to its end.
        if (total_ > size_) return fail("размер элемента не совпадает с записанным");
        if (finished_) {
            if (total_ != size_) return fail("размер элемента не совпадает с записанным");
            if (crc_ != expectedCrc_) return fail("неверная контрольная сумма CRC-32");
        }
        if (produced == 0 && finished_) return 0;
        return produced;
    }

private:
    std::span<const uint8_t> data_;
    uint64_t size_;
    uint32_t expectedCrc_;
    z_stream z_{};
    bool ready_ = false;
    bool finished_ = false;
    size_t consumed_ = 0;
    uint64_t total_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace

bool ZipEntry::isFolder() const {
    // A name ending in a separator names a folder, whichever separator the tool wrote.
    if (!storedName.empty() && (storedName.back() == '/' || storedName.back() == '\\')) return true;
    // The high byte of madeBy names the system that wrote the attributes and so decides how to
    // read them.
    uint8_t host = madeBy >> 8;
    if (host == 0 || host == 11 || host == 14) return (externalAttributes & 0x10) != 0;
    // The upper half holds a Unix mode: 0x41ED0000 gives 040755, whose type bits 040000 mean a
    // directory.
    if (host == 3 || host == 19) return ((externalAttributes >> 16) & 0170000) == 0040000;
    return false;
}

namespace {

// Where the central directory lies and how many entries it holds.
struct CentralDirectory {
    uint64_t count = 0, size = 0, offset = 0;
};

// Finds the end record (within the last 64 KiB + 22 bytes) and, where its
// values call for it, the ZIP64 record.
Result<CentralDirectory> findCentralDirectory(const Cursor& c, std::span<const uint8_t> bytes) {
    if (bytes.size() < kEndSize) return fail("архив пуст или обрезан");
    uint64_t lowest = bytes.size() > 0xFFFF + kEndSize ? bytes.size() - 0xFFFF - kEndSize : 0;
    uint64_t end = UINT64_MAX;
    for (uint64_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
        if (c.u32(at) == kEndSignature && at + kEndSize + c.u16(at + 20) <= bytes.size()) {
            end = at;
            break;
        }
    }
    if (end == UINT64_MAX) return fail("не найден конец архива: файл обрезан или это не ZIP");
    if (c.u16(end + 4) != 0 || c.u16(end + 6) != 0) return fail("многотомные архивы не поддерживаются");
    CentralDirectory dir{c.u16(end + 10), c.u32(end + 12), c.u32(end + 16)};
    // The all-ones values send the reader to the ZIP64 record, when there is
    // one: an archive of exactly 65,535 entries has none and means the count.
    bool hasZip64 = end >= 20 && c.u32(end - 20) == kZip64LocatorSignature;
    bool sizesNeedZip64 = dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
    if (sizesNeedZip64 || (dir.count == 0xFFFF && hasZip64)) {
        if (!hasZip64) return fail(kDamaged);
        uint64_t rec = c.u64(end - 20 + 8);
        if (!c.fits(rec, 56) || c.u32(rec) != kZip64EndSignature) return fail(kDamaged);
        dir = {c.u64(rec + 32), c.u64(rec + 40), c.u64(rec + 48)};
    }
    if (!c.fits(dir.offset, dir.size)) return fail("оглавление архива выходит за его пределы");
    if (dir.count > dir.size / kCentralSize) return fail("оглавление архива повреждено");
    return dir;
}

// The central directory's record at at (ending by dirEnd); next is set to the record after it.
Result<ZipEntry> readCentralEntry(const Cursor& c, std::span<const uint8_t> bytes, uint64_t at, uint64_t dirEnd,
                                  uint64_t& next) {
    if (at + kCentralSize > dirEnd || c.u32(at) != kCentralSignature) return fail("оглавление архива повреждено");
    ZipEntry e;
    e.madeBy = c.u16(at + 4);
    e.flags = c.u16(at + 8);
    e.method = c.u16(at + 10);
    e.crc32 = c.u32(at + 16);
    e.compressedSize = c.u32(at + 20);
    e.size = c.u32(at + 24);
    uint16_t nameLen = c.u16(at + 28), extraLen = c.u16(at + 30), commentLen = c.u16(at + 32);
    bool needDisk = c.u16(at + 34) == 0xFFFF;
    e.externalAttributes = c.u32(at + 38);
    e.localHeaderOffset = c.u32(at + 42);
    next = at + kCentralSize + nameLen + extraLen + commentLen;
    if (next > dirEnd) return fail("оглавление архива повреждено");
    std::string_view raw(reinterpret_cast<const char*>(bytes.data() + at + kCentralSize), nameLen);
    e.storedName = decodeName(raw, e.flags);
    if (!applyZip64(c, at + kCentralSize + nameLen, extraLen, e, needDisk)) return fail("поля ZIP64 повреждены");
    e.lastWriteTime = extendedTimestamp(c, at + kCentralSize + nameLen, extraLen)
                          .value_or(dosTimeAsUtc(c.u16(at + 12), c.u16(at + 14)));
    return e;
}

}  // namespace

Result<ZipArchive> ZipArchive::open(std::span<const uint8_t> bytes) {
    Cursor c{bytes};
    auto dir = findCentralDirectory(c, bytes);
    if (!dir) return failure(dir.error());
    ZipArchive archive;
    archive.bytes_ = bytes;
    archive.entries_.reserve(dir->count);
    uint64_t at = dir->offset, dirEnd = dir->offset + dir->size;
    for (uint64_t i = 0; i < dir->count; ++i) {
        auto entry = readCentralEntry(c, bytes, at, dirEnd, at);
        if (!entry) return failure(entry.error());
        archive.entries_.push_back(std::move(*entry));
    }
    return archive;
}

Result<std::unique_ptr<ZipEntryReader>> ZipArchive::openEntry(const ZipEntry& e) const {
    Cursor c{bytes_};
    if (e.flags & 0x1) return fail("зашифрованные элементы не поддерживаются");
    if (e.method != 0 && e.method != 8) return fail("неизвестный метод сжатия " + std::to_string(e.method));
    if (!c.fits(e.localHeaderOffset, kLocalSize) || c.u32(e.localHeaderOffset) != kLocalSignature)
        return fail("локальный заголовок элемента повреждён");
    // The name and extra lengths come from the local header, because its extra field may differ
    // from the directory's. A header at 0 with a 5-byte name and no extra puts the data at 35.
    uint64_t data = e.localHeaderOffset + kLocalSize + c.u16(e.localHeaderOffset + 26) +
                    c.u16(e.localHeaderOffset + 28);
    if (!c.fits(data, e.compressedSize)) return fail("данные элемента выходят за пределы архива");
    auto span = bytes_.subspan(data, e.compressedSize);
    if (e.method == 0) {
        // Stored data is not compressed, so both recorded sizes must agree; StoredReader itself
        // does not compare them.
        if (e.compressedSize != e.size) return fail("размер элемента не совпадает с записанным");
        return std::make_unique<StoredReader>(span, e.crc32);
    }
    auto reader = std::make_unique<InflateReader>(span, e.size, e.crc32);
    // Setting up zlib can fail and a constructor could not return that as a Result, hence the
    // separate step.
    if (auto err = reader->init()) return failure(*err);
    return reader;
}

}  // namespace vantrel
