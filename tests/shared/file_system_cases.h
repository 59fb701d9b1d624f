#pragma once
// One table of file-system cases, run against the in-memory file system of
// the host tests and against the real Win32 layer, so that the fake cannot
// believe something Windows does not do. Each case states what Windows does;
// where Wine (where the Win32 layer is tested) does otherwise, the side says
// so by name and the case asserts Wine's known behaviour instead, printing it.
//
// A side is a class with
//   FileSystem& fs();
//   std::string root();  // an empty folder of the case's own, removed after it
//   std::unique_ptr<HeldFile> hold(const std::string& file);  // open without sharing until destroyed
//   std::optional<std::string> shortAlias(const std::string& path, std::string& whyNot);
//   bool link(const std::string& path, const std::string& targetFolder, std::string& whyNot);
//   bool fileLink(const std::string& path, const std::string& targetFile, std::string& whyNot);  // target may be missing
//   bool hardLink(const std::string& path, const std::string& existingFile, std::string& whyNot);
//   bool differs(WineDifference) const;
// and an instantiation inside vantrel::cases:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, FileSystemCases, Side).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/file_system.h"

namespace vantrel::cases {

// What Wine 8 does otherwise than NTFS.
enum class WineDifference {
    RenameOverReadOnlyFile,  // NTFS refuses to replace a read-only file by a rename; Wine replaces it
    ReadOnlyFolder,          // NTFS keeps the read-only attribute of a folder; Wine drops it
    // NTFS refuses to open a read-only file for writing; Wine leaves that to
    // the Unix permission bits, which do not bind a Wine run as root.
    CreateOverReadOnlyFileAsRoot,
    // Windows removes a junction or a symbolic link to a folder with
    // RemoveDirectoryW; Wine refuses it on a host link, the only kind it has.
    LinkStays,
    // Windows deletes a symbolic link to a file as itself; Wine deletes (and
    // renames) the file it points to, and the link stays: the install never
    // removes a link for that reason.
    CallsOnAFileLinkReachItsTarget,
    // A link whose target is away: Windows lists it, refuses a move onto it
    // that may not replace, and removes it; Wine leaves it out of listings,
    // moves over it, and cannot remove it. Only an exclusive create meets it
    // on both.
    DanglingLinkUnseen,
};

inline const char* describe(WineDifference d) {
    switch (d) {
        case WineDifference::RenameOverReadOnlyFile: return "a rename over a read-only file succeeds (NTFS refuses it)";
        case WineDifference::ReadOnlyFolder: return "a folder keeps no read-only attribute (NTFS keeps it)";
        case WineDifference::CreateOverReadOnlyFileAsRoot:
            return "run as root, creating over a read-only file truncates it (NTFS refuses it)";
        case WineDifference::LinkStays:
            return "RemoveDirectoryW leaves a host link to a folder (Windows removes a link that way)";
        case WineDifference::CallsOnAFileLinkReachItsTarget:
            return "deleting a link to a file deletes its target and leaves the link (Windows deletes the link)";
        case WineDifference::DanglingLinkUnseen:
            return "a link whose target is away is not listed, is moved over and stays (Windows sees it)";
    }
    return "?";
}

class HeldFile {
public:
    virtual ~HeldFile() = default;
};

template <class Side>
class FileSystemCases : public ::testing::Test {
protected:
    Side side;
    FileSystem& fs = side.fs();
    const std::string root = side.root();

