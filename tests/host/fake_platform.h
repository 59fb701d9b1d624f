#pragma once
// An in-memory machine for the host tests: a case-insensitive Windows file
// system with locked and read-only files and links, drives, registry,
// environment, processes, a clock that only records, and a shell that keeps
// the links written and can be made to fail at any step of writing one.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/rules/install_folder.h"
#include "os/platform.h"

namespace vantrel::testing {

struct FakeNode {
    std::string path;  // as created
    bool folder = false;
    bool link = false;  // a link to a folder, or (fileTarget set) to a file
    bool readOnly = false;
    bool locked = false;  // held open without sharing: cannot be replaced, written or deleted
    bool running = false;  // a program's running image: renamed, but never replaced, written or deleted
    // A file that cannot be unlinked where the delete still reports success
    // (Wine deletes on close and drops the unlink's failure: chattr +i).
    bool deleteLies = false;
    std::string fileTarget;  // a symbolic link to a file: the path it points to, there or not
    // The file's bytes, shared by every name of the file (hard links).
    std::shared_ptr<std::string> body = std::make_shared<std::string>();
    // The last-write time (FILETIME units): every write moves it to the fake
    // clock's next tick, as a write moves it to "now" on Windows.
    uint64_t writeTime = 0;
    std::string& data() { return *body; }
};

class FakeFileSystem : public FileSystem {
public:
    FakeFileSystem();
    // Test set-up.
    void addDrive(char letter);
    void addFolder(const std::string& path);
    void addFile(const std::string& path, const std::string& data);
    // What a user's editor does to an existing file: new bytes, and a
    // last-write time of now.
    void edit(const std::string& path, const std::string& data);
    // The fake clock of file times: strictly increasing, one tick per write,
    // far from any time an archive gives.
    uint64_t tick();
    void addLink(const std::string& path);
    // A link or junction at path to the folder target: what lies below path is target's.
    void addLink(const std::string& path, const std::string& target);
    // A symbolic link at path to the file target, which need not exist (a
    // dangling link, its drive away): opening the link for reading or
    // create-or-truncate reaches the target, as on Windows; the link itself
    // is listed, renamed and removed as itself.
    void addFileLink(const std::string& path, const std::string& target);
    // Another name of the existing file: both names share one file's bytes,
    // and removing one name leaves the other.
    void addHardLink(const std::string& path, const std::string& existing);
    FakeNode* node(const std::string& path);
    std::string read(const std::string& path);
    bool exists(const std::string& path) { return node(path) != nullptr; }
    // Every existing path below a folder, as created, sorted.
    std::vector<std::string> tree(const std::string& root);
    std::set<std::string> failMakeFolders;  // keys (key()) of paths whose creation fails
    std::set<std::string> failCreate;       // keys (key()) of paths that cannot be created
    std::set<std::string> failMoveTo;       // keys (key()) of paths no file can be moved to (denied)
    // The bytes all files may hold together (one drive); a write beyond it
    // puts in what fits and fails, as on a full disk.
    std::optional<uint64_t> capacity;
    uint64_t usedBytes();  // what the files hold, each file once (hard links share)
    std::vector<std::string> replaced;      // targets of successful replaces, in order
    std::vector<std::string> created;       // every path created (truncated or new), in order
    std::vector<std::string> opened;        // every path opened for reading, in order
    // Runs before every create, outside the lock: a test can hold one writer
    // thread back to make another come first.
    std::function<void(const std::string&)> beforeCreate;
    // Runs as a path is removed, given the path as created.
    std::function<void(const std::string&)> onRemove;
    // A short 8.3 alias for an existing path, as Windows makes them: every call
    // reaches the long path through it.
    void addAlias(const std::string& shortPath, const std::string& longPath);
    // A second drive letter for a drive, as subst makes one: every path on
    // letter reaches the same file on target, spelled with letter.
    void addSubst(char letter, char target);

