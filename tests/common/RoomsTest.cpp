// common/ is built in rooms, each on those before it: core, link, controls, jobs, windows. No file of a room
// includes a header of a room after it, however the include is written, and nothing core/ includes, directly
// or through the headers it includes, is a Qt header.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kRooms = {"core", "link", "controls", "jobs", "windows"};

int rank(const std::string& room) {
    for (std::size_t i = 0; i < kRooms.size(); ++i) {
        if (kRooms[i] == room)
            return static_cast<int>(i);
    }
    return -1;
}

struct Include {
    int line;
    bool quoted;       // "name" rather than <name>
    std::string name;  // as written
};

std::vector<Include> Includes(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch m;
        if (std::regex_search(text, m, include))
            found.push_back({number, m[1] == "\"", m[2]});
    }
    return found;
}

// Where a quoted include leads: beside the including file first, then from the top of the tree, as the
// compiler looks. Nothing for a header of neither place (generated files).
std::optional<fs::path> Resolve(const fs::path& top, const fs::path& from, const std::string& name) {
    for (const fs::path& base : {from.parent_path(), top}) {
        std::error_code error;
        const fs::path p = fs::weakly_canonical(base / name, error);
        if (!error && fs::is_regular_file(p))
            return p;
    }
    return std::nullopt;
}

// The room of a file of common/, or "" for one outside the rooms.
std::string RoomOf(const fs::path& common, const fs::path& file) {
    const fs::path relative = file.lexically_relative(common);
    if (relative.empty() || *relative.begin() == "..")
        return "";
    const std::string first = relative.begin()->string();
    return rank(first) >= 0 ? first : "";
}

bool IsQtHeader(const std::string& name) {
    static const std::regex qt(R"(^(Q[A-Za-z0-9]+|Qt[A-Za-z]*/.*|q[a-z0-9_]+\.h)$)");
    return std::regex_match(name, qt);
}

// Every break of the rules in the tree at top, one line each ("core/A.h:3 includes ...").
std::vector<std::string> Breaks(const fs::path& top) {
    const fs::path common = fs::weakly_canonical(top / "common");
    std::vector<std::string> breaks;
    for (const auto& entry : fs::recursive_directory_iterator(common)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path file = fs::weakly_canonical(entry.path());
        const std::string room = RoomOf(common, file);
        if (room.empty())
            continue;
        for (const Include& inc : Includes(file)) {
            if (!inc.quoted)
                continue;
            const auto target = Resolve(top, file, inc.name);
            const std::string to = target ? RoomOf(common, *target) : "";
            if (!to.empty() && rank(to) > rank(room))
                breaks.push_back(file.lexically_relative(common).string() + ":" + std::to_string(inc.line) +
                                 " includes " + inc.name + " of " + to + "/");
        }
        if (room != "core")
            continue;
        // The headers core/ reaches through its quoted includes, each read once.
        std::set<fs::path> seen{file};
        std::vector<fs::path> open{file};
        while (!open.empty()) {
            const fs::path at = open.back();
            open.pop_back();
            for (const Include& inc : Includes(at)) {
                if (!inc.quoted && IsQtHeader(inc.name)) {
                    breaks.push_back(file.lexically_relative(common).string() + " reaches <" + inc.name +
                                     "> at " + at.lexically_relative(top).string() + ":" +
                                     std::to_string(inc.line));
                } else if (inc.quoted) {
                    const auto next = Resolve(top, at, inc.name);
                    if (next && seen.insert(*next).second)
                        open.push_back(*next);
                }
            }
        }
    }
    return breaks;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

TEST(CommonRooms, TheSuiteKeepsTheRooms) {
    const fs::path top = ZRN_SOURCE_DIR;
    const auto breaks = Breaks(top);
    EXPECT_TRUE(breaks.empty()) << Lines(breaks);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(top / "common"))
        files += entry.is_regular_file() &&
                 !RoomOf(fs::weakly_canonical(top / "common"), fs::weakly_canonical(entry.path())).empty();
    EXPECT_GT(files, 20) << "the rooms were found";
}

// Small trees, each holding one way of breaking the rules (or none), and what the check says of them.
TEST(CommonRooms, EachWayOfWritingAnIncludeIsChecked) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path, text
        std::vector<std::string> breaks;
    } cases[] = {
        {"includes downward only",
         {{"common/core/A.h", "#include <string>\n"},
          {"common/link/B.h", "#include \"common/core/A.h\"\n#include \"../core/A.h\"\n"},
          {"common/windows/C.cpp", "#include \"C.h\"\n#include \"common/link/B.h\"\n"},
          {"common/windows/C.h", "#pragma once\n"}},
         {}},
        {"an upward include from the top",
         {{"common/link/B.h", "#include \"common/windows/W.h\"\n"}, {"common/windows/W.h", ""}},
         {"link/B.h:1 includes common/windows/W.h of windows/"}},
        {"an upward include relative to the file",
         {{"common/link/B.cpp", "// one\n  #  include \"../controls/K.h\"\n"}, {"common/controls/K.h", ""}},
         {"link/B.cpp:2 includes ../controls/K.h of controls/"}},
        {"a header beside the file wins over one of that name at the top",
         {{"common/core/N.cpp", "#include \"common/N.h\"\n"},
          {"common/core/common/N.h", ""},
          {"common/N.h", "#include <QString>\n"}},
         {}},
        {"a Qt header in core",
         {{"common/core/A.cpp", "#include <vector>\n#include <QString>\n"}},
         {"core/A.cpp reaches <QString> at common/core/A.cpp:2"}},
        {"a Qt header reached through a header of another folder",
         {{"common/core/A.h", "#include \"platform/P.h\"\n"},
          {"platform/P.h", "#include <QtCore/qstring.h>\n"}},
         {"core/A.h reaches <QtCore/qstring.h> at platform/P.h:1"}},
        {"Qt headers in a room after core",
         {{"common/link/B.cpp", "#include <QString>\n#include <qglobal.h>\n"}},
         {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const fs::path top = dir.path().toStdString();
        fs::create_directories(top / "common");
        for (const auto& [path, text] : c.files) {
            fs::create_directories((top / path).parent_path());
            std::ofstream(top / path) << text;
        }
        EXPECT_EQ(Breaks(top), c.breaks) << c.name;
    }
}

// Every folder of common/ is a room of the list, so a new one is placed in the order on purpose.
TEST(CommonRooms, EveryFolderIsARoom) {
    const fs::path common = fs::path(ZRN_SOURCE_DIR) / "common";
    for (const auto& entry : fs::directory_iterator(common)) {
        if (entry.is_directory()) {
            EXPECT_GE(rank(entry.path().filename().string()), 0) << entry.path();
        }
    }
}

}  // namespace