    std::string at(const std::string& name) { return root + "\\" + name; }
    // Windows' answer unless the side names the difference: then Wine's, printed.
    bool wine(WineDifference d) {
        if (!side.differs(d)) return false;
        std::printf("known Wine difference: %s\n", describe(d));
        return true;
    }
    void write(const std::string& path, const std::string& data) {
        auto out = fs.create(path);
        ASSERT_TRUE(out) << path << ": " << out.error().text;
        ASSERT_FALSE((*out)->write(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        ASSERT_FALSE((*out)->close());
    }
    // A finished NAME.new, still open, as the extraction leaves it before its move.
    std::unique_ptr<OutputFile> written(const std::string& path, const std::string& data) {
        auto out = fs.create(path);
        if (!out) return nullptr;
        (*out)->write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        return std::move(*out);
    }
    std::string read(const std::string& path) {
        auto in = fs.openRead(path);
        if (!in) return "<missing>";
        std::string data;
        uint8_t buffer[4096];
        for (auto n = (*in)->read(buffer, sizeof buffer); n && *n > 0; n = (*in)->read(buffer, sizeof buffer))
            data.append(reinterpret_cast<char*>(buffer), *n);
        return data;
    }
    bool exists(const std::string& path) { return fs.stat(path).has_value(); }
    bool readOnly(const std::string& path) { return fs.stat(path) && fs.stat(path)->readOnly; }
};

TYPED_TEST_SUITE_P(FileSystemCases);

TYPED_TEST_P(FileSystemCases, CreateMakesANewFileAndTruncatesAnExistingOne) {
    const std::string file = this->at("new.txt");
    this->write(file, "first content, long");
    EXPECT_EQ(this->read(file), "first content, long");
    auto info = this->fs.stat(file);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isFolder);
    EXPECT_FALSE(info->isLink);
    EXPECT_EQ(info->size, 19u);
    this->write(file, "short");
    EXPECT_EQ(this->read(file), "short") << "truncated, not overwritten in place";
    EXPECT_EQ(this->fs.stat(file)->size, 5u);
}

TYPED_TEST_P(FileSystemCases, CreateRefusesAMissingFolderAFolderAndAReadOnlyFile) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("folder")));
    for (const char* name : {"missing\\file.txt", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(this->fs.create(this->at(name)));
    }
    EXPECT_FALSE(this->exists(this->at("missing"))) << "no folder is made on the way";
    EXPECT_TRUE(this->fs.stat(this->at("folder"))->isFolder);

    const std::string readOnly = this->at("ro.txt");
    this->write(readOnly, "kept");
    ASSERT_FALSE(this->fs.setReadOnly(readOnly, true));
    auto over = this->fs.create(readOnly);
    if (this->wine(WineDifference::CreateOverReadOnlyFileAsRoot)) {
        ASSERT_TRUE(over);
        (*over)->close();
        EXPECT_EQ(this->read(readOnly), "");
    } else {
        EXPECT_FALSE(over);
        EXPECT_EQ(this->read(readOnly), "kept");
    }
}

TYPED_TEST_P(FileSystemCases, MoveOntoReplacesAnExistingFileWhole) {
    const std::string target = this->at("Vantrel.exe");
    this->write(target, "old");
    auto out = this->written(target + ".new", "new content");
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->moveOnto(target));
    EXPECT_FALSE(out->close());
    EXPECT_EQ(this->read(target), "new content");
    EXPECT_FALSE(this->exists(target + ".new"));

    auto fresh = this->written(this->at("first.txt.new"), "first");
    ASSERT_TRUE(fresh);
    ASSERT_FALSE(fresh->moveOnto(this->at("first.txt"))) << "no file to replace";
    fresh.reset();  // closed by its end
    EXPECT_EQ(this->read(this->at("first.txt")), "first");
}

