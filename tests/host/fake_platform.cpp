/*
 * Keeps a Windows-like machine in memory, its files held as nodes in one map that path lookups
 * reach through at(): a subst letter is replaced, aliases and links are expanded, and the result
 * is folded into a key. File handles hold a path or a copy of the bytes instead of a node, so
 * output goes back through the file system, which does its work under one recursive mutex. Tests
 * steer the machine through public fields: node flags and fail sets choose the refusals, and hooks
 * run in the middle of calls to change its state. What was created, opened, replaced, started or
 * locked is appended to lists that a test reads afterwards. The other fakes stand on the same file
 * system where they need one, and FakeMachine wires them together.
 */
#include "fake_platform.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <cstdlib>

#include <algorithm>

#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "unicode_case.h"

namespace vantrel::testing {
namespace {

// These four carry the Russian texts Windows gives for its errors. A locked node answers with
// busy(), a read-only or running one with denied(), so a test can tell the two kinds of refusal
// apart by the message.
Error denied() { return Error{"Отказано в доступе"}; }
Error missing() { return Error{"Не удаётся найти указанный файл"}; }
Error alreadyThere() { return Error{"Невозможно создать файл, так как он уже существует"}; }
Error busy() { return Error{"Процесс не может получить доступ к файлу, так как этот файл занят другим процессом"}; }

// The handle keeps the path and looks the node up again under the lock at each write, so a file
// removed or moved in the meantime gives missing() instead of a pointer into a freed node.
class FakeOutput : public OutputFile {
public:
    FakeOutput(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    Status write(const uint8_t* data, size_t size) override {
        auto lock = fs_.guard();
        FakeNode* n = fs_.node(path_);
        if (!n) return missing();
        if (fs_.capacity) {
            // The comparison keeps the unsigned subtraction from wrapping when the files already
            // hold more than capacity. With capacity 10, 7 bytes used and 5 to write, room is 3:
            // three bytes are appended and the call fails. The bytes this file already holds count
            // as used.
            const uint64_t used = fs_.usedBytes(), room = used < *fs_.capacity ? *fs_.capacity - used : 0;
            if (size > room) {
                n->data().append(reinterpret_cast<const char*>(data), size_t(room));
                return Error{"Недостаточно места на диске"};
            }
        }
        n->data().append(reinterpret_cast<const char*>(data), size);
        n->writeTime = fs_.tick();
        return std::nullopt;
    }
    Status close() override { return std::nullopt; }
    Status setLastWriteTime(uint64_t time) override {
        auto lock = fs_.guard();
        FakeNode* n = fs_.node(path_);
        if (!n) return missing();
        n->writeTime = time;
        return std::nullopt;
    }
    // path_ still names the old place after a successful move, so the write time has to be set
    // before moving: afterwards the lookup finds no node there. replace() takes the lock itself.
    Status moveOnto(const std::string& target) override { return fs_.replace(path_, target); }
    Status moveOntoFree(const std::string& target) override { return fs_.replace(path_, target, false); }

private:
    FakeFileSystem& fs_;
    std::string path_;
};

class FakeInput : public InputFile {
public:
    // The bytes are a copy made when the file is opened, so later writes to the file, or its
    // removal, do not reach a reader already open.
    explicit FakeInput(std::string data) : data_(std::move(data)) {}
    Result<size_t> read(uint8_t* buffer, size_t capacity) override {
        // pos_ never passes the end, so the subtraction cannot wrap. Ten bytes read with a
        // capacity of 4 come as 4, 4 and 2, and then 0 marks the end.
        size_t n = std::min(capacity, data_.size() - pos_);
        std::copy_n(data_.data() + pos_, n, buffer);
        pos_ += n;
        return n;
    }

private:
    std::string data_;
    size_t pos_ = 0;
};

}  // namespace

// Works on the spelling alone: no subst letter, alias or link is looked up. The fail sets are
// compared with at(), so a key put there must come from the full path on the real drive; one made
// from an alias or a subst letter matches nothing.
std::string FakeFileSystem::key(const std::string& path) { return fileNameKey(winpath::clean(path)); }

FakeFileSystem::FakeFileSystem() {}

uint64_t FakeFileSystem::usedBytes() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Hard links share one body, so the body's address tells files apart: a 5-byte file with two
    // names adds 5, not 10. A file link has an empty body of its own and adds nothing.
    std::set<const std::string*> counted;
    uint64_t used = 0;
    for (auto& [key, n] : nodes_)
        if (!n.folder && counted.insert(n.body.get()).second) used += n.body->size();
    return used;
}

// Rewrites one prefix and starts again on the result, until no alias or link matches, so a path
// may pass through several of them. An alias or link must not lead back below itself, or the
// recursion would not end.
std::string FakeFileSystem::expand(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string clean = winpath::clean(path);
    std::string folded = fileNameKey(clean);
    // Only the comparison uses the folded form. The tail is cut from the clean path, so its case
    // survives: with C:\PROGRA~1 standing for C:\Program Files, c:\progra~1\App becomes C:\Program
    // Files\App. The added backslash keeps C:\PROGRA~10 from matching. Cutting at the key's size
    // relies on folding keeping the prefix's length in bytes.
    for (auto& [shortKey, longPath] : aliases_)
        if (folded == shortKey || folded.starts_with(shortKey + "\\"))
            return expand(longPath + clean.substr(shortKey.size()));
    // Only what lies below a link is redirected. The link's own path stays as it is, which lets
    // stat, removal and renaming deal with the link itself.
    for (auto& [linkKey, target] : links_)
        if (folded.starts_with(linkKey + "\\")) return expand(target + clean.substr(linkKey.size()));
    return clean;
}

std::string FakeFileSystem::onDrive(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Paths without a drive letter, such as \\host\share, pass unchanged.
    if (path.size() < 2 || path[1] != ':') return path;
    auto subst = substs_.find(char(std::toupper(static_cast<unsigned char>(path[0]))));
    // One replacement only: the resulting letter is not looked up again. With X standing for C,
    // x:\a becomes C:\a.
    return subst == substs_.end() ? path : std::string(1, subst->second) + path.substr(1);
}

// The subst letter goes first because aliases and links are stored under the real drive. It is not
// looked at again after expand(), so the target of an alias or link must be spelled with the real
// drive too.
std::string FakeFileSystem::at(const std::string& path) { return key(expand(onDrive(path))); }

void FakeFileSystem::addSubst(char letter, char target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    substs_[char(std::toupper(static_cast<unsigned char>(letter)))] = target;
}

std::optional<FileIdentity> FakeFileSystem::identity(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string where = at(path);
    FakeNode* n = node(path);
    // One hop is followed: a file link leads to fileTarget, a folder link to its entry in links_.
    // A link made without a target has no identity, nor has one whose target does not exist.
    if (n && n->link) {
        // Opened through the link: the identity of what it points to.
        auto folder = links_.find(key(n->path));
        std::string target = !n->fileTarget.empty() ? n->fileTarget : folder != links_.end() ? folder->second : "";
        if (target.empty()) return std::nullopt;
        where = at(target);
        n = node(target);
    }
    if (!n) return std::nullopt;
    // The volume: the drive letter, or the share's \\host\share.
    std::string volume = where.substr(0, where.size() >= 2 && where[1] == ':' ? 2 : where.find('\\', where.find('\\', 2) + 1));
    // The body's address serves as the file's number, which makes hard links equal and holds while
    // some name of the file exists. In \\host\share\dir the search from index 2 stops after host
    // and the next one after share, leaving \\host\share as the volume; without a further
    // backslash the whole path is taken.
    return FileIdentity{std::hash<std::string>{}(volume), uint64_t(reinterpret_cast<uintptr_t>(n->body.get()))};
}

void FakeFileSystem::addAlias(const std::string& shortPath, const std::string& longPath) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    aliases_[key(shortPath)] = winpath::clean(longPath);
}

