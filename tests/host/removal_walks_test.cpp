#include <gtest/gtest.h>

#include <map>

#include "counting_file_system.h"
#include "fake_platform.h"
#include "install/apply/removal.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

using testing::CountingFileSystem;
using testing::FakeMachine;

// A meter that shows nothing: with it the removal counts what its trees hold, as the window's does.
struct UnseenMeter : RemovalMeter {
    void tell(const RemovalStatus&) override {}
    uint64_t nowMs() override { return 0; }
};

// A removal lists each folder of the installation at most twice: once in the
// sweep of the temporaries before the lists go (whose walk tells what
// stayed), once in the sweep of the empty folders (whose walk tells the
// report what is left). The installation's own folder is listed once more,
// for its setup copies, the lists of what goes. Nothing behind a link is listed.
TEST(RemovalWalks, EachFolderIsListedAtMostTwice) {
    struct Case {
        bool keepData;
        bool incomingCopy;  // an interrupted install's copy: the temporaries go before the lists
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "keepData " << c.keepData << ", incoming copy " << c.incomingCopy);
        FakeMachine m;
        const std::vector<std::string> files = {"Vantrel.exe", "lib\\a\\b\\x.dll", "lib\\c\\y.dll", "config\\catalog.json"};
        std::vector<RelativeName> shipped;
        for (const std::string& f : files) {
            m.fs.addFile("C:\\V\\" + f, "p");
            shipped.push_back(*RelativeName::of(f));
        }
        m.fs.addFile("C:\\V\\lib\\a\\b\\x.dll.new", "partial");
        m.fs.addFile("C:\\V\\uninstall.exe", "u");
        if (c.incomingCopy) m.fs.addFile("C:\\V\\uninstall.exe.new", "u2");
        m.fs.addFile("C:\\V\\data\\chats\\c.db", "chat");
        m.fs.addFile("C:\\V\\runtime\\python\\Lib\\os.py", "py");
        m.fs.addFile("D:\\Elsewhere\\deep\\z.bin", "theirs");
        m.fs.addLink("C:\\V\\lib\\linked", "D:\\Elsewhere");

        CountingFileSystem counting(m.fs);
        Platform os{counting, m.drives, m.registry, m.env, m.clock, m.processes, m.self, m.shell, m.session, m.images};
        UnseenMeter meter;
        ASSERT_FALSE(uninstall(os, shipped, m.folder("C:\\V"), c.keepData, meter));
        EXPECT_FALSE(m.fs.exists("C:\\V\\lib\\a")) << "the removal did its work";
        EXPECT_TRUE(m.fs.exists("D:\\Elsewhere\\deep\\z.bin"));

        const std::string top = testing::FakeFileSystem::key("C:\\V");
        ASSERT_FALSE(counting.listings.empty());
        for (const auto& [folder, times] : counting.listings) {
            EXPECT_LE(times, folder == top ? 3 : 2) << folder;
            EXPECT_FALSE(folder.starts_with(testing::FakeFileSystem::key("D:\\Elsewhere"))) << "entered a link";
            EXPECT_FALSE(folder.starts_with(testing::FakeFileSystem::key("C:\\V\\lib\\linked"))) << "entered a link";
        }
        EXPECT_EQ(counting.listings[testing::FakeFileSystem::key("C:\\V\\lib\\a\\b")], 2);
    }
}

}  // namespace
}  // namespace vantrel