// A file written once under its own name, and a default put where the user
// has nothing: neither may ever truncate or replace what stands there.
TYPED_TEST_P(FileSystemCases, CreateNewAndMoveOntoFreeNeverTouchWhatIsThere) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("folder")));
    this->write(this->at("mine.txt"), "mine");
    for (const char* name : {"mine.txt", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(this->fs.createNew(this->at(name)));
    }
    EXPECT_EQ(this->read(this->at("mine.txt")), "mine");
    EXPECT_TRUE(this->fs.stat(this->at("folder"))->isFolder);
    EXPECT_FALSE(this->fs.createNew(this->at("missing\\file.txt"))) << "no folder is made on the way";

    auto fresh = this->fs.createNew(this->at("fresh.txt"));
    ASSERT_TRUE(fresh);
    ASSERT_FALSE((*fresh)->write(reinterpret_cast<const uint8_t*>("abc"), 3));
    ASSERT_FALSE((*fresh)->close());
    EXPECT_EQ(this->read(this->at("fresh.txt")), "abc");

    auto out = this->written(this->at("default.new"), "default");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->moveOntoFree(this->at("mine.txt"))) << "the user's file is there";
    out.reset();
    EXPECT_EQ(this->read(this->at("mine.txt")), "mine");
    EXPECT_EQ(this->read(this->at("default.new")), "default") << "stays under its own name";
    auto again = this->written(this->at("default.new"), "default");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->moveOntoFree(this->at("settings.env"))) << "nothing there yet";
    again.reset();
    EXPECT_EQ(this->read(this->at("settings.env")), "default");
    EXPECT_FALSE(this->exists(this->at("default.new")));
}

// The update clears the attribute of a shipped read-only file before it
// replaces it, since Windows refuses the rename over it.
TYPED_TEST_P(FileSystemCases, MoveOntoAReadOnlyFileNeedsItsAttributeCleared) {
    for (const char* name : {"refused.txt", "cleared.txt"}) {
        this->write(this->at(name), "old");
        ASSERT_FALSE(this->fs.setReadOnly(this->at(name), true));
        EXPECT_TRUE(this->readOnly(this->at(name)));
    }
    const std::string refused = this->at("refused.txt");
    auto out = this->written(refused + ".new", "new");
    ASSERT_TRUE(out);
    auto err = out->moveOnto(refused);
    out.reset();
    if (this->wine(WineDifference::RenameOverReadOnlyFile)) {
        EXPECT_FALSE(err);
        EXPECT_EQ(this->read(refused), "new");
    } else {
        EXPECT_TRUE(err);
        EXPECT_EQ(this->read(refused), "old");
        EXPECT_EQ(this->read(refused + ".new"), "new") << "the file stays under its own name";
    }

    const std::string cleared = this->at("cleared.txt");  // as the update does it
    ASSERT_FALSE(this->fs.setReadOnly(cleared, false));
    EXPECT_FALSE(this->readOnly(cleared));
    auto again = this->written(cleared + ".new", "new");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->moveOnto(cleared));
    again.reset();
    EXPECT_EQ(this->read(cleared), "new");
    EXPECT_FALSE(this->exists(cleared + ".new"));
}

// A move that fails leaves the finished file closed under its own name, so
// that the next attempt can truncate or remove it.
TYPED_TEST_P(FileSystemCases, RenameOverAFolderOrIntoAMissingFolderLeavesTheFile) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("data")));
    for (const char* target : {"data", "missing\\file.txt"}) {
        SCOPED_TRACE(target);
        const std::string source = this->at("file.new");
        auto out = this->written(source, "content");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->moveOnto(this->at(target)));
        EXPECT_EQ(this->read(source), "content");
        EXPECT_FALSE(this->fs.removeOne(source)) << "closed: nothing holds it";
    }
    EXPECT_TRUE(this->fs.stat(this->at("data"))->isFolder);
    EXPECT_FALSE(this->exists(this->at("missing")));
}