std::optional<std::string> FakeFileSystem::longName(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!node(path)) return std::nullopt;
    // The subst letter is replaced only for the lookup in node(), so the answer keeps the letter
    // the caller used.
    return expand(path);
}

void FakeFileSystem::addDrive(char letter) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string root = std::string(1, letter) + ":\\";
    nodes_[at(root)] = FakeNode{root, true};
}

void FakeFileSystem::addFolder(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string up = winpath::parent(path);
    // Missing parents are made first. The recursion ends at a root, whose parent is the root
    // itself.
    if (up != winpath::clean(path) && !exists(up)) addFolder(up);
    // The node is written anew even if the folder exists, which drops flags set on it earlier,
    // readOnly and link among them. addFile and the link helpers call this for the parent, so set
    // a folder's flags after adding what lies directly in it.
    nodes_[at(path)] = FakeNode{expand(path), true};
}

void FakeFileSystem::addFile(const std::string& path, const std::string& data) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    addFolder(winpath::parent(path));
    // A new node with a body of its own: adding over a name of a hard-linked file parts it from
    // the other names, whereas edit() changes the bytes under all of them. Capacity and the fail
    // sets are not consulted during set-up.
    FakeNode n{winpath::clean(path)};
    n.data() = data;
    n.writeTime = tick();
    nodes_[at(path)] = n;
}

