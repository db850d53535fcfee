// common/ is built in rooms, each on those below it: core, link, controls, jobs, windows. No file of a room
// includes a header of a room above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kRooms = {"core", "link", "controls", "jobs", "windows"};

int rank(const std::string& room) {
    for (std::size_t i = 0; i < kRooms.size(); ++i) {
        if (kRooms[i] == room)
            return static_cast<int>(i);
    }
    return -1;
}

TEST(CommonRooms, NoRoomIncludesOneAboveIt) {
    const std::filesystem::path common = std::filesystem::path(ZRN_SOURCE_DIR) / "common";
    const std::regex include(R"(^\s*#\s*include\s*"common/([a-z]+)/)");
    std::vector<std::string> upward;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(common)) {
        if (!entry.is_regular_file())
            continue;
        const std::string room = entry.path().parent_path().filename().string();
        if (rank(room) < 0)
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (std::regex_search(line, m, include) && rank(m[1]) > rank(room)) {
                upward.push_back(entry.path().lexically_relative(common).string() + ":" + std::to_string(number) +
                                 " includes common/" + m[1].str());
            }
        }
    }
    EXPECT_GT(files, 20) << "the rooms were found";
    EXPECT_TRUE(upward.empty()) << [&upward] {
        std::string all;
        for (const auto& u : upward)
            all += u + "\n";
        return all;
    }();
}

// Every folder of common/ is a room of the list, so a new one is placed in the order on purpose.
TEST(CommonRooms, EveryFolderIsARoom) {
    const std::filesystem::path common = std::filesystem::path(ZRN_SOURCE_DIR) / "common";
    for (const auto& entry : std::filesystem::directory_iterator(common)) {
        if (entry.is_directory()) {
            EXPECT_GE(rank(entry.path().filename().string()), 0) << entry.path();
        }
    }
}

}  // namespace
