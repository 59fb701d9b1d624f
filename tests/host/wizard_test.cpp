/*
 * Checks the setup window's arithmetic, texts and decisions without opening a window. The
 * functions that fit text get their measure from the test, so limits count characters or a fixed
 * width per character, not a real font. beginInstall turns what the user typed into a folder, or
 * into no value when it refuses or a question is declined; finishInstall takes the outcome and
 * either reports it or starts the application. Both talk to the user through ScriptedBoxes, which
 * supplies the listed answers and records what was shown. State in a FakeMachine lasts for the
 * whole test, so a later call on the same machine sees what an earlier one changed.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "scripted_boxes.h"
#include "wizard/decisions.h"
#include "wizard/layout.h"
#include "wizard/path_ellipsis.h"
#include "core/text.h"
#include "wizard/wrap.h"

namespace vantrel {
namespace {

using testing::FakeMachine;
using testing::ScriptedBoxes;

// The line as the window would show it with room enough for any folder.
using vantrel::freeSpaceLine;
// The using declaration above is needed because this overload, declared in the inner namespace,
// would otherwise hide the five-argument function from the tests that pass a limit and a measure.
FreeSpaceLine freeSpaceLine(const std::string& folder, uint64_t freeBytes, bool update) {
    return vantrel::freeSpaceLine(folder, freeBytes, update, 0, nullptr);
}
namespace layout = wizard_layout;
// The shift is done in 64 bits, and products such as 900 * GiB stay in 64 bits; a plain int would
// overflow.
constexpr uint64_t GiB = uint64_t(1) << 30;

// Sizes scale by dpi / 96 and fonts by dpi / 72, rounded to the nearest pixel: 13 points at 120
// dpi is 21.67, hence 22. Font heights are negative because Windows reads a negative height as the
// height of the characters, not of the whole line cell.
TEST(WizardLayout, ScalingAndFontsAtCommonDpis) {
    struct Case {
        int32_t dpi, width, height, regular, heading, limit;
    } cases[] = {{96, 580, 372, -12, -17, 528}, {120, 725, 465, -15, -22, 661}, {144, 870, 558, -18, -26, 794}};
    for (auto& c : cases) {
        EXPECT_EQ(layout::px(layout::kClientWidth, c.dpi), c.width) << c.dpi;
        EXPECT_EQ(layout::px(layout::kClientHeight, c.dpi), c.height) << c.dpi;
        EXPECT_EQ(layout::fontHeight(9, c.dpi), c.regular) << c.dpi;
        EXPECT_EQ(layout::fontHeight(13, c.dpi), c.heading) << c.dpi;
        // The 4 pixels come off after scaling and do not grow with the dpi: the width is 532 at 96
        // dpi, so 120 dpi gives 665 - 4 = 661. Scaling 528 instead would give 660.
        EXPECT_EQ(layout::px(layout::kDescriptionWidth, c.dpi) - 4, c.limit) << c.dpi;
    }
    EXPECT_EQ(layout::px(452, 120), 565);
    EXPECT_EQ(layout::px(104, 120), 130);
    EXPECT_EQ(layout::px(14, 144), 21);
}

// Odd differences tell truncation from flooring: (500 - 597) / 2 is -48.5 and must become -48,
// where flooring would give -49.
TEST(WizardLayout, CentringTruncatesTowardZero) {
    EXPECT_EQ(layout::centred(1920, 596), 662);
    EXPECT_EQ(layout::centred(1921, 596), 662);
    EXPECT_EQ(layout::centred(500, 597), -48) << "a small screen gives a negative position";
    EXPECT_EQ(layout::centred(500, 598), -49);
}

// Controls are addressed here by their position in the array, so inserting or reordering one means
// changing these indexes too.
TEST(WizardLayout, TwelveControlsWithIdsAndTexts) {
    const auto& c = layout::controls();
    EXPECT_EQ(std::string(c[3].className), "EDIT");
    EXPECT_EQ(c[10].id, 1);
    EXPECT_EQ(c[11].id, 2);
    // The window tells the folder's edit and the Browse button by their ids:
    // each has one, and no other control shares it.
    for (const int addressed : {3, 4}) {
        SCOPED_TRACE(addressed);
        // kIdNone is ruled out first, as it marks a control that has no id of its own and could
        // not be looked up by it.
        EXPECT_NE(c[addressed].id, layout::kIdNone);
        for (size_t i = 0; i < c.size(); ++i)
            if (i != size_t(addressed)) EXPECT_NE(c[i].id, c[addressed].id) << "control " << i;
    }
    EXPECT_EQ(std::string(c[9].className), "msctls_progress32");
    EXPECT_EQ(layout::windowTitle(false), "Установка Vantrel");
    EXPECT_EQ(layout::windowTitle(true), "Обновление Vantrel");
    EXPECT_EQ(layout::heading(), "Vantrel 1.0.0");
    EXPECT_EQ(layout::mainButton(true), "Обновить");
    EXPECT_EQ(layout::mainButton(false), "Установить");
}

// Every character is 10 pixels wide.
int32_t tenPerChar(const std::u16string& s) { return int32_t(s.size()) * 10; }

// Any run of spaces, tabs or line breaks counts as one space, and text with no words gives an
// empty string. A line may fill the limit exactly: "aaa bbb" is 7 characters, 70 pixels, so it
// fits in 70 and splits at 69. A word wider than the limit takes a line of its own and runs over.
// The Cyrillic case is 10 characters but 19 bytes in UTF-8, so it stays on one line only if UTF-16
// units are measured.
TEST(Wrap, GreedyLinesThatNeverBreakAWord) {
    struct Case {
        const char* text;
        int32_t limit;
        const char* expected;
    } cases[] = {
        {"", 100, ""},
        {" \t\r\n ", 100, ""},
        {"word", 10, "word"},
        {"  two   words\r\nhere\t", 1000, "two words here"},
        {"aaa bbb ccc", 70, "aaa bbb\r\nccc"},
        {"aaa bbb ccc", 69, "aaa\r\nbbb\r\nccc"},
        {"a verylongwordindeed b", 50, "a\r\nverylongwordindeed\r\nb"},
        {"Чат рисует", 100, "Чат рисует"},
    };
    for (auto& c : cases) EXPECT_EQ(wrapText(c.text, c.limit, tenPerChar), c.expected) << c.text << " @" << c.limit;
}

// The warning compares the exact byte count, while the text shows rounded gigabytes. So 59.6 GiB
// reads as 60 and still warns, and exactly 60 GiB shows the same number without a warning. An
// update does not warn even at 1 GiB.
TEST(FreeSpace, LineAndWarning) {
    auto low = freeSpaceLine("D:\\Vantrel", uint64_t(59.6 * GiB), false);
    EXPECT_EQ(low.text, "Будет установлено в D:\\Vantrel · свободно 60 ГБ — мало, нужно около 60 ГБ");
    EXPECT_TRUE(low.warns);
    EXPECT_TRUE(paintsWarning(low.text, false));
    auto exact = freeSpaceLine("D:\\Vantrel", 60 * GiB, false);
    EXPECT_EQ(exact.text, "Будет установлено в D:\\Vantrel · свободно 60 ГБ");
    EXPECT_FALSE(exact.warns);
    auto update = freeSpaceLine("D:\\Vantrel", GiB, true);
    EXPECT_FALSE(update.warns);
    EXPECT_FALSE(paintsWarning(update.text, true));
    EXPECT_EQ(freeSpaceLine("D:\\Vantrel", 0, false).text,
              "Будет установлено в D:\\Vantrel · свободно 0 ГБ — мало, нужно около 60 ГБ");
    // paintsWarning is given the finished text and not the warns flag, so the two can disagree:
    // this folder has 900 GiB free.
    EXPECT_TRUE(paintsWarning(freeSpaceLine("D:\\мало места", 900 * GiB, false).text, false))
        << "a folder named with the word colours the line too";
    EXPECT_EQ(freeSpaceLine("D:\\V", uint64_t(2.5 * GiB), true).text, "Будет установлено в D:\\V · свободно 2 ГБ")
        << "halves to even";
}

// The folder has to go into the line as data, never as part of a format string: there %s or %d
// would ask for arguments that were not passed, and %% would shrink to a single percent sign.
TEST(FreeSpace, MarkersInsideTheFolderStayAsTyped) {
    for (std::string folder : {"C:\\%dropbox%\\Vantrel", "C:\\%s\\%d\\Vantrel", "C:\\%.0f%%\\Vantrel", "C:\\100%%"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(freeSpaceLine(folder, 72 * GiB, false).text, "Будет установлено в " + folder + " · свободно 72 ГБ");
    }
}

// Widths in characters: one "pixel" per code point, so the limits read as lengths.
int32_t characters(const std::u16string& text) { return int32_t(text.size()); }

// Elements are dropped from the middle, with the volume and the last name kept longest; for a
// network path the volume is the server and share together. At limit 22 the result
// "D:\…\Нейросети\Vantrel" is 3 + 1 + 1 + 9 + 1 + 7 = 22 characters, an exact fit. When even the
// volume, the ellipsis and the last name are too long, only the end of the name remains after the
// ellipsis. The ellipsis alone is the floor: it is returned at limit 0 although it does not fit.
TEST(PathEllipsis, KeepsTheVolumeAndAsManyLastElementsAsFit) {
    struct Case {
        const char* path;
        size_t limit;
        const char* shown;
    } cases[] = {
        {"D:\\Программы\\Нейросети\\Vantrel", 100, "D:\\Программы\\Нейросети\\Vantrel"},
        {"D:\\Программы\\Нейросети\\Vantrel", 22, "D:\\…\\Нейросети\\Vantrel"},
        {"D:\\Программы\\Нейросети\\Vantrel", 14, "D:\\…\\Vantrel"},
        {"D:\\Программы\\Нейросети\\Vantrel", 5, "…trel"},
        {"\\\\server\\share\\Отдел\\Vantrel", 24, "\\\\server\\share\\…\\Vantrel"},
        {"D:\\Vantrel", 4, "…rel"},
        {"D:\\Очень-длинное-имя", 5, "…-имя"},
        {"D:\\Vantrel", 0, "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::to_string(c.limit));
        // The length is taken in UTF-16 units because a byte count would charge each Cyrillic
        // letter twice and the ellipsis three times.
        std::string shown = pathEllipsis(c.path, [&](const std::string& s) { return toUtf16(s).size() <= c.limit; });
        EXPECT_EQ(shown, c.shown);
    }
}

// Only the folder shrinks. The opening words take 20 characters and the tail 43, so with the 52 of
// the folder the full line is 115: it fits in 200 and must be shortened for the other limits. At
// 66 just 3 characters are left for the folder.
TEST(FreeSpace, ALongFolderGivesWayToTheAmountAndTheWarning) {
    const std::string folder = "D:\\Программы\\Нейросети\\Генерация изображений\\Vantrel";
    const std::string tail = " · свободно 12 ГБ — мало, нужно около 60 ГБ";
    auto full = freeSpaceLine(folder, 12 * GiB, false);
    for (int32_t limit : {200, 100, 90, 66}) {
        SCOPED_TRACE(limit);
        auto fitted = freeSpaceLine(folder, 12 * GiB, false, limit, characters);
        EXPECT_LE(characters(toUtf16(fitted.text)), limit);
        EXPECT_TRUE(fitted.text.starts_with("Будет установлено в ")) << fitted.text;
        EXPECT_TRUE(fitted.text.ends_with(tail)) << fitted.text;
        EXPECT_TRUE(fitted.warns);
        EXPECT_TRUE(paintsWarning(fitted.text, false));
        if (limit >= characters(toUtf16(full.text))) EXPECT_EQ(fitted.text, full.text);
        else EXPECT_NE(fitted.text.find("…"), std::string::npos) << fitted.text;
    }
    // At 100 the folder has 100 - 63 = 37 characters. The last two names behind the volume and the
    // ellipsis need 34; one more name would need 44.
    EXPECT_EQ(freeSpaceLine(folder, 12 * GiB, false, 100, characters).text,
              "Будет установлено в D:\\…\\Генерация изображений\\Vantrel" + tail);
}

// Only text that begins with a drive letter, a colon and a backslash is taken. A network path is
// refused as well, and so is "D:Apps", which Windows reads relative to the current folder of that
// drive. A drive further inside the text does not help.
TEST(BeginInstall, RejectsFoldersThatAreNotFullPaths) {
    for (const char* typed : {"", "Apps", "\\\\server\\share\\Apps", "   ", "D:Apps", "Apps\\C:\\x"}) {
        FakeMachine m;
        ScriptedBoxes boxes;
        EXPECT_FALSE(beginInstall(m.os, boxes, typed, false)) << typed;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Укажите полный путь к папке, например D:\\Vantrel");
        EXPECT_EQ(boxes.shown[0].style, 48u);
    }
}

// Only the \\?\ form names such a folder: a warning, and the page stays open.
TEST(BeginInstall, RefusesAFolderOnlyTheExtendedFormNames) {
    FakeMachine m;
    ScriptedBoxes boxes;
    EXPECT_FALSE(beginInstall(m.os, boxes, "\\\\?\\C:\\X\\Vantrel.", false));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.starts_with("Папку \\\\?\\C:\\X\\Vantrel. можно назвать только")) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].style, 48u);
    EXPECT_FALSE(m.fs.exists("C:\\X"));
    // The same refusal applies without the prefix: to a device name, to a device name with an
    // extension, which Windows still takes for the device, and to a name with a colon, which is
    // read as a stream of a file.
    for (const char* typed : {"C:\\X\\CON", "C:\\X\\lpt1.log", "C:\\X\\VT:stream"}) {
        SCOPED_TRACE(typed);
        ScriptedBoxes more;
        EXPECT_FALSE(beginInstall(m.os, more, typed, false));
        ASSERT_EQ(more.shown.size(), 1u);
        EXPECT_TRUE(more.shown[0].text.starts_with(std::string("Папку ") + typed + " можно назвать только"))
            << more.shown[0].text;
        EXPECT_FALSE(m.fs.exists("C:\\X"));
    }
}

TEST(BeginInstall, InstallsIntoTheFolderAsWindowsNamesIt) {
    struct Case {
        const char* typed;
        const char* folder;
    } cases[] = {
        {"  C:\\Apps\\Vantrel.  ", "C:\\Apps\\Vantrel"},
        {"\\\\?\\C:\\Apps\\Vantrel", "C:\\Apps\\Vantrel"},
        {"C:\\PROGRA~1\\Vantrel", "C:\\Program Files\\Vantrel"},
        // The user's own non-empty folder, however its end is spelt, gets the product folder.
        {"C:\\Games4.", "C:\\Games4\\Vantrel"},
        {"C:\\Games4 \\", "C:\\Games4\\Vantrel"},
        {"C:\\Games4\\.", "C:\\Games4\\Vantrel"},
    };
    for (auto& c : cases) {
        FakeMachine m;
        m.drives.add('D', 3, 900 * GiB);
        m.fs.addFolder("C:\\Program Files");
        m.fs.addAlias("C:\\PROGRA~1", "C:\\Program Files");
        // This makes C:\Games4 a folder in use that holds no Vantrel.exe, so the product gets a
        // subfolder. A folder that does hold Vantrel.exe is used as it is, as C:\V is in the next
        // test.
        m.fs.addFile("C:\\Games4\\data\\saves\\slot1.sav", "the user's save");
        ScriptedBoxes boxes;
        EXPECT_EQ(testing::folderText(beginInstall(m.os, boxes, c.typed, true)), std::optional<std::string>(c.folder)) << c.typed;
    }
}

// The question about the running application comes first, and declining it ends the step before
// anything changes or the space is mentioned.
TEST(BeginInstall, AsksBeforeStoppingTheApplicationAndOnLowSpace) {
    FakeMachine m;
    m.drives.drives['C'].free = 10 * GiB;
    m.fs.addFile("C:\\V\\Vantrel.exe", "x");
    m.processes.running = {{60, "C:\\V\\Vantrel.exe"}};
    ScriptedBoxes declined;
    declined.answers = {box::kNo};
    EXPECT_FALSE(beginInstall(m.os, declined, "C:\\V", false));
    EXPECT_TRUE(m.processes.exists(60)) << "declined: nothing is stopped";
    EXPECT_EQ(declined.shown[0].style, 36u);

    // The application is closed as soon as the first answer is yes, so declining the second
    // question does not bring it back.
    ScriptedBoxes agreed;
    agreed.answers = {box::kYes, box::kNo};
    EXPECT_FALSE(beginInstall(m.os, agreed, "C:\\V", false)) << "the low-space question declined";
    EXPECT_FALSE(m.processes.exists(60)) << "the application was already closed";
    ASSERT_EQ(agreed.shown.size(), 2u);
    EXPECT_EQ(agreed.shown[1].text,
              "На диске свободно 10 ГБ, а при первом запуске программа скачает около 60 ГБ.\n\nВсё равно установить сюда?");
    EXPECT_EQ(agreed.shown[1].style, 308u);

    // One answer is enough here: process 60 is gone since the previous call, which leaves only the
    // question about space.
    ScriptedBoxes yes;
    yes.answers = {box::kYes};
    EXPECT_EQ(testing::folderText(beginInstall(m.os, yes, " C:\\V\\ ", false)), "C:\\V");
}

// The space is far below 60 GiB, so it is the update flag alone that keeps the question away.
// C:\New does not exist yet, so no product folder is added to it.
TEST(BeginInstall, UpdateModeNeverWarnsAboutSpace) {
    FakeMachine m;
    m.drives.drives['C'].free = GiB;
    ScriptedBoxes boxes;
    EXPECT_EQ(testing::folderText(beginInstall(m.os, boxes, "C:\\New", true)), "C:\\New");
    EXPECT_TRUE(boxes.shown.empty());
}

// The return value says whether the install itself succeeded. After an error nothing is started,
// even though the launch was asked for.
TEST(FinishInstall, ReportsOrLaunches) {
    FakeMachine m;
    ScriptedBoxes boxes;
    EXPECT_FALSE(finishInstall(m.os, boxes, Error{"запись в реестр: Отказано в доступе"}, true, m.folder("C:\\V")));
    EXPECT_EQ(boxes.shown[0].text, "Установка не завершена:\n\nзапись в реестр: Отказано в доступе");
    EXPECT_EQ(boxes.shown[0].style, 16u);
    EXPECT_TRUE(m.processes.log.empty());

    ScriptedBoxes quiet;
    EXPECT_TRUE(finishInstall(m.os, quiet, std::nullopt, true, m.folder("C:\\V")));
    EXPECT_TRUE(quiet.shown.empty());
    ASSERT_EQ(m.processes.log.size(), 1u);
    EXPECT_TRUE(m.processes.log[0].starts_with("start C:\\V\\Vantrel.exe"));

    // An application that does not start leaves the install finished, and says nothing.
    FakeMachine noStart;
    noStart.processes.startError = Error{"Файл не найден"};
    ScriptedBoxes silent;
    EXPECT_TRUE(finishInstall(noStart.os, silent, std::nullopt, true, noStart.folder("C:\\V")));
    EXPECT_TRUE(silent.shown.empty());
    // The single log entry shows that the start was attempted and its failure swallowed, not that
    // the launch was skipped.
    EXPECT_EQ(noStart.processes.log.size(), 1u);

    // Without a launch there is no other sign that the install has ended, so this is the one
    // successful path that shows a box.
    ScriptedBoxes info;
    EXPECT_TRUE(finishInstall(m.os, info, std::nullopt, false, m.folder("C:\\V")));
    EXPECT_EQ(info.shown[0].text, "Vantrel установлена в\nC:\\V\n\nЗапуск — ярлык в меню «Пуск».");
    EXPECT_EQ(info.shown[0].style, 64u);
}

}  // namespace
}  // namespace vantrel