    std::optional<FileInfo> stat(const std::string& path) override;
    Status makeFolders(const std::string& path) override;
    Result<std::vector<FolderEntry>> list(const std::string& folder) override;
    Result<std::unique_ptr<OutputFile>> create(const std::string& path) override;
    Result<std::unique_ptr<OutputFile>> createNew(const std::string& path) override;
    Result<std::unique_ptr<InputFile>> openRead(const std::string& path) override;
    // Moves from over to, replacing an existing file: what moveOnto does.
    Status replace(const std::string& from, const std::string& to, bool overExisting = true);
    Status removeOne(const std::string& path) override;
    Status removeFile(const std::string& path) override;
    Status renameFile(const std::string& from, const std::string& to) override;
    Status replaceFile(const std::string& from, const std::string& to) override { return replace(from, to); }
    Status setReadOnly(const std::string& path, bool readOnly) override;
    using FileSystem::removeAll;
    Status removeAll(const std::string& path, TreeRemovalWatcher* watcher) override;
    std::optional<std::string> longName(const std::string& path) override;
    // The drive (after any subst) and the file itself, hard links sharing one.
    std::optional<FileIdentity> identity(const std::string& path) override;

    static std::string key(const std::string& path);
    // The install writes on two threads: every call is made whole under this lock.
    std::unique_lock<std::recursive_mutex> guard() { return std::unique_lock<std::recursive_mutex>(mutex_); }

private:
    std::recursive_mutex mutex_;
    uint64_t now_ = 134'000'000'000'000'000;  // in 2025
    std::map<std::string, FakeNode> nodes_;  // by key(): the clean path as the file system compares it
    std::map<std::string, std::string> aliases_;  // key of the short path -> long path
    std::map<std::string, std::string> links_;    // key of the link path -> its target
    std::map<char, char> substs_;                 // upper-case drive letter -> the drive it names
    std::string onDrive(const std::string& path);  // path with a subst letter replaced by its drive's
    std::string at(const std::string& path);      // key() after the aliases are expanded
    std::string expand(const std::string& path);
    bool parentIsFolder(const std::string& path);
    std::vector<std::string> childrenKeys(const std::string& folderKey);
    // What DeleteFileW and RemoveDirectoryW do on their own.
    Status removeRaw(const std::string& path);
};

class FakeDrives : public Drives {
public:
    explicit FakeDrives(FakeFileSystem& fs) : fs_(fs) {}
    struct Drive {
        unsigned type = kDriveFixed;
        std::optional<uint64_t> free;
    };
    std::map<char, Drive> drives;
    std::vector<std::string> queried;  // paths passed to availableBytes
    void add(char letter, unsigned type, std::optional<uint64_t> free);

    uint32_t logicalDrives() override;
    unsigned driveType(const std::string& root) override;
    std::optional<uint64_t> availableBytes(const std::string& path) override;

private:
    FakeFileSystem& fs_;
};

struct FakeValue {
    bool isString = true;
    std::string text;
    uint32_t number = 0;
    unsigned type = 1;  // REG_SZ
};

class FakeRegistry : public Registry {
public:
    std::map<std::string, std::map<std::string, FakeValue>> keys;  // by folded key path
    bool failCreate = false;
    std::map<std::string, FakeValue>* find(const std::string& key);

    std::optional<std::string> readString(const std::string& key, const std::string& name) override;
    Result<std::unique_ptr<RegistryKey>> createKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
};

class FakeEnvironment : public Environment {
public:
    std::map<std::string, std::string> vars;
    std::string variable(const std::string& name) override;
};

class FakeClock : public Clock {
public:
    std::vector<uint32_t> sleeps;
    std::string date = "20261215";
    std::function<void()> onSleep;
    void sleepMs(uint32_t ms) override;
    std::string localDate() override { return date; }
};

class FakeSessionObjects;


struct FakeProcess {
    uint32_t pid;
    std::string path;
    bool ignoresTerminate = false;
};

class FakeProcesses : public Processes {
public:
    std::vector<FakeProcess> running;
    uint32_t self = 1;
    std::vector<std::string> log;  // "terminate 12", "wait 7 30000", "start ..."
    std::optional<Error> startError;
    bool exists(uint32_t pid) const;