TYPED_TEST_P(FileSystemCases, RemoveOneTakesAFileOrAnEmptyFolderReadOnlyOrNot) {
    struct Case {
        const char* name;
        bool folder;
        bool readOnly;
    };
    for (Case c : {Case{"file.txt", false, false}, Case{"ro.txt", false, true}, Case{"empty", true, false},
                   Case{"ro-empty", true, true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = this->at(c.name);
        if (c.folder) ASSERT_FALSE(this->fs.makeFolders(path));
        else this->write(path, "x");
        if (c.readOnly) ASSERT_FALSE(this->fs.setReadOnly(path, true));
        EXPECT_FALSE(this->fs.removeOne(path));
        EXPECT_FALSE(this->exists(path));
    }
    EXPECT_TRUE(this->fs.removeOne(this->at("missing")));
}

// What an uninstall or an update removes by a shipped file's name: the file,
// read-only or not, and never a folder or a link to one that carries the name.
TYPED_TEST_P(FileSystemCases, RemoveFileTakesAFileReadOnlyOrNotNeverAFolder) {
    this->write(this->at("file.txt"), "x");
    this->write(this->at("ro.txt"), "x");
    ASSERT_FALSE(this->fs.setReadOnly(this->at("ro.txt"), true));
    for (const char* name : {"file.txt", "ro.txt"}) {
        EXPECT_FALSE(this->fs.removeFile(this->at(name))) << name;
        EXPECT_FALSE(this->exists(this->at(name))) << name;
    }
    ASSERT_FALSE(this->fs.makeFolders(this->at("empty")));
    ASSERT_FALSE(this->fs.makeFolders(this->at("full")));
    this->write(this->at("full\\mine.txt"), "mine");
    for (const char* name : {"empty", "full"}) {
        EXPECT_TRUE(this->fs.removeFile(this->at(name))) << name;
        auto info = this->fs.stat(this->at(name));
        EXPECT_TRUE(info && info->isFolder) << name;
    }
    EXPECT_EQ(this->read(this->at("full\\mine.txt")), "mine");
    EXPECT_TRUE(this->fs.removeFile(this->at("missing")));

    const std::string target = this->at("elsewhere");
    const std::string link = this->at("linked");
    ASSERT_FALSE(this->fs.makeFolders(target));
    this->write(target + "\\chat.json", "mine");
    std::string whyNot;
    if (!this->side.link(link, target, whyNot)) GTEST_SKIP() << whyNot;
    EXPECT_TRUE(this->fs.removeFile(link));
    auto info = this->fs.stat(link);
    EXPECT_TRUE(info && info->isLink) << "a link to a folder stays";
    EXPECT_EQ(this->read(target + "\\chat.json"), "mine");
}

// A folder that stays keeps its attribute: Explorer marks folders with a
// custom icon read-only, and the icon must survive a removal that fails.
TYPED_TEST_P(FileSystemCases, RemoveOneRefusesAFolderThatIsNotEmpty) {
    const std::string folder = this->at("icon");
    ASSERT_FALSE(this->fs.makeFolders(folder));
    this->write(folder + "\\desktop.ini", "[.ShellClassInfo]");
    ASSERT_FALSE(this->fs.setReadOnly(folder, true));
    EXPECT_TRUE(this->fs.removeOne(folder));
    auto info = this->fs.stat(folder);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isFolder);
    if (this->wine(WineDifference::ReadOnlyFolder)) EXPECT_FALSE(info->readOnly);
    else EXPECT_TRUE(info->readOnly) << "a folder that stays keeps it";
    EXPECT_EQ(this->read(folder + "\\desktop.ini"), "[.ShellClassInfo]");
}

TYPED_TEST_P(FileSystemCases, RemoveAllTakesATreeWithReadOnlyFilesAndFolders) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("tree\\ro\\deeper")));
    this->write(this->at("tree\\a.txt"), "a");
    this->write(this->at("tree\\ro\\b.txt"), "b");
    this->write(this->at("tree\\ro\\deeper\\c.txt"), "c");
    ASSERT_FALSE(this->fs.setReadOnly(this->at("tree\\ro\\b.txt"), true));
    ASSERT_FALSE(this->fs.setReadOnly(this->at("tree\\ro\\deeper\\c.txt"), true));
    ASSERT_FALSE(this->fs.setReadOnly(this->at("tree\\ro"), true));
    EXPECT_FALSE(this->fs.removeAll(this->at("tree")));
    EXPECT_FALSE(this->exists(this->at("tree")));
    this->write(this->at("one.txt"), "1");
    EXPECT_FALSE(this->fs.removeAll(this->at("one.txt"))) << "a file alone";
    EXPECT_FALSE(this->exists(this->at("one.txt")));
    EXPECT_FALSE(this->fs.removeAll(this->at("missing"))) << "a missing path counts as removed";
}

