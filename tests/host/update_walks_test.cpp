#include <gtest/gtest.h>

#include "counting_file_system.h"
#include "fake_platform.h"
#include "install/apply/install.h"
#include "no_progress.h"
#include "setup_builds.h"
#include "setup_runs.h"

namespace vantrel {
namespace {

using testing::CountingFileSystem;
using testing::FakeMachine;
using Build = testing::SetupBuild;

const std::string kDir = "C:\\V";

// An update lists each folder below the installation's own once: to check
// the release's shape before anything is written; that listing also shows a
// dropped file's temporaries, and the extraction takes it when it reaches the
// folder. A folder the release no longer has is listed once, for the
// temporaries of what it held.
TEST(UpdateWalks, EachFolderIsListedOnce) {
    const Build v1{"setup-1.0", {{"Vantrel.exe", "v1"}, {"lib\\a\\keep.dll", "k"}, {"lib\\a\\old.dll", "o"},
                                 {"lib\\b\\gone.dll", "g"}, {"docs\\x.txt", "x"}}};
    const Build v2{"setup-2.0", {{"Vantrel.exe", "v2"}, {"lib\\a\\keep.dll", "k2"}, {"docs\\x.txt", "x"}}};
    FakeMachine m;
    ASSERT_FALSE(testing::runSetup(m, v1));
    m.fs.addFile(kDir + "\\lib\\a\\old.dll.new", "partial");
    m.fs.addFile(kDir + "\\lib\\b\\gone.dll.1.new", "partial");

    testing::registerSetup(m, v2);
    m.fs.addFile(m.self.exe, v2.name);
    CountingFileSystem counting(m.fs);
    Platform os{counting, m.drives, m.registry, m.env, m.clock, m.processes, m.self, m.shell, m.session, m.images};
    const std::string zip = testing::zipOf(v2.files);
    ASSERT_FALSE(install(os, testing::bytesOf(zip), m.folder(kDir), false, testing::ignoreProgress));

    EXPECT_EQ(m.fs.read(kDir + "\\lib\\a\\keep.dll"), "k2") << "the update did its work";
    for (const char* gone : {"\\lib\\a\\old.dll", "\\lib\\a\\old.dll.new", "\\lib\\b"})
        EXPECT_FALSE(m.fs.exists(kDir + gone)) << gone << ": a dropped file, its temporary, its emptied folder";
    const std::string top = testing::FakeFileSystem::key(kDir);
    for (const auto& [folder, times] : counting.listings)
        if (folder != top) EXPECT_EQ(times, 1) << folder;
    EXPECT_EQ(counting.listings[testing::FakeFileSystem::key(kDir + "\\lib\\a")], 1);
    EXPECT_EQ(counting.listings[testing::FakeFileSystem::key(kDir + "\\lib\\b")], 1);
}

}  // namespace
}  // namespace vantrel
