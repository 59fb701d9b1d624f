#pragma once
// Archive names that Windows reads as another name than the one spelled, and an
// installation folder holding the user's files that they would reach.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace vantrel::testing {

inline const std::string kMisleadingNames[] = {
    std::string("config\\settings.env\0x", 21),  // NUL: Windows sees config\settings.env
    std::string("data\\\0", 6),                    // NUL: the data folder itself
    "config\\settings.env.",                        // trailing dot dropped
    "config\\settings.env ",                        // trailing space dropped
    "config.\\settings.env",
    "data.\\chats\\1.json",
    "data.",
    " ",
    "notes\nREADME.md",                             // a line feed inside a name
    "config\\settings.env::$DATA",                  // the file's main stream
    "config\\CUST~I1C.JSO",                         // 8.3 alias of custom_models.json
    "CONFIG~1\\settings.env",                       // 8.3 alias of the config folder
    "DATA~1\\chats\\1.json",                        // 8.3 alias of the data folder
};

// The user's settings, models list and a chat in dir, with the 8.3 aliases the
// names above use.
inline void addUserFilesWithAliases(FakeFileSystem& fs, const std::string& dir) {
    fs.addFile(dir + "\\config\\settings.env", "mine");
    fs.addFile(dir + "\\config\\custom_models.json", "my models");
    fs.addFile(dir + "\\data\\chats\\1.json", "chat");
    fs.addAlias(dir + "\\config\\CUST~I1C.JSO", dir + "\\config\\custom_models.json");
    fs.addAlias(dir + "\\CONFIG~1", dir + "\\config");
    fs.addAlias(dir + "\\DATA~1", dir + "\\data");
}

inline void expectUserFilesUnchanged(FakeFileSystem& fs, const std::string& dir) {
    EXPECT_EQ(fs.read(dir + "\\config\\settings.env"), "mine");
    EXPECT_EQ(fs.read(dir + "\\config\\custom_models.json"), "my models");
    EXPECT_EQ(fs.read(dir + "\\data\\chats\\1.json"), "chat");
}

}  // namespace vantrel::testing