// A file held open without sharing (a running program, an editor) can be
// neither replaced nor removed until it is let go.
TYPED_TEST_P(FileSystemCases, AFileHeldWithoutSharingCannotBeReplacedOrRemoved) {
    const std::string file = this->at("runtime\\held.dll");
    ASSERT_FALSE(this->fs.makeFolders(this->at("runtime")));
    this->write(file, "held");
    this->write(this->at("runtime\\free.txt"), "free");
    {
        auto held = this->side.hold(file);
        ASSERT_TRUE(held);
        EXPECT_FALSE(this->fs.create(file)) << "create over it";
        EXPECT_FALSE(this->fs.openRead(file)) << "nor read: an update cannot compare it";
        auto out = this->written(file + ".new", "new");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->moveOnto(file)) << "rename over it";
        out.reset();
        EXPECT_EQ(this->read(file + ".new"), "new") << "stays under its own name";
        EXPECT_TRUE(this->fs.removeOne(file));
        EXPECT_TRUE(this->fs.removeFile(file));
        EXPECT_TRUE(this->fs.removeAll(this->at("runtime")));
        EXPECT_FALSE(this->exists(this->at("runtime\\free.txt"))) << "the rest goes";
        EXPECT_FALSE(this->exists(file + ".new"));
        EXPECT_TRUE(this->exists(file));
    }
    EXPECT_FALSE(this->fs.removeOne(file)) << "let go";
    EXPECT_FALSE(this->fs.removeAll(this->at("runtime")));
    EXPECT_FALSE(this->exists(this->at("runtime")));
}

// A closed file moved over another (an earlier run's whole copy of the
// setup put in place): the target is replaced whole, a missing one is made,
// and a target held open stays as it was, the file beside it too.
TYPED_TEST_P(FileSystemCases, ReplaceFileMovesAClosedFileOverAnother) {
    const std::string incoming = this->at("setup.exe.new"), installed = this->at("setup.exe");
    this->write(installed, "old");
    this->write(incoming, "new");
    ASSERT_FALSE(this->fs.replaceFile(incoming, installed));
    EXPECT_EQ(this->read(installed), "new");
    EXPECT_FALSE(this->exists(incoming));
    this->write(incoming, "newer");
    {
        auto held = this->side.hold(installed);
        ASSERT_TRUE(held);
        EXPECT_TRUE(this->fs.replaceFile(incoming, installed)) << "a target held open is never replaced";
    }
    EXPECT_EQ(this->read(installed), "new");
    EXPECT_EQ(this->read(incoming), "newer");
    ASSERT_FALSE(this->fs.removeFile(installed));
    ASSERT_FALSE(this->fs.replaceFile(incoming, installed)) << "nothing to replace";
    EXPECT_EQ(this->read(installed), "newer");
}