void FakeFileSystem::edit(const std::string& path, const std::string& data) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The path must exist already, as the node is used unchecked.
    FakeNode* n = node(path);
    n->data() = data;
    n->writeTime = tick();
}

uint64_t FakeFileSystem::tick() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return ++now_;
}

void FakeFileSystem::addLink(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    addFolder(winpath::parent(path));
    // No entry goes into links_, so this link leads nowhere: paths below it are looked up as
    // spelled, and identity() gives nothing.
    FakeNode n{winpath::clean(path), true, true};
    nodes_[at(path)] = n;
}

void FakeFileSystem::addLink(const std::string& path, const std::string& target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    addLink(path);
    addFolder(target);
    // expand() compares these keys after subst letters and aliases have been replaced, so the
    // link's path must be given in its final spelling to be matched.
    links_[key(path)] = winpath::clean(target);
}

void FakeFileSystem::addFileLink(const std::string& path, const std::string& target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    addFolder(winpath::parent(path));
    FakeNode n{winpath::clean(path), false, true};
    // The target stays in the node and not in links_: create, openRead and identity follow it
    // themselves, while node() returns the link.
    n.fileTarget = winpath::clean(target);
    nodes_[at(path)] = n;
}

void FakeFileSystem::addHardLink(const std::string& path, const std::string& existing) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    addFolder(winpath::parent(path));
    // Copying the node shares the body pointer, and with it the bytes. Flags and writeTime are
    // copied by value and go separate ways from here on. The existing file must be there.
    FakeNode n = *node(existing);
    n.path = winpath::clean(path);
    nodes_[at(path)] = n;
}

// Gives the node of the path itself, a final link unfollowed. The pointer stays good while other
// nodes come and go, since a map does not move its elements, but ends when this one is erased. The
// lock covers only the lookup, so code sharing the file system between threads must hold guard()
// for as long as it uses the pointer.
FakeNode* FakeFileSystem::node(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = nodes_.find(at(path));
    return it == nodes_.end() ? nullptr : &it->second;
}

std::string FakeFileSystem::read(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    // A file link is not followed here: it reads as its own empty body.
    return n ? n->data() : "<missing>";
}

std::vector<std::string> FakeFileSystem::tree(const std::string& root) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string prefix = at(root) + "\\";
    std::vector<std::string> out;
    for (auto& [k, n] : nodes_)
        if (k.starts_with(prefix)) out.push_back(n.path);
    // The map is ordered by folded key, so the spelled paths need a sort of their own.
    std::sort(out.begin(), out.end());
    return out;
}

bool FakeFileSystem::parentIsFolder(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* up = node(winpath::parent(path));
    // A link does not count as the direct parent. With L linked to a folder T that holds sub, L\a
    // is refused, while L\sub\a passes because its parent expands to T\sub.
    return up && up->folder && !up->link;
}

// Returns keys and not pointers, so a caller can erase nodes while it walks the result.
std::vector<std::string> FakeFileSystem::childrenKeys(const std::string& folderKey) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& [k, n] : nodes_)
        if (k != folderKey && at(winpath::parent(n.path)) == folderKey) out.push_back(k);
    return out;
}

