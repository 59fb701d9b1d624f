// A removal that had to wait for an install: the install runs whole while
// the removal's starter (uninstall.exe of that installation) is still
// running, and the removal then takes the installation as the install left
// it, not the release the removal's own copy was made from.
#include <gtest/gtest.h>

#include <deque>

#include "app/uninstall_handoff.h"
#include "core/text.h"
#include "fake_platform.h"
#include "install/apply/install.h"
#include "install/rules/product.h"
#include "no_progress.h"
#include "scripted_boxes.h"
#include "setup_builds.h"
#include "setup_runs.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::Files;
using Paths = std::vector<std::string>;

const std::string kDir = "C:\\V";
const std::string kUninstaller = "C:\\V\\uninstall.exe";
const std::string kCopy = "C:\\Users\\u\\AppData\\Local\\Temp\\Vantrel-uninstall-4242.exe";
constexpr uint32_t kStarter = 4242;

// A release and its payload's bytes.
struct Release : testing::SetupBuild {
    std::string bytes() const { return testing::zipOf(files); }
    std::span<const uint8_t> payload(const std::string& zip) const { return testing::bytesOf(zip); }
};

const Release kR1{"setup-1", {{"Vantrel.exe", "v1"}, {"a.txt", "a1"}, {"lib\\old.dll", "old"}, {"VERSION", "1"}}};
const Release kR2{"setup-2", {{"Vantrel.exe", "v2"}, {"a.txt", "a2"}, {"lib\\new.dll", "new"},
                              {"models\\catalog.json", "{}"}, {"VERSION", "2"}}};

struct Machine : FakeMachine {
    testing::ScriptedBoxes boxes;

    Status installAs(const Release& r) {
        // The install is the user's download, run while this machine's self
        // is the removal's copy.
        self.exe = "C:\\Users\\u\\Downloads\\" + r.name + ".exe";
        return testing::runSetup(*this, r, kDir);
    }
    // What is left of the installation folder, sorted.
    Paths left() {
        Paths tree = fs.tree(kDir);
        std::sort(tree.begin(), tree.end());
        return tree;
    }
};

// Release 1 is installed; its uninstall.exe started a removal whose copy now
// waits for the lock, held by an install of release 2. The starter stays
// running until the copy holds the lock (it is the quiet uninstall a script
// waits for, or the interactive one), so uninstall.exe is a running program
// all through the install. change() is what that install does; the removal
// then runs from the copy of release 1.
void removeAfterWaiting(Machine& m, bool keep, bool quiet, const std::function<void()>& change) {
    ASSERT_FALSE(m.installAs(kR1));
    m.fs.addFile(kCopy, kR1.name);
    m.fs.node(kUninstaller)->running = true;
    m.processes.running = {{kStarter, kUninstaller}};
    const std::string lock = product::operationLockName();
    m.session.others[lock] = testing::FakeSessionObjects::Other::Holds;
    m.session.onWait = [&] {
        change();
        m.session.others.erase(lock);  // the install ends and lets go
    };
    // The starter ends once the copy holds the lock, from wherever its file is now.
    m.processes.onWaitForExit = [&] {
        m.processes.running.clear();
        for (const std::string& path : m.fs.tree(kDir))
            if (auto* n = m.fs.node(path)) n->running = false;
    };
    m.self.exe = kCopy;
    std::string zip = kR1.bytes();
    Args args = {"--uninstall-run", "--dir", kDir, "--keep", keep ? "true" : "false", "--wait",
                 std::to_string(kStarter), quiet ? "--quiet" : ""};
    uninstallRun(m.os, m.boxes, kR1.payload(zip), args);
}

TEST(RemovalAfterWaiting, TakesTheInstallationAsTheInstallLeftIt) {
    struct Case {
        const char* name;
        bool keep, quiet;
        Paths left;
        std::vector<std::string> shown;
    } cases[] = {
        {"data removed, reported", false, false, {}, {"Vantrel удалена."}},
        {"quiet, data kept", true, true, {"C:\\V\\config", "C:\\V\\config\\settings.env", "C:\\V\\data",
                                          "C:\\V\\data\\chat.json"}, {}},
        {"data kept, reported", true, false,
         {"C:\\V\\config", "C:\\V\\config\\settings.env", "C:\\V\\data", "C:\\V\\data\\chat.json"},
         {"Vantrel удалена. Данные остались в\nC:\\V\n\nПри повторной установке в эту папку они подхватятся."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Status installed = makeError("not run");
        removeAfterWaiting(m, c.keep, c.quiet, [&] {
            m.fs.addFile("C:\\V\\config\\settings.env", "PORT=1");
            m.fs.addFile("C:\\V\\data\\chat.json", "hi");
            installed = m.installAs(kR2);
        });
        EXPECT_FALSE(installed) << "the install under way is never broken: " << installed->text;
        EXPECT_EQ(m.left(), c.left);
        EXPECT_EQ(m.registry.find(product::kUninstallKey), nullptr);
        EXPECT_EQ(m.boxes.texts(), c.shown);
    }
}

// The list is read from the installation when the lock is held; only when
// its uninstall.exe cannot tell (missing, damaged, another program) does the
// copy's own payload stand in. And the report names program files that stay.
TEST(RemovalAfterWaiting, FallsBackToItsOwnPayloadAndNamesProgramFilesLeft) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> change;
        Paths left;
        std::string shown;
    } cases[] = {
        {"uninstall.exe missing",
         [](Machine& m) {
             m.fs.node(kUninstaller)->running = false;
             m.fs.removeAll(kUninstaller);
         },
         {},
         "Vantrel удалена."},
        {"uninstall.exe not a setup of ours",
         [](Machine& m) {
             m.fs.node(kUninstaller)->running = false;
             m.fs.node(kUninstaller)->data() = "another program";
         },
         {},
         "Vantrel удалена."},
        // The starter's uninstall.exe, set aside by the update, still lists
        // the file the update dropped: it goes too, and so does the
        // interrupted write's temporary, the installation's own.
        {"a dropped file the update could not remove, and an interrupted write",
         [](Machine& m) {
             ASSERT_FALSE(m.installAs(kR2));
             m.fs.addFile("C:\\V\\lib\\old.dll", "old");
             m.fs.addFile("C:\\V\\a.txt.new", "half");
             m.fs.addFile("C:\\V\\notes\\mine.txt", "the user's own");
         },
         {"C:\\V\\notes", "C:\\V\\notes\\mine.txt"},
         "Vantrel удалена."},
        {"a dropped file only the removal's own release lists",
         [](Machine& m) {
             ASSERT_FALSE(m.installAs(kR2));
             m.fs.node("C:\\V\\uninstall.exe.old")->running = false;
             m.fs.removeAll("C:\\V\\uninstall.exe.old");
             m.fs.addFile("C:\\V\\lib\\old.dll", "old");
         },
         {"C:\\V\\lib", "C:\\V\\lib\\old.dll"},
         "Не удалось удалить Vantrel полностью: в папке\nC:\\V\nостались её файлы: lib\\old.dll\n\n"
         "Удалите их вручную."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        removeAfterWaiting(m, false, false, [&] { c.change(m); });
        EXPECT_EQ(m.left(), c.left);
        ASSERT_EQ(m.boxes.shown.size(), 1u);
        EXPECT_EQ(m.boxes.shown[0].text, c.shown);
    }
}

}  // namespace
}  // namespace vantrel