// A link (a junction, a symbolic link to a folder) is seen as itself and
// removed as itself: what lies behind it is someone else's.
TYPED_TEST_P(FileSystemCases, ALinkIsReportedAndRemovedNeverFollowed) {
    const std::string target = this->at("elsewhere\\data");
    const std::string link = this->at("Vantrel\\data");
    ASSERT_FALSE(this->fs.makeFolders(target));
    ASSERT_FALSE(this->fs.makeFolders(this->at("Vantrel")));
    this->write(target + "\\chat.json", "mine");
    std::string whyNot;
    if (!this->side.link(link, target, whyNot)) GTEST_SKIP() << whyNot;

    auto info = this->fs.stat(link);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isLink) << "stat reports the link, not what it points to";
    EXPECT_TRUE(info->isFolder);
    auto entries = this->fs.list(this->at("Vantrel"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "data");
    EXPECT_TRUE((*entries)[0].info.isLink);
    EXPECT_EQ(this->read(link + "\\chat.json"), "mine") << "reachable through it";

    auto err = this->fs.removeAll(this->at("Vantrel"));
    EXPECT_EQ(this->read(target + "\\chat.json"), "mine") << "nothing behind the link goes";
    if (this->wine(WineDifference::LinkStays)) {
        EXPECT_TRUE(err);
        EXPECT_TRUE(this->fs.stat(link) && this->fs.stat(link)->isLink);
        EXPECT_TRUE(this->fs.removeAll(link));
        EXPECT_EQ(this->read(target + "\\chat.json"), "mine");
        return;
    }
    EXPECT_FALSE(err);
    EXPECT_FALSE(this->exists(this->at("Vantrel")));

    ASSERT_FALSE(this->fs.makeFolders(this->at("Vantrel")));
    ASSERT_TRUE(this->side.link(link, target, whyNot)) << whyNot;
    EXPECT_FALSE(this->fs.removeAll(link)) << "the link itself";
    EXPECT_FALSE(this->exists(link));
    EXPECT_EQ(this->read(target + "\\chat.json"), "mine");
    ASSERT_FALSE(this->fs.makeFolders(link)) << "a folder of its own where the link was";
    this->write(link + "\\chat.json", "new");
    EXPECT_EQ(this->read(target + "\\chat.json"), "mine");
}

TYPED_TEST_P(FileSystemCases, LongNameExpandsAShortAlias) {
    const std::string folder = this->at("Program Files Long");
    ASSERT_FALSE(this->fs.makeFolders(folder));
    this->write(folder + "\\settings.env", "x");
    std::string whyNot;
    auto alias = this->side.shortAlias(folder, whyNot);
    if (!alias) GTEST_SKIP() << whyNot;
    EXPECT_NE(*alias, folder);
    EXPECT_EQ(this->read(*alias + "\\settings.env"), "x") << "every call reaches the long path through it";
    EXPECT_EQ(this->fs.longName(*alias + "\\settings.env"), folder + "\\settings.env");
    EXPECT_EQ(this->fs.longName(*alias), folder);
    EXPECT_EQ(this->fs.longName(folder), folder);
    EXPECT_EQ(this->fs.longName(*alias + "\\missing.txt"), std::nullopt);
}

TYPED_TEST_P(FileSystemCases, MakeFoldersMakesEveryMissingParent) {
    const std::string deep = this->at("a\\b\\c");
    EXPECT_FALSE(this->fs.makeFolders(deep));
    for (const char* name : {"a", "a\\b", "a\\b\\c"}) {
        SCOPED_TRACE(name);
        auto info = this->fs.stat(this->at(name));
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->isFolder);
    }
    EXPECT_FALSE(this->fs.makeFolders(deep)) << "already there";
    this->write(this->at("a\\file"), "f");
    EXPECT_TRUE(this->fs.makeFolders(this->at("a\\file"))) << "a file stands there";
    EXPECT_TRUE(this->fs.makeFolders(this->at("a\\file\\below"))) << "below a file";
    EXPECT_FALSE(this->fs.stat(this->at("a\\file"))->isFolder);
}