std::optional<FileInfo> FakeFileSystem::stat(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (!n) return std::nullopt;
    // A link reports itself: a file link's own size is 0, as Windows lists it.
    return FileInfo{n->folder, n->link, n->readOnly, n->folder || n->link ? 0 : n->data().size(), n->writeTime};
}

Status FakeFileSystem::makeFolders(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string p = winpath::clean(path);
    // Tested before existence, so a listed path is denied even when the folder is already there.
    if (failMakeFolders.count(at(p))) return denied();
    // A link to a folder is accepted as the folder; a file in the way is an error.
    if (FakeNode* n = node(p)) return n->folder ? Status{} : Status{alreadyThere()};
    std::string up = winpath::parent(p);
    if (up == p) return Error{"Не удаётся найти указанный путь"};  // a root that does not exist
    // Parents come first, so a refusal higher up leaves nothing below it. Folders made before a
    // refusal stay.
    if (auto err = makeFolders(up)) return err;
    nodes_[at(p)] = FakeNode{expand(p), true};
    return std::nullopt;
}

Result<std::vector<FolderEntry>> FakeFileSystem::list(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(folder);
    if (!n || !n->folder) return failure(missing());
    std::vector<FolderEntry> out;
    // A link to a folder lists what its target holds, as a junction does.
    std::string where = at(folder);
    // at() leaves the last link of a path unexpanded, so its target has to be looked up here;
    // otherwise the search would run under the link's own key and miss the target's children.
    if (auto link = links_.find(where); link != links_.end()) where = at(link->second);
    for (auto& k : childrenKeys(where)) {
        FakeNode& c = nodes_[k];
        out.push_back({winpath::lastElement(c.path),
                       FileInfo{c.folder, c.link, c.readOnly, c.folder || c.link ? 0 : c.data().size(), c.writeTime}});
    }
    return out;
}

// CreateFileW with CREATE_ALWAYS: a symbolic link is followed to its target,
// and a file with several names is truncated under all of them.
Result<std::unique_ptr<OutputFile>> FakeFileSystem::create(const std::string& path) {
    if (beforeCreate) beforeCreate(path);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The fail set is asked first, so a listed path is denied whether or not its folder or the
    // file exists.
    if (failCreate.count(at(path))) return failure(denied());
    if (!parentIsFolder(path)) return failure(Error{"Не удаётся найти указанный путь"});
    if (FakeNode* n = node(path)) {
        if (!n->fileTarget.empty()) {
            const std::string target = n->fileTarget;
            // The target goes through the same checks as a path given directly, its parent folder
            // and flags included, and created records the target, not the link.
            return create(target);
        }
        if (n->folder) return failure(denied());
        // The order decides the message: a file both locked and read-only answers busy.
        if (n->locked) return failure(busy());
        if (n->readOnly || n->running) return failure(denied());
        n->data().clear();
        n->writeTime = tick();
    } else {
        nodes_[at(path)] = FakeNode{expand(path)};
        nodes_[at(path)].writeTime = tick();
    }
    created.push_back(expand(path));
    // The handle gets the path as the caller spelled it and resolves it again at each write.
    return std::make_unique<FakeOutput>(*this, path);
}

Result<std::unique_ptr<OutputFile>> FakeFileSystem::createNew(const std::string& path) {
    if (beforeCreate) beforeCreate(path);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (failCreate.count(at(path))) return failure(denied());
    if (!parentIsFolder(path)) return failure(Error{"Не удаётся найти указанный путь"});
    // A link counts as something already there, even a dangling one, and is not followed.
    if (node(path)) return failure(alreadyThere());
    nodes_[at(path)] = FakeNode{expand(path)};
    nodes_[at(path)].writeTime = tick();
    created.push_back(expand(path));
    return std::make_unique<FakeOutput>(*this, path);
}

Result<std::unique_ptr<InputFile>> FakeFileSystem::openRead(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (n && !n->fileTarget.empty()) n = node(n->fileTarget);  // read through a link, as Windows does
    // A dangling link ends here as well, because the lookup of its target gave null.
    if (!n || n->folder) return failure(missing());
    if (n->locked) return failure(busy());
    opened.push_back(expand(path));
    return std::make_unique<FakeInput>(n->data());
}

