// The shared file-system cases against the in-memory file system.
#include "file_system_cases.h"

#include "fake_platform.h"

namespace vantrel {
namespace {

using testing::FakeFileSystem;

// Adapter through which the shared cases reach the in-memory file system. Drive C: is added in the
// constructor, before a case can ask for a folder on it. The unnamed std::string& parameters are
// left untouched: nothing here fails with a text to hand back.
class FakeSide {
public:
    FakeSide() { fs_.addDrive('C'); }
    FileSystem& fs() { return fs_; }
    std::string root() {
        fs_.addFolder("C:\\cases");
        return "C:\\cases";
    }

    class Held : public cases::HeldFile {
    public:
        // The node is dereferenced unchecked, so the file must exist; hold() sees to that and
        // returns null otherwise.
        Held(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) { fs_.node(path_)->locked = true; }
        ~Held() override {
            // Looked up afresh, since the file may have gone while it was held; then there is no
            // lock to clear.
            if (auto* n = fs_.node(path_)) n->locked = false;
        }

    private:
        FakeFileSystem& fs_;
        std::string path_;
    };
    std::unique_ptr<cases::HeldFile> hold(const std::string& file) {
        if (!fs_.exists(file)) return nullptr;
        return std::make_unique<Held>(fs_, file);
    }

    // Named as Windows names the first alias of a long name: six characters, ~1.
    std::optional<std::string> shortAlias(const std::string& path, std::string&) {
        // Spaces are dropped and nothing is added after ~1: C:\cases\Long name.txt gives LONGNA,
        // so the alias is C:\cases\LONGNA~1.
        std::string name;
        for (char c : path.substr(path.rfind('\\') + 1))
            if (c != ' ' && name.size() < 6) name += char(std::toupper(static_cast<unsigned char>(c)));
        std::string alias = path.substr(0, path.rfind('\\') + 1) + name + "~1";
        fs_.addAlias(alias, path);
        return alias;
    }

    bool link(const std::string& path, const std::string& target, std::string&) {
        fs_.addLink(path, target);
        return true;
    }

    bool fileLink(const std::string& path, const std::string& target, std::string&) {
        fs_.addFileLink(path, target);
        return true;
    }
    bool hardLink(const std::string& path, const std::string& existing, std::string&) {
        fs_.addHardLink(path, existing);
        return true;
    }

    bool differs(cases::WineDifference) const { return false; }

private:
    FakeFileSystem fs_;
};

}  // namespace

namespace cases {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, FileSystemCases, FakeSide);
}  // namespace cases
}  // namespace vantrel