TYPED_TEST_P(FileSystemCases, ListGivesNamesAsCreatedWithKindAndSize) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("Dir\\Sub Folder")));
    this->write(this->at("Dir\\ReadMe.TXT"), "12345");
    this->write(this->at("Dir\\Программа.exe"), "");
    ASSERT_FALSE(this->fs.setReadOnly(this->at("Dir\\ReadMe.TXT"), true));
    auto entries = this->fs.list(this->at("Dir"));
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "ReadMe.TXT");
    EXPECT_EQ((*entries)[0].info.size, 5u);
    EXPECT_TRUE((*entries)[0].info.readOnly);
    EXPECT_FALSE((*entries)[0].info.isFolder);
    EXPECT_EQ((*entries)[1].name, "Sub Folder");
    EXPECT_TRUE((*entries)[1].info.isFolder);
    EXPECT_FALSE((*entries)[1].info.isLink);
    EXPECT_EQ((*entries)[2].name, "Программа.exe");
    EXPECT_EQ((*entries)[2].info.size, 0u);
    auto empty = this->fs.list(this->at("Dir\\Sub Folder"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(this->fs.list(this->at("missing")));
    EXPECT_FALSE(this->fs.list(this->at("Dir\\ReadMe.TXT"))) << "a file is no folder";
}

// A hard link is a second name of one file. Create-or-truncate through it
// truncates the other name's bytes, the reason the install never opens a
// name it has not just created that way; an exclusive create refuses it, and
// removing it leaves the other name whole.
TYPED_TEST_P(FileSystemCases, AHardLinkIsAnotherNameOfOneFile) {
    const std::string doc = this->at("doc.txt"), link = this->at("app.txt.new");
    this->write(doc, "the user's document");
    std::string whyNot;
    if (!this->side.hardLink(link, doc, whyNot)) GTEST_SKIP() << whyNot;
    EXPECT_EQ(this->read(link), "the user's document");
    EXPECT_FALSE(this->fs.createNew(link));
    EXPECT_EQ(this->read(doc), "the user's document");
    this->write(link, "through");
    EXPECT_EQ(this->read(doc), "through") << "create-or-truncate writes through the other name";
    this->write(doc, "the user's document");
    EXPECT_FALSE(this->fs.removeOne(link));
    EXPECT_FALSE(this->exists(link));
    EXPECT_EQ(this->read(doc), "the user's document");
}

// A symbolic link to a file is seen as itself, never as the file it points
// to; an exclusive create meets it.
TYPED_TEST_P(FileSystemCases, ALinkToAFileIsSeenAsItself) {
    const std::string doc = this->at("doc.txt"), link = this->at("app.txt.new");
    this->write(doc, "the user's document");
    std::string whyNot;
    if (!this->side.fileLink(link, doc, whyNot)) GTEST_SKIP() << whyNot;
    auto info = this->fs.stat(link);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isLink);
    EXPECT_FALSE(info->isFolder);
    EXPECT_FALSE(this->fs.stat(doc)->isLink) << "the file itself is no link";
    EXPECT_EQ(this->read(link), "the user's document") << "read through it";
    EXPECT_FALSE(this->fs.createNew(link));
    auto err = this->fs.removeOne(link);
    if (this->wine(WineDifference::CallsOnAFileLinkReachItsTarget)) {
        EXPECT_FALSE(err);
        EXPECT_FALSE(this->exists(doc)) << "Wine deleted what the link points to";
        return;
    }
    EXPECT_FALSE(err);
    EXPECT_FALSE(this->exists(link));
    EXPECT_EQ(this->read(doc), "the user's document");
}