Status FakeFileSystem::replace(const std::string& from, const std::string& to, bool overExisting) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* src = node(from);
    if (!src) return missing();
    if (!parentIsFolder(to)) return Error{"Не удаётся найти указанный путь"};  // MoveFileExW makes no folder
    // Denies the move whether or not a file is already at the target.
    if (failMoveTo.count(at(to))) return denied();
    if (FakeNode* dst = node(to)) {
        if (!overExisting) return alreadyThere();
        if (dst->locked || dst->folder) return busy();
        // NTFS refuses a rename over a read-only file (Wine does not); both
        // refuse one over a running program.
        if (dst->readOnly || dst->running) return denied();
    }
    // The copy is needed because src points into the map and dies with the erase. It keeps the
    // body pointer, so other names of the moved file still share its bytes.
    FakeNode moved = *src;
    moved.path = expand(to);
    // Erasing comes before inserting: for a rename that changes only letter case both keys are
    // equal, and the other order would delete the file just moved.
    nodes_.erase(at(from));
    nodes_[at(to)] = moved;
    replaced.push_back(expand(to));
    return std::nullopt;
}

Status FakeFileSystem::removeRaw(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (!n) return missing();
    if (n->locked) return busy();
    if (n->running) return denied();
    // A link to a folder is removed without regard to what its target holds.
    if (n->folder && !n->link && !childrenKeys(at(path)).empty()) return Error{"Папка не пуста"};
    // DeleteFileW refuses a read-only file, RemoveDirectoryW a read-only folder
    // (NTFS; Wine removes such a folder all the same).
    if (n->readOnly) return denied();
    // Success is reported and the node stays, so a caller learns the truth only by looking the
    // path up again, as removeAll does.
    if (n->deleteLies) return std::nullopt;
    if (n->link) links_.erase(key(n->path));  // what is made there later is no longer the target's
    // Runs while the node still exists and the lock is held; the mutex is recursive, so the hook
    // may call back into the file system from this thread.
    if (onRemove) onRemove(n->path);
    nodes_.erase(at(path));
    return std::nullopt;
}

// As the Win32 layer does: the attribute cleared for a second attempt and put
// back on whatever stays.
Status FakeFileSystem::removeOne(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto err = removeRaw(path);
    FakeNode* n = node(path);
    // Only a refused removal of a read-only node gets a second attempt. If the file is locked too,
    // that attempt also fails and the attribute returns.
    if (!err || !n || !n->readOnly) return err;
    n->readOnly = false;
    if (!(err = removeRaw(path))) return std::nullopt;
    // n is still valid: a removal that fails has erased nothing.
    n->readOnly = true;
    return err;
}

// As DeleteFileW, with the read-only attribute handled as removeOne does.
Status FakeFileSystem::removeFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (!n) return missing();
    if (n->folder) return denied();
    return removeOne(path);
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING, for files (the setup renames
// no folder): a running program goes, a file held without sharing does not.
Status FakeFileSystem::renameFile(const std::string& from, const std::string& to) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* src = node(from);
    if (!src || src->folder) return missing();
    if (src->locked) return busy();
    if (!parentIsFolder(to)) return Error{"Не удаётся найти указанный путь"};
    // A rename that changes only letter case is refused as well, because the lookup finds the
    // source itself. failMoveTo plays no part in this call.
    if (node(to)) return Error{"Невозможно создать файл, так как он уже существует"};
    FakeNode moved = *src;
    moved.path = expand(to);
    nodes_.erase(at(from));
    nodes_[at(to)] = moved;
    return std::nullopt;
}

Status FakeFileSystem::setReadOnly(const std::string& path, bool readOnly) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (!n) return missing();
    n->readOnly = readOnly;
    return std::nullopt;
}

