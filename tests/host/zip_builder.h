/*
 * Tests fill a list of entries through chained add calls, and build turns that list into the bytes
 * of one archive. It makes a single pass over the entries, growing two strings side by side: local
 * headers with their payloads, and the central directory that is put after them. Checksums and
 * sizes are worked out from each entry's data unless the entry overrides them, so one field can be
 * made to lie while the rest stays consistent. Nothing is checked: names, flags and method numbers
 * go out as given.
 */
#pragma once
// Builds ZIP archives in memory for tests, including ones no tool would write:
// wrong checksums, ZIP64 fields, raw code-page names, data descriptors.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

struct TestEntry {
    std::string name;
    std::string data;
    uint16_t method = 8;
    // Written as given but for bit 3, which dataDescriptor adds. A name meant to be read as UTF-8
    // needs 0x800 set here, since the name's bytes go out unconverted.
    uint16_t flags = 0;
    uint16_t madeBy = 0x0014;  // MS-DOS
    uint32_t externalAttributes = 0x20;
    std::optional<uint32_t> crcOverride;
    // Replaces only the uncompressed size; the compressed size is still the payload's real length,
    // so a reader can still step over the data.
    std::optional<uint64_t> sizeOverride;
    bool zip64 = false;           // sizes and offset in the ZIP64 extra field
    bool dataDescriptor = false;  // flag bit 3, zeros in the local header
    uint16_t dosTime = 0, dosDate = 0;   // MS-DOS last-modified fields (0, 0: no valid date)
    std::optional<uint32_t> utcSeconds;  // an extended-timestamp field (0x5455) with this modification time
};

inline std::string deflateRaw(const std::string& in) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, which is
    // what a ZIP entry holds.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, the single deflate call with Z_FINISH can end the stream; the
    // string is then cut to what was produced. Empty input still gives a short, non-empty stream.
    std::string out(deflateBound(&z, in.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class ZipBuilder {
public:
    std::vector<TestEntry> entries;
    bool zip64End = false;  // ZIP64 end record and locator

    ZipBuilder& add(TestEntry e) {
        entries.push_back(std::move(e));
        return *this;
    }
    ZipBuilder& add(const std::string& name, const std::string& data, uint16_t method = 8) {
        TestEntry e;
        e.name = name;
        e.data = data;
        e.method = method;
        return add(e);
    }

    std::vector<uint8_t> build() const {
        std::string out, central;
        for (const auto& e : entries) {
            // Any method but 8 stores the data unchanged under that method number, so an entry can
            // claim a method it does not use.
            std::string payload = e.method == 8 ? deflateRaw(e.data) : e.data;
            uint32_t crc = e.crcOverride.value_or(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                                  uInt(e.data.size()))));
            uint64_t size = e.sizeOverride.value_or(e.data.size());
            // Taken before the local header is appended, because the central record must point at
            // the header's first byte.
            uint64_t offset = out.size();
            uint16_t flags = e.flags | (e.dataDescriptor ? 0x8 : 0);
            // local header
            u32(out, 0x04034b50);
            u16(out, 20);
            u16(out, flags);
            u16(out, e.method);
            u16(out, e.dosTime);
            u16(out, e.dosDate);
            u32(out, e.dataDescriptor ? 0 : crc);
            u32(out, e.dataDescriptor ? 0 : (e.zip64 ? 0xFFFFFFFF : uint32_t(payload.size())));
            u32(out, e.dataDescriptor ? 0 : (e.zip64 ? 0xFFFFFFFF : uint32_t(size)));
            u16(out, uint16_t(e.name.size()));
            u16(out, 0);
            out += e.name;
            out += payload;
            if (e.dataDescriptor) {
                u32(out, 0x08074b50);
                u32(out, crc);
                u32(out, uint32_t(payload.size()));
                u32(out, uint32_t(size));
            }
            // central record
            std::string extra;
            if (e.zip64) {
                u16(extra, 1);
                // 24 bytes are three 8-byte values, in the order the format fixes: uncompressed
                // size, compressed size, header offset. They stand in for the 32-bit fields set to
                // 0xFFFFFFFF below.
                u16(extra, 24);
                u64(extra, size);
                u64(extra, payload.size());
                u64(extra, offset);
            }
            if (e.utcSeconds) {
                u16(extra, 0x5455);
                // Five bytes: one of flags and four of seconds.
                u16(extra, 5);
                extra += char(1);  // the modification time only
                u32(extra, *e.utcSeconds);
            }
            u32(central, 0x02014b50);
            u16(central, e.madeBy);
            u16(central, 20);
            u16(central, flags);
            u16(central, e.method);
            u16(central, e.dosTime);
            u16(central, e.dosDate);
            u32(central, crc);
            u32(central, e.zip64 ? 0xFFFFFFFF : uint32_t(payload.size()));
            u32(central, e.zip64 ? 0xFFFFFFFF : uint32_t(size));
            u16(central, uint16_t(e.name.size()));
            u16(central, uint16_t(extra.size()));
            u16(central, 0);
            u16(central, 0);
            u16(central, 0);
            u32(central, e.externalAttributes);
            u32(central, e.zip64 ? 0xFFFFFFFF : uint32_t(offset));
            central += e.name;
            central += extra;
        }
        uint64_t dirOffset = out.size();
        out += central;
        if (zip64End) {
            uint64_t recordOffset = out.size();
            u32(out, 0x06064b50);
            // The record's length without its signature and this field: 2+2+4+4 and four 8-byte
            // values make 44.
            u64(out, 44);
            u16(out, 45);
            u16(out, 45);
            u32(out, 0);
            u32(out, 0);
            u64(out, entries.size());
            u64(out, entries.size());
            u64(out, central.size());
            u64(out, dirOffset);
            u32(out, 0x07064b50);
            u32(out, 0);
            u64(out, recordOffset);
            u32(out, 1);
        }
        u32(out, 0x06054b50);
        u16(out, 0);
        u16(out, 0);
        // The all-ones values send a reader to the ZIP64 record, found through the locator just
        // before this one.
        u16(out, zip64End ? 0xFFFF : uint16_t(entries.size()));
        u16(out, zip64End ? 0xFFFF : uint16_t(entries.size()));
        u32(out, zip64End ? 0xFFFFFFFF : uint32_t(central.size()));
        u32(out, zip64End ? 0xFFFFFFFF : uint32_t(dirOffset));
        u16(out, 0);
        return std::vector<uint8_t>(out.begin(), out.end());
    }

private:
    static void u16(std::string& s, uint16_t v) {
        // Low byte first, as ZIP requires: u32 of 0x04034b50 writes 50 4B, then 03 04, the
        // familiar "PK" start.
        s += char(v & 0xFF);
        s += char(v >> 8);
    }
    static void u32(std::string& s, uint32_t v) {
        u16(s, uint16_t(v));
        u16(s, uint16_t(v >> 16));
    }
    static void u64(std::string& s, uint64_t v) {
        u32(s, uint32_t(v));
        u32(s, uint32_t(v >> 32));
    }
};

}  // namespace vantrel::testing