// A link whose target is away (a drive taken out) still stands: the
// existence test sees it, an exclusive create meets it, and looking leaves
// nothing behind.
TYPED_TEST_P(FileSystemCases, ALinkWhoseTargetIsAwayStillStands) {
    const std::string link = this->at("settings.env");
    std::string whyNot;
    if (!this->side.fileLink(link, this->at("away\\settings.env"), whyNot)) GTEST_SKIP() << whyNot;
    auto info = this->fs.stat(link);
    ASSERT_TRUE(info) << "a link stands there";
    EXPECT_TRUE(info->isLink);
    EXPECT_FALSE(this->fs.createNew(link));
    EXPECT_FALSE(this->fs.stat(this->at("nothing.txt")));
    auto entries = this->fs.list(this->root);
    ASSERT_TRUE(entries);
    const bool unseen = this->wine(WineDifference::DanglingLinkUnseen);
    EXPECT_EQ(entries->size(), unseen ? 0u : 1u) << "the look left nothing behind";
    auto out = this->written(this->at("default.new"), "default");
    ASSERT_TRUE(out);
    auto moved = out->moveOntoFree(link);
    out.reset();
    if (unseen) {
        EXPECT_FALSE(moved) << "Wine moves over it: the install looks first";
        return;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(this->fs.stat(link)->isLink);
    EXPECT_FALSE(this->fs.removeOne(link));
    EXPECT_FALSE(this->fs.stat(link));
}

// Whether a removal's folder is the recorded installation is decided by
// what the folders are: one folder under any spelling (case, a trailing
// separator, an 8.3 alias) has one identity, a file's hard link shares it,
// another folder has its own, and a missing path has none.
TYPED_TEST_P(FileSystemCases, IdentityNamesWhatAPathIsNotHowItIsSpelled) {
    ASSERT_FALSE(this->fs.makeFolders(this->at("Installed Folder\\lib")));
    ASSERT_FALSE(this->fs.makeFolders(this->at("Copy")));
    this->write(this->at("Installed Folder\\lib\\core.dll"), "x");
    auto folder = this->fs.identity(this->at("Installed Folder"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(this->fs.identity(this->at("INSTALLED FOLDER")), folder);
    EXPECT_EQ(this->fs.identity(this->at("Installed Folder\\")), folder);
    EXPECT_NE(this->fs.identity(this->at("Copy")), folder);
    EXPECT_NE(this->fs.identity(this->at("Installed Folder\\lib")), folder);
    EXPECT_FALSE(this->fs.identity(this->at("missing")));
    {
        auto held = this->side.hold(this->at("Installed Folder\\lib\\core.dll"));
        EXPECT_EQ(this->fs.identity(this->at("Installed Folder")), folder) << "a file held inside changes nothing";
    }
    std::string whyNot;
    if (auto alias = this->side.shortAlias(this->at("Installed Folder"), whyNot))
        EXPECT_EQ(this->fs.identity(*alias), folder) << *alias;
    if (!this->side.hardLink(this->at("second-name.dll"), this->at("Installed Folder\\lib\\core.dll"), whyNot))
        GTEST_SKIP() << whyNot;
    EXPECT_EQ(this->fs.identity(this->at("second-name.dll")), this->fs.identity(this->at("Installed Folder\\lib\\core.dll")));
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemCases, CreateMakesANewFileAndTruncatesAnExistingOne,
                            CreateRefusesAMissingFolderAFolderAndAReadOnlyFile, MoveOntoReplacesAnExistingFileWhole,
                            CreateNewAndMoveOntoFreeNeverTouchWhatIsThere,
                            MoveOntoAReadOnlyFileNeedsItsAttributeCleared,
                            RenameOverAFolderOrIntoAMissingFolderLeavesTheFile,
                            RemoveOneTakesAFileOrAnEmptyFolderReadOnlyOrNot, RemoveFileTakesAFileReadOnlyOrNotNeverAFolder,
                            RemoveOneRefusesAFolderThatIsNotEmpty,
                            RemoveAllTakesATreeWithReadOnlyFilesAndFolders,
                            AFileHeldWithoutSharingCannotBeReplacedOrRemoved, ALinkIsReportedAndRemovedNeverFollowed,
                            LongNameExpandsAShortAlias, MakeFoldersMakesEveryMissingParent,
                            ListGivesNamesAsCreatedWithKindAndSize, AHardLinkIsAnotherNameOfOneFile,
                            ALinkToAFileIsSeenAsItself, ALinkWhoseTargetIsAwayStillStands,
                            IdentityNamesWhatAPathIsNotHowItIsSpelled,
                            ReplaceFileMovesAClosedFileOverAnother);

}  // namespace vantrel::cases