// Goes on past failures: with a, b and c in a folder and b locked, a and c are removed, b stays,
// the folder is refused as not empty, and the call reports failure. A path that does not exist is
// a success, and the watcher hears nothing of it.
Status FakeFileSystem::removeAll(const std::string& path, TreeRemovalWatcher* watcher) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    FakeNode* n = node(path);
    if (!n) return std::nullopt;
    if (n->folder && !n->link) {
        if (watcher) watcher->entering(path);
        for (auto& k : childrenKeys(at(path))) {
            const std::string child = nodes_[k].path;  // a copy: removing the child frees its node
            removeAll(child, watcher);
        }
    }
    // The result is dropped, since the lookup at the end decides. That also catches a removal that
    // reported success and left the node.
    removeOne(path);
    if (watcher) watcher->dealtWith();
    return node(path) ? Status{Error{"не удалось удалить полностью"}} : Status{};
}

void FakeDrives::add(char letter, unsigned type, std::optional<uint64_t> free) {
    // The letter must be upper case: lookups convert theirs to upper case before searching, and
    // logicalDrives counts from 'A'.
    drives[letter] = Drive{type, free};
    fs_.addDrive(letter);
}

uint32_t FakeDrives::logicalDrives() {
    uint32_t mask = 0;
    // A is bit 0, so C and D together give 4 + 8 = 12.
    for (auto& [letter, d] : drives) mask |= 1u << (letter - 'A');
    return mask;
}

unsigned FakeDrives::driveType(const std::string& root) {
    auto it = drives.find(char(std::toupper(root[0])));
    return it == drives.end() ? 1 /* DRIVE_NO_ROOT_DIR */ : it->second.type;
}

std::optional<uint64_t> FakeDrives::availableBytes(const std::string& path) {
    // Recorded before the checks, so questions that get no answer show up too.
    queried.push_back(path);
    // The path itself must exist, not merely its drive. A path without a drive letter gets no
    // answer.
    if (path.size() < 2 || path[1] != ':' || !fs_.exists(path)) return std::nullopt;
    auto it = drives.find(char(std::toupper(path[0])));
    if (it == drives.end()) return std::nullopt;
    return it->second.free;
}

std::map<std::string, FakeValue>* FakeRegistry::find(const std::string& key) {
    auto it = keys.find(caseFold(key));
    return it == keys.end() ? nullptr : &it->second;
}

std::optional<std::string> FakeRegistry::readString(const std::string& key, const std::string& name) {
    auto* values = find(key);
    if (!values) return std::nullopt;
    // Key paths are folded before the lookup; value names are compared as spelled.
    auto it = values->find(name);
    // A value written by setDword has type 4 and reads as absent, as does a string whose type is
    // neither 1 nor 2.
    if (it == values->end() || !it->second.isString || (it->second.type != 1 && it->second.type != 2))
        return std::nullopt;
    return it->second.text;
}

namespace {
class FakeKey : public RegistryKey {
public:
    // Refers straight into the registry's map, so writes show at once. The reference survives the
    // adding of other keys but not deleteKey on this one.
    explicit FakeKey(std::map<std::string, FakeValue>& values) : values_(values) {}
    void setString(const std::string& name, const std::string& value) override {
        values_[name] = FakeValue{true, value, 0, 1};
    }
    void setDword(const std::string& name, uint32_t value) override {
        values_[name] = FakeValue{false, "", value, 4};
    }

private:
    std::map<std::string, FakeValue>& values_;
};
}  // namespace

Result<std::unique_ptr<RegistryKey>> FakeRegistry::createKey(const std::string& key) {
    if (failCreate) return failure(Error{"Отказано в доступе"});
    // Opens or creates: an existing key keeps its values.
    return std::make_unique<FakeKey>(keys[caseFold(key)]);
}

// Removes this one entry. Keys below it are entries of their own in the flat map and stay.
void FakeRegistry::deleteKey(const std::string& key) { keys.erase(caseFold(key)); }

std::string FakeEnvironment::variable(const std::string& name) {
    // Names keep their spelling in vars, so a scan that ignores case replaces a lookup. An unset
    // variable and an empty one give the same answer.
    for (auto& [k, v] : vars)
        if (equalFold(k, name)) return v;
    return "";
}

void FakeClock::sleepMs(uint32_t ms) {
    sleeps.push_back(ms);
    // No time passes; the hook is where a test changes the machine as if something had happened
    // during the sleep.
    if (onSleep) onSleep();
}