    std::vector<uint32_t> list() override;
    std::string imagePath(uint32_t pid) override;
    void terminate(uint32_t pid, uint32_t waitMs) override;
    void waitForExit(uint32_t pid, uint32_t waitMs) override;
    Status start(const std::string& program, const std::string& commandLine, const std::string& workFolder,
                 bool nullStdio) override;
    // Logged as start is. The started program runs as copyRuns says, given
    // its command line, and what that returns is what was heard; without it
    // the program is not run and heard comes back.
    Result<std::string> startAndHear(const std::string& program, const std::string& commandLine,
                                     const std::string& workFolder) override;
    std::function<std::string(const std::string& commandLine)> copyRuns;
    std::string heard = "\n";
    std::function<void()> onWaitForExit;  // runs when waitForExit waits
    uint32_t currentId() override { return self; }
};

// Named locks of the session. A lock is held by one of ours (a
// live FakeSessionLock) or by another process (others); as with a Win32
// mutex, a wait for a lock held elsewhere lasts until its holder lets go,
// which here happens at once: the other process finishes (or, dying, leaves
// it abandoned) when someone waits for it.
class FakeSessionObjects : public SessionObjects {
public:
    enum class Other { Holds, Died };
    std::map<std::string, Other> others;  // by name: held by another process
    std::set<std::string> held;           // by name: held by one of ours
    std::vector<std::string> log;         // "take NAME 0", "release NAME"
    std::function<void()> onWait;         // runs while a take waits, before the holder lets go
    std::optional<Error> failLock;        // every take fails with it
    bool holds(const std::string& name) const { return held.count(name) > 0; }

    Result<LockAttempt> takeLock(const std::string& name, uint32_t waitMs) override;
};

class FakeSelf : public Self {
public:
    std::string exe = "C:\\Users\\u\\Downloads\\VantrelSetup.exe";
    std::string temp = "C:\\Users\\u\\AppData\\Local\\Temp";
    std::string currentFolder = "C:\\Users\\u";
    std::string executablePath() override { return exe; }
    std::string tempFolder() override { return temp; }
    std::string absolutePath(const std::string& path) override;
    void enterFolder(const std::string& folder) override { currentFolder = folder; }
    // Each answer given, in order: a second one would reach nobody.
    std::vector<std::string> answers;
    std::function<void()> onAnswer;  // runs as an answer is given: the moment its starter returns
    void answerAndClose(const std::string& text) override {
        answers.push_back(text);
        if (onAnswer) onAnswer();
    }
};

class FakeShellLinks : public ShellLinks {
public:
    std::map<KnownFolder, std::string> folders;
    std::map<LinkStep, int32_t> results;       // a step -> the HRESULT it returns (S_FALSE and up succeed)
    std::string failSaveOf;                    // Save of this path fails with E_ACCESSDENIED
    std::map<std::string, Shortcut> saved;     // link path -> what the link was written with

    std::optional<std::string> knownFolderPath(KnownFolder id) override;
    std::optional<LinkFailure> save(const std::string& linkPath, const Shortcut& link) override;

    FakeFileSystem* fs = nullptr;
};

// Program files known by their content, so that a copy of a program carries
// its resources as on Windows; any other file is not a program image.
class FakeProgramImages : public ProgramImages {
public:
    explicit FakeProgramImages(FakeFileSystem& fs) : fs_(fs) {}
    using Resources = std::map<std::pair<uint16_t, std::string>, std::string>;
    std::map<std::string, Resources> programs;  // file content -> its resources
    std::vector<std::string> opened;            // paths passed to open
    Result<std::unique_ptr<ProgramImage>> open(const std::string& path) override;

private:
    FakeFileSystem& fs_;
};

// The whole fake machine: C: fixed and empty, the current user's folders set.
class FakeMachine {
public:
    FakeMachine();
    FakeFileSystem fs;
    FakeDrives drives{fs};
    FakeRegistry registry;
    FakeEnvironment env;
    FakeClock clock;
    FakeProcesses processes;
    FakeSelf self;
    FakeShellLinks shell;
    FakeSessionObjects session;
    FakeProgramImages images{fs};
    Platform os{fs, drives, registry, env, clock, processes, self, shell, session, images};
    // The folder as an install resolves it on this machine; a folder the
    // resolution refuses ends the test program (a fixture's mistake).
    InstallFolder folder(const std::string& text);
};

// The same on a machine whose disk holds nothing: the folder's spelling alone decides.
InstallFolder installFolder(const std::string& text);
// The text of a folder a road may or may not have given.
inline std::optional<std::string> folderText(const std::optional<InstallFolder>& folder) {
    return folder ? std::optional<std::string>(folder->text()) : std::nullopt;
}

}  // namespace vantrel::testing
