// Running zembrako-cli from the tests: each test in a folder of its own,
// with a settings folder of its own, so that no head the user has kept
// changes what the program says.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct Result {
    int status;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

class CliFolder : public testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / ("zembrako-cli-" + std::string(info->test_suite_name()) +
                                                        "-" + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The shell's words that enter the test's folder and give the program
    // the test's settings folder, for a command line of the test's own.
    std::string here() const {
        return "cd '" + dir.string() + "' && export XDG_CONFIG_HOME='" + (dir / "config").string() + "' && ";
    }

    // Runs the program in the test's folder; env is put before the command.
    Result run(const std::string& args, const std::string& env = "", const char* cli = CLI_PATH) {
        std::string cmd = here() + env + " '" + cli + "' " + args + " >stdout.txt 2>stderr.txt";
        int r = std::system(cmd.c_str());
        Result o{WIFEXITED(r) ? WEXITSTATUS(r) : -1, slurp(dir / "stdout.txt"), slurp(dir / "stderr.txt")};
        std::filesystem::remove(dir / "stdout.txt");
        std::filesystem::remove(dir / "stderr.txt");
        return o;
    }
    std::string read(const char* name) { return slurp(dir / name); }
    void write(const char* name, const std::string& text) { spit(dir / name, text); }
    bool exists(const char* name) { return std::filesystem::exists(dir / name); }
};