bool FakeProcesses::exists(uint32_t pid) const {
    return std::any_of(running.begin(), running.end(), [&](auto& p) { return p.pid == pid; });
}

std::vector<uint32_t> FakeProcesses::list() {
    std::vector<uint32_t> ids;
    for (auto& p : running) ids.push_back(p.pid);
    return ids;
}

std::string FakeProcesses::imagePath(uint32_t pid) {
    for (auto& p : running)
        if (p.pid == pid) return p.path;
    return "";
}

void FakeProcesses::terminate(uint32_t pid, uint32_t waitMs) {
    if (!exists(pid)) return;
    // Logged for a process that ignores the request too; an unknown pid leaves no trace in the
    // log.
    log.push_back("terminate " + std::to_string(pid) + " wait " + std::to_string(waitMs));
    std::erase_if(running, [&](auto& p) { return p.pid == pid && !p.ignoresTerminate; });
}

void FakeProcesses::waitForExit(uint32_t pid, uint32_t waitMs) {
    if (!exists(pid)) return;
    log.push_back("wait " + std::to_string(pid) + " " + std::to_string(waitMs));
    // The process does not end by itself here: it stays in running unless the hook takes it out.
    if (onWaitForExit) onWaitForExit();
}

Status FakeProcesses::start(const std::string& program, const std::string& commandLine,
                            const std::string& workFolder, bool nullStdio) {
    // Logged before startError is looked at, so failed attempts appear as well. Nothing is added
    // to running.
    log.push_back("start " + program + " | " + commandLine + " | " + workFolder + (nullStdio ? " | null" : ""));
    return startError ? Status{*startError} : Status{};
}

Result<std::string> FakeProcesses::startAndHear(const std::string& program, const std::string& commandLine,
                                                const std::string& workFolder) {
    // With startError set, copyRuns is not called.
    if (Status err = start(program, commandLine, workFolder, false)) return failure(*err);
    return copyRuns ? copyRuns(commandLine) : heard;
}

