/*
 * Checks the ZIP reader in its two stages: opening an archive, which yields the list of entries,
 * and reading an entry's data. Archives come from fixture files made by other tools or from
 * ZipBuilder where a test needs particular fields or damage. Whole-archive tests go through
 * readEverything, which calls readAll for each entry that is no folder and returns a map from
 * stored name to content. Tests of damage look at the failing stage itself, some of them after
 * altering a copy of an entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/zip_reader.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::TestEntry;
using testing::ZipBuilder;

// A fixture that cannot be opened gives an empty vector, not an error here; the test notices when
// it opens the archive. Binary mode keeps the bytes from being translated on Windows.
std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(VANTREL_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads a whole entry through a small buffer; the error text on failure.
Result<std::string> readAll(const ZipArchive& zip, const ZipEntry& e) {
    auto reader = zip.openEntry(e);
    if (!reader) return failure(reader.error());
    std::string out;
    // Smaller than the larger test entries, so they arrive in pieces: 200000 bytes take at least
    // 200 reads, and one more that returns 0 for the end. A failure at any read drops what was
    // gathered so far.
    uint8_t buffer[1000];
    while (true) {
        auto n = (*reader)->read(buffer, sizeof buffer);
        if (!n) return failure(n.error());
        if (*n == 0) return out;
        out.append(reinterpret_cast<char*>(buffer), *n);
    }
}

std::map<std::string, std::string> readEverything(const std::vector<uint8_t>& bytes) {
    auto zip = ZipArchive::open(bytes);
    EXPECT_TRUE(zip.has_value()) << (zip ? "" : zip.error().text);
    std::map<std::string, std::string> files;
    // The failure is already recorded, so the caller goes on with an empty map; looking up a name
    // there gives an empty string.
    if (!zip) return files;
    for (auto& e : zip->entries()) {
        if (e.isFolder()) {
            files[e.storedName] = "<folder>";
            continue;
        }
        auto data = readAll(*zip, e);
        EXPECT_TRUE(data.has_value()) << e.storedName << ": " << (data ? "" : data.error().text);
        files[e.storedName] = data.value_or("<error>");
    }
    return files;
}

TEST(ZipReader, ReadsArchivesMadeByRealTools) {
    // Must equal config/big.txt in the fixtures, which hold the same files packed in different
    // ways.
    const std::string big(200000, 'a');
    for (const char* fixture : {"infozip_deflate.zip", "infozip_stored.zip", "infozip_stream.zip",
                                "infozip_zip64.zip", "sevenzip.zip"}) {
        SCOPED_TRACE(fixture);
        auto files = readEverything(readFixture(fixture));
        EXPECT_EQ(files["Vantrel.exe"], "hello from Vantrel\n");
        EXPECT_EQ(files["config/big.txt"], big);
        EXPECT_EQ(files["config/deep/x.json"], "{\"a\":1}\n");
        EXPECT_EQ(files["empty.txt"], "");
        EXPECT_EQ(files["config/"], "<folder>") << "Info-ZIP and 7-Zip store folder entries";
    }
}

TEST(ZipReader, KeepsBackslashNamesAndDecodesUtf8) {
    auto files = readEverything(readFixture("python_backslash.zip"));
    EXPECT_EQ(files["config\\deep\\x.json"], "{\"a\":1}\n");
    EXPECT_EQ(files["Модели\\описание.txt"], "кириллица\n");
}

TEST(ZipReader, KeepsCentralDirectoryOrder) {
    // Neither in byte order nor in alphabetical order: sorting would put "Vantrel.exe" or "a"
    // first, and the check of entry 0 would fail.
    auto bytes = ZipBuilder().add("b", "1").add("a", "2").add("Vantrel.exe", "3").build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->entries().size(), 3u);
    EXPECT_EQ(zip->entries()[0].storedName, "b");
    EXPECT_EQ(zip->entries()[2].storedName, "Vantrel.exe");
}

TEST(ZipReader, NamesWithoutUtf8FlagAreCodePage437) {
    TestEntry e;
    // The hex escape ends at the dot; a letter from a to f or a digit right after it would be read
    // as part of the number.
    e.name = "caf\x82.txt";  // é in code page 437, invalid as UTF-8
    e.data = "x";
    auto zip = ZipArchive::open(ZipBuilder().add(e).build());
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->entries()[0].storedName, "café.txt");
}

TEST(ZipReader, Zip64FieldsAndDataDescriptors) {
    TestEntry big;
    big.name = "model.bin";
    big.data = std::string(70000, 'z');
    // The central record's 32-bit sizes and offset then hold 0xFFFFFFFF, so the true ones must
    // come from the extra field.
    big.zip64 = true;
    TestEntry streamed;
    streamed.name = "streamed.txt";
    streamed.data = "written without knowing its size";
    // The local header says 0 for CRC and sizes; a reader that believed it would find an empty
    // file.
    streamed.dataDescriptor = true;
    ZipBuilder b;
    b.zip64End = true;
    b.add(big).add(streamed);
    auto files = readEverything(b.build());
    EXPECT_EQ(files["model.bin"], big.data);
    EXPECT_EQ(files["streamed.txt"], streamed.data);
}

TEST(ZipReader, FolderEntriesByNameOrAttributes) {
    // The high byte of madeBy names the system whose attributes these are: 0 for MS-DOS, 3 for
    // Unix, 0x0B for NTFS. Unix keeps its file mode in the upper 16 bits, hence the shifts below.
    auto entry = [](std::string name, uint16_t madeBy, uint32_t attrs) {
        ZipEntry e;
        e.storedName = std::move(name);
        e.madeBy = madeBy;
        e.externalAttributes = attrs;
        return e;
    };
    EXPECT_TRUE(entry("tools/", 0x0014, 0).isFolder());
    EXPECT_TRUE(entry("tools", 0x0014, 0x10).isFolder()) << "MS-DOS directory bit";
    EXPECT_TRUE(entry("tools", 0x0B14, 0x10).isFolder()) << "NTFS";
    EXPECT_TRUE(entry("tools", 0x0314, 040755u << 16).isFolder()) << "Unix directory type";
    // Both kinds of attribute are set and disagree: the Unix file type must win over the MS-DOS
    // directory bit.
    EXPECT_FALSE(entry("tools", 0x0314, 0100644u << 16 | 0x10).isFolder()) << "Unix regular file";
    EXPECT_TRUE(entry("tools\\", 0x0014, 0x20).isFolder()) << "a trailing backslash is a separator too";
}

// Every damaged archive gives a clear error and never reads outside the range.
TEST(ZipReader, DamagedArchivesAreErrors) {
    auto good = ZipBuilder().add("Vantrel.exe", std::string(5000, 'v')).add("README.md", "read me").build();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Long enough for the 22-byte end record, so it is the missing signature that counts.
    cases.push_back({"not a zip", std::vector<uint8_t>(100, 'x')});
    // Leaves 17 of the end record's 22 bytes: the comment length and three bytes of the directory
    // offset are gone.
    cases.push_back({"truncated end", std::vector<uint8_t>(good.begin(), good.end() - 5)});
    cases.push_back({"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    auto badDirOffset = good;
    // Byte 16 of the end record, the lowest of the directory offset.
    badDirOffset[badDirOffset.size() - 6] = 0xFF;  // central directory offset points past the end
    cases.push_back({"directory offset out of range", badDirOffset});
    auto badCount = good;
    badCount[badCount.size() - 12] = 200;  // more entries than the directory can hold
    badCount[badCount.size() - 10] = 200;
    cases.push_back({"entry count too large", badCount});
    for (auto& c : cases) {
        auto zip = ZipArchive::open(c.bytes);
        EXPECT_FALSE(zip.has_value()) << c.what;
        if (!zip) EXPECT_FALSE(zip.error().text.empty());
    }
}

TEST(ZipReader, DamagedEntriesFailWhenRead) {
    // An archive that does not open gets the prefix "open: ", so it cannot match an expected text:
    // the damage must be found in the entry, on opening or on reading it. No error gives an empty
    // string, which matches none either.
    auto readError = [](TestEntry e) -> std::string {
        auto bytes = ZipBuilder().add(e).build();
        auto zip = ZipArchive::open(bytes);
        if (!zip) return "open: " + zip.error().text;
        auto data = readAll(*zip, zip->entries()[0]);
        return data ? "" : data.error().text;
    };
    TestEntry base;
    base.name = "Vantrel.exe";
    // 300004 bytes, far more than readAll's buffer. The size of 1000 used below is exactly one
    // buffer, so the recorded size can be reached while data is still to come.
    base.data = std::string(300000, 'q') + "tail";
    struct Case {
        const char* what;
        std::function<void(TestEntry&)> damage;
        const char* text;
    } cases[] = {
        {"wrong CRC-32", [](TestEntry& e) { e.crcOverride = 0x12345678; }, "неверная контрольная сумма CRC-32"},
        {"stored, wrong CRC-32",
         [](TestEntry& e) {
             e.crcOverride = 0x12345678;
             e.method = 0;
         },
         "неверная контрольная сумма CRC-32"},
        {"size too small", [](TestEntry& e) { e.sizeOverride = 1000; }, "размер элемента не совпадает с записанным"},
        {"size too large", [](TestEntry& e) { e.sizeOverride = 400000; }, "размер элемента не совпадает с записанным"},
        {"encrypted", [](TestEntry& e) { e.flags = 1; }, "зашифрованные элементы не поддерживаются"},
        {"bzip2", [](TestEntry& e) { e.method = 12; }, "неизвестный метод сжатия 12"},
    };
    // Each case damages a fresh copy of base. The texts are compared whole, so a new wording in
    // the reader needs the same change here.
    for (auto& c : cases) {
        TestEntry damaged = base;
        c.damage(damaged);
        EXPECT_EQ(readError(damaged), c.text) << c.what;
    }

    // Stored bytes that are no deflate stream, read as if deflated.
    TestEntry garbage = base;
    // Given method 8, the builder would compress these bytes into a valid stream. They are stored
    // instead, and the copied entry is changed to 8 after opening. The first byte, 0xFF, already
    // asks for block type 3, which deflate reserves.
    garbage.method = 0;
    garbage.data = "\xff\xff\xff not deflate";
    auto bytes = ZipBuilder().add(garbage).build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    ZipEntry lying = zip->entries()[0];
    lying.method = 8;
    EXPECT_FALSE(readAll(*zip, lying).has_value());
}

TEST(ZipReader, EntryDataOutsideTheArchiveIsAnError) {
    auto bytes = ZipBuilder().add("a.txt", "abc").build();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    ZipEntry e = zip->entries()[0];
    // 1 GiB, far beyond the end of this tiny archive. Opening the entry must fail, before any
    // read.
    e.compressedSize = 1u << 30;
    EXPECT_FALSE(zip->openEntry(e).has_value());
    // A fresh copy, so that the offset is now the one wrong field. Three bytes from the end there
    // is no room even for a header's signature.
    e = zip->entries()[0];
    e.localHeaderOffset = bytes.size() - 3;
    EXPECT_FALSE(zip->openEntry(e).has_value());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// 65535 is 0xFFFF, the same value that marks a count kept in a ZIP64 record. Here it is the real
// count and must be taken as such.
TEST(ZipReader, ExactlyFullCountWithoutZip64IsRead) {
    auto bytes = readFixture("infozip_65535.zip");
    // An archive without entries is 22 bytes, the bare end record; a missing fixture stops here
    // too.
    ASSERT_GT(bytes.size(), 22u);
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip.has_value()) << zip.error().text;
    ASSERT_EQ(zip->entries().size(), 65535u);
    EXPECT_EQ(zip->entries().front().storedName, "Vantrel.exe");
    EXPECT_TRUE(zip->entries().back().storedName.starts_with("d131/")) << zip->entries().back().storedName;
    // The last entry is empty, so the fallback text is what tells a failed read from a good one.
    EXPECT_EQ(readAll(*zip, zip->entries().back()).value_or("<error>"), "");
}

}  // namespace
}  // namespace vantrel
