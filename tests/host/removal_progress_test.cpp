// What the removal's window is told while an interactive uninstall runs over
// the in-memory machine, in order.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/uninstall_handoff.h"
#include "core/text.h"
#include "fake_platform.h"
#include "install/apply/removal_progress.h"
#include "install/rules/product.h"
#include "unicode_case.h"
#include "zip_builder.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ZipBuilder;
using Other = testing::FakeSessionObjects::Other;

const std::string kDir = "C:\\Apps\\Vantrel";

class NoBoxes : public MessageBoxes {
public:
    int show(const std::string&, const std::string&, unsigned) override { return box::kOk; }
};

// Shows the removal as the window does, through the meter, and keeps what the
// window would have been told. Every step of the removal reads the clock,
// which moves 10 ms a reading: a removal that takes its time.
class RecordingScreen : public RemovalScreen {
public:
    struct Told {
        RemovalStatus status;
        uint64_t at;
    };
    std::vector<Told> told;
    std::vector<uint64_t> readings;  // every time the meter read the clock, in order
    int shows = 0;
    uint64_t clock = 0;
    void show(const std::function<void(RemovalProgress&)>& removal) override {
        ++shows;
        struct Meter : RemovalMeter {
            explicit Meter(RecordingScreen& screen) : screen(screen) {}
            void tell(const RemovalStatus& s) override { screen.told.push_back({s, screen.clock}); }
            uint64_t nowMs() override {
                screen.readings.push_back(screen.clock += 10);
                return screen.clock;
            }
            RecordingScreen& screen;
        } meter(*this);
        removal(meter);
        meter.finished();
    }
};

// An installation of 120 listed files in four folders, the user's data (60
// files in three folders) and runtime (a folder tree of 30 files).
struct Installed : FakeMachine {
    Installed() {
        ZipBuilder zip;
        zip.add("Vantrel.exe", "app");
        fs.addFile(kDir + "\\Vantrel.exe", "app");
        for (int i = 0; i < 119; ++i) {
            std::string name = "lib\\part" + std::to_string(i % 4) + "\\f" + std::to_string(i) + ".py";
            zip.add(name, "x");
            fs.addFile(kDir + "\\" + name, "x");
        }
        payload = zip.build();
        fs.addFile(kDir + "\\uninstall.exe", "setup");
        for (int i = 0; i < 60; ++i)
            fs.addFile(kDir + "\\data\\models\\m" + std::to_string(i % 3) + "\\w" + std::to_string(i), "w");
        for (int i = 0; i < 30; ++i)
            fs.addFile(kDir + "\\runtime\\python\\lib\\site\\p" + std::to_string(i % 5) + "\\s" + std::to_string(i), "s");
        registry.keys[caseFold(product::kUninstallKey)]["InstallLocation"] = {true, kDir};
    }
    std::vector<uint8_t> payload;
    NoBoxes boxes;
    RecordingScreen screen;
};

// The clock readings from due (the interval since the last tell passed) up
// to the next tell: steps that found the interval passed and told nothing.
std::ptrdiff_t stepsWithNothingTold(const std::vector<uint64_t>& readings, uint64_t due, uint64_t toldAt) {
    return std::lower_bound(readings.begin(), readings.end(), toldAt) -
           std::lower_bound(readings.begin(), readings.end(), due);
}

TEST(RemovalProgress, TellsTheWaitThenStepsForwardToTheTotal) {
    struct Case {
        const char* keep;
        bool busy;  // another install or removal holds the lock at first
    } cases[] = {{"false", true}, {"true", false}, {"false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--keep ") + c.keep + (c.busy ? ", lock busy" : ""));
        Installed m;
        if (c.busy) {
            m.session.others[product::operationLockName()] = Other::Holds;
        }
        uninstallRun(m.os, m.boxes, m.payload, {"--uninstall-run", "--dir", kDir, "--keep", c.keep, ""}, m.screen);
        ASSERT_EQ(m.screen.shows, 1);
        EXPECT_EQ(m.fs.exists(kDir + "\\data\\models\\m2\\w59"), std::string(c.keep) == "true");
        const auto& told = m.screen.told;
        ASSERT_GE(told.size(), 3u);

        // Waiting first (for the other operation too when there is one), then removing, then done.
        EXPECT_EQ(told.front().status.phase, RemovalPhase::Preparing);
        std::vector<RemovalPhase> phases;
        for (const auto& t : told)
            if (phases.empty() || phases.back() != t.status.phase) phases.push_back(t.status.phase);
        std::vector<RemovalPhase> expected = {RemovalPhase::Preparing, RemovalPhase::Removing, RemovalPhase::Done};
        if (c.busy)
            expected = {RemovalPhase::Preparing, RemovalPhase::WaitingForOther, RemovalPhase::Preparing,
                        RemovalPhase::Removing, RemovalPhase::Done};
        EXPECT_EQ(phases, expected);

        // Never backwards, one total throughout, the end at the total.
        const uint64_t total = told.back().status.total;
        EXPECT_EQ(told.back().status.done, total);
        bool sawData = false;
        uint64_t lastDone = 0, lastAt = 0, removingTells = 0;
        for (const auto& t : told) {
            if (t.status.phase != RemovalPhase::Removing) continue;
            ++removingTells;
            EXPECT_EQ(t.status.total, total);
            EXPECT_GE(t.status.done, lastDone) << "backwards";
            EXPECT_LE(t.status.done, total);
            // Never more than ten times a second, and told at the first step
            // that finds the interval passed: none lets it go by untold.
            if (lastAt) {
                EXPECT_GE(t.at - lastAt, RemovalMeter::kIntervalMs);
                EXPECT_EQ(stepsWithNothingTold(m.screen.readings, lastAt + RemovalMeter::kIntervalMs, t.at), 0)
                    << "between the tells at " << lastAt << " and " << t.at << " ms";
            }
            lastDone = t.status.done;
            lastAt = t.at;
            EXPECT_TRUE(t.status.folder.starts_with(kDir)) << t.status.folder;
            if (t.status.folder.starts_with(kDir + "\\data\\models\\m")) sawData = true;
        }
        EXPECT_GT(removingTells, 10u);
        // The count is the work: what goes, the data's entries when it goes,
        // the folders swept; the last step told before the end is near the total.
        const uint64_t listed = 120 + 1 /* uninstall.exe */;
        const uint64_t dataEntries = 1 + 1 + 3 + 60, runtimeEntries = 1 + 4 + 5 + 30;
        EXPECT_GE(total, listed + (std::string(c.keep) == "false" ? dataEntries + runtimeEntries : 0));
        EXPECT_GE(lastDone + 12, total) << "counted more than the removal did";
        if (std::string(c.keep) == "false") EXPECT_TRUE(sawData) << "the data's folders named while they are emptied";
    }
}

TEST(RemovalProgress, TheQuietRemovalShowsNothing) {
    Installed m;
    uninstallRun(m.os, m.boxes, m.payload, {"--uninstall-run", "--dir", kDir, "--keep", "false", "--quiet"},
                 m.screen);
    EXPECT_EQ(m.screen.shows, 0);
    EXPECT_FALSE(m.fs.exists(kDir));
}

}  // namespace
}  // namespace vantrel