namespace {

class FakeSessionLock : public SessionLock {
public:
    FakeSessionLock(FakeSessionObjects& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    // The lock lasts as long as this object, and its end writes to the owner, so the
    // FakeSessionObjects must outlive the locks it hands out.
    ~FakeSessionLock() override {
        owner_.held.erase(name_);
        owner_.log.push_back("release " + name_);
    }

private:
    FakeSessionObjects& owner_;
    std::string name_;
};

}  // namespace


Result<LockAttempt> FakeSessionObjects::takeLock(const std::string& name, uint32_t waitMs) {
    log.push_back("take " + name + " " + std::to_string(waitMs));
    if (failLock) return failure(*failLock);
    // Another thread of ours: a Win32 mutex makes it wait as for another
    // process, and a host test has no second thread to let go of it.
    if (holds(name)) return waitMs == 0 ? Result<LockAttempt>(LockAttempt{}) : fail("fake: waits for itself");
    auto other = others.find(name);
    if (other != others.end() && other->second == Other::Holds) {
        // An attempt without a lock means the name is held elsewhere and the caller did not want
        // to wait.
        if (waitMs == 0) return LockAttempt{};
        // Any waitMs other than 0 gets the lock in the end; there is no timeout.
        if (onWait) onWait();
        other = others.find(name);  // onWait may have changed who holds it
    }
    LockOutcome outcome = LockOutcome::Taken;
    // An entry still at Holds after the wait means its holder has let go, and gives Taken. Died
    // gives TakenOver, even with waitMs 0. The entry goes in both cases, so the next take finds no
    // other process.
    if (other != others.end()) {
        if (other->second == Other::Died) outcome = LockOutcome::TakenOver;
        others.erase(other);
    }
    held.insert(name);
    return LockAttempt{outcome, std::make_unique<FakeSessionLock>(*this, name)};
}


std::string FakeSelf::absolutePath(const std::string& path) {
    return winpath::isAbsolute(path) ? path : winpath::join({currentFolder, path});
}

std::optional<std::string> FakeShellLinks::knownFolderPath(KnownFolder id) {
    auto it = folders.find(id);
    if (it == folders.end()) return std::nullopt;
    return it->second;
}

// What the shell's link object answers when the link's folder is not there.
constexpr int32_t kLinkFolderMissing = int32_t(0x80070003);

// Steps in the Windows layer's order: the first failing one ends the write,
// and the link's parent folders are made only once every step before Save
// has succeeded; Save then needs that folder, as the shell's link object does.
std::optional<LinkFailure> FakeShellLinks::save(const std::string& linkPath, const Shortcut& link) {
    for (LinkStep step : {LinkStep::CreateObject, LinkStep::SetPath, LinkStep::SetWorkingDirectory,
                          LinkStep::SetDescription, LinkStep::SetIconLocation, LinkStep::QueryPersistFile}) {
        auto it = results.find(step);
        // HRESULTs below zero are failures, so a step set to 1 still succeeds.
        if (it != results.end() && it->second < 0) return LinkFailure{step, it->second};
    }
    std::string parent = winpath::parent(linkPath);
    // The result is ignored on purpose of the later check: if the folder could not be made, the
    // stat before Save finds it missing and the write fails there.
    if (fs) fs->makeFolders(parent);
    auto it = results.find(LinkStep::Save);
    int32_t hr = it == results.end() ? 0 : it->second;
    if (linkPath == failSaveOf) hr = int32_t(0x80070005);
    // Applies only while Save would still succeed, so a failure set by the test keeps its own
    // code. Cast to int32_t, 0x80070003 is negative and is caught by the next test.
    if (hr >= 0 && fs && !(fs->stat(parent) && fs->stat(parent)->isFolder)) hr = kLinkFolderMissing;
    if (hr < 0) return LinkFailure{LinkStep::Save, hr};
    if (fs) fs->addFile(linkPath, "lnk");
    saved[linkPath] = link;
    return std::nullopt;
}

namespace {
class FakeProgramImage : public ProgramImage {
public:
    // Holds its own copy of the resources, so the spans handed out last as long as this object,
    // whatever a test does to programs later.
    explicit FakeProgramImage(FakeProgramImages::Resources resources) : resources_(std::move(resources)) {}
    std::span<const uint8_t> resource(uint16_t type, const std::string& name) override {
        auto it = resources_.find({type, name});
        if (it == resources_.end()) return {};
        return {reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size()};
    }

private:
    FakeProgramImages::Resources resources_;
};
}  // namespace

Result<std::unique_ptr<ProgramImage>> FakeProgramImages::open(const std::string& path) {
    opened.push_back(path);
    FakeNode* n = fs_.node(path);
    if (!n || n->folder) return failure(missing());
    // The whole content is the key, so one changed byte makes the file no program.
    auto it = programs.find(n->data());
    if (it == programs.end()) return failure(Error{"%1 не является приложением Win32"});
    return std::make_unique<FakeProgramImage>(it->second);
}

FakeMachine::FakeMachine() {
    drives.add('C', kDriveFixed, uint64_t(100) << 30);
    env.vars = {{"SystemDrive", "C:"},
                {"APPDATA", "C:\\Users\\u\\AppData\\Roaming"},
                {"USERPROFILE", "C:\\Users\\u"}};
    // These folders are only named, not made: they appear on the disk when a link is first saved
    // there.
    shell.folders = {{KnownFolder::Programs, "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
                     {KnownFolder::Desktop, "C:\\Users\\u\\Desktop"}};
    shell.fs = &fs;
    // To let images open this file as a program, a test adds an entry for exactly this content to
    // images.programs.
    fs.addFile(self.exe, "setup-binary");
    fs.addFolder(self.temp);
}

InstallFolder FakeMachine::folder(const std::string& text) {
    FolderResolution resolved = resolveInstallFolder(os, text, FolderUse::Install);
    // A refusal ends the process, so callers need not check for a missing folder.
    if (!resolved.folder) {
        std::fprintf(stderr, "a test's install folder is refused: %s\n", text.c_str());
        std::abort();
    }
    return *resolved.folder;
}

InstallFolder installFolder(const std::string& text) { return FakeMachine().folder(text); }

}  // namespace vantrel::testing
