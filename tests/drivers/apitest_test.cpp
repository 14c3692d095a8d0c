// APITest, the interactive menu, driven through a pipe against the emulated
// model host: the menu text, the master, model and user items, a command of
// item 10 in the host's event log, and the end of input quitting.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "DriverTestKit.h"
#include "ModelHostProcess.h"
#include "Tamsel.h"

namespace orven::testing {

namespace {

using drivers::Count;

constexpr const char* kAddrMenu = "127.0.0.198";
constexpr const char* kAddrFlagged = "127.0.0.200";
constexpr const char* kAddrTwice = "127.0.2.3";
constexpr const char* kPassword = "qzxw";

// Runs the menu with `input` on its standard input, then (once `between`
// holds or 10 s have passed) `rest`: status and output.
RunResult Menu(const std::string& cwd, const std::string& input, std::vector<std::string> args = {},
               std::vector<std::string> env = {}, const std::function<bool()>& between = nullptr,
               const std::string& rest = "") {
    std::vector<std::string> argv{BinPath("APITest")};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("SIM_PORT");
    Launch l(argv, env);
    l.cwd = cwd;
    l.pipes = true;
    ChildProcess p(l);
    RunResult r;
    EXPECT_EQ(write(p.inputFd(), input.data(), input.size()), static_cast<ssize_t>(input.size()));
    if (between) {
        EXPECT_TRUE(WaitFor(between, 10000));
        EXPECT_EQ(write(p.inputFd(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    }
    p.closeInput();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd f{p.outputFd(), POLLIN, 0};
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              end - std::chrono::steady_clock::now())
                                              .count());
        if (left <= 0 || poll(&f, 1, left) <= 0) break;
        char buf[4096];
        const ssize_t n = read(p.outputFd(), buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    r.status = p.wait(10000);
    return r;
}

std::string FirstMenu(const std::string& host, const std::string& user) {
    return "\n\n     Tamsel Test Options\n\n"
           " 0. Quit\n"
           " 1. Choose Hubrin (Currently Not Connected: " +
           host +
           " port 0)\n"
           " 2. Choose Model (Currently: -1 None None None)\n"
           " 3. Show Available Targets\n"
           " 4. Choose User (Currently: " +
           user + "@" + host +
           ")\n"
           " 5. LoadModel\n"
           " 6. KillModel\n"
           " 7. WaitForChanges (Names file: ModelVariablesDataBase.dat)\n"
           " 8. Show structure sizes\n"
           " 9. Show model names for None\n"
           "10. Send Command\n"
           "11. DeleteAll SHM\n"
           "12. Set DEBUG(now 0) level(0-6)\n"
           "13. Set Auto Mode ON\n"
           "\nSelect from list: ";
}

TEST(ApiTestMenu, ItemsAgainstTheModelHost) {
    HostAndDir hd(kAddrMenu, {"--user", std::string("alice:") + kPassword});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    const std::string input =
        "9\n"
        "10\nreset all\n"
        "1\n"
        "2\n"
        "4\nalice\n"
        "10\nreset all\n";
    // The menu's own data server forwards the command on its thread: the
    // rest of the input (and the end, which ends the process) waits for it.
    const auto r = Menu(
        hd.dir.path(), input, {}, {std::string("ORVEN_MASTER_PASSWORD=") + kPassword},
        [&] { return hd.host.log().find("COMMAND 1 r f c;") != std::string::npos; },
        "8\nnonsense\n");
    EXPECT_EQ(r.status, 0) << r.output;

    char host[64] = "";
    gethostname(host, sizeof host);
    host[31] = '\0';
    char user[USER_NAME_SIZE] = "";
    GetEffectiveUserName(user);
    user[31] = '\0';
    EXPECT_EQ(r.output.rfind(FirstMenu(host, user), 0), 0u) << r.output;
    // Standard output is no terminal: no screen clearing.
    EXPECT_EQ(r.output.find('\033'), std::string::npos);

    // Items 9 and 10 before any model.
    const size_t connected =
        r.output.find(std::string(" 1. Choose Hubrin (Currently: ") + kAddrMenu + " port 2525)\n");
    ASSERT_NE(connected, std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output.substr(0, connected), "Choose a model first!\n"), 2u);
    EXPECT_EQ(Count(r.output, "Choose a model first!\n"), 2u);
    EXPECT_NE(r.output.find(" 2. Choose Model (Currently: 1 SKYRANE "), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(std::string(" 4. Choose User (Currently: alice@") + kAddrMenu + ")"),
              std::string::npos)
        << r.output;
    // Without the master debug flag item 8 prints nothing.
    EXPECT_EQ(r.output.find("Structure Sizes"), std::string::npos);

    // Item 10's command reached the model; the password went nowhere.
    EXPECT_TRUE(hd.host.waitForLog("COMMAND 1 r f c;", 5000)) << hd.host.log();
    EXPECT_EQ(Count(hd.host.log(), "COMMAND 1 r f c;"), 1u);
    EXPECT_NE(hd.host.log().find("HUBRIN password"), std::string::npos);
    EXPECT_EQ(r.output.find(kPassword), std::string::npos);
    EXPECT_EQ(hd.host.log().find(kPassword), std::string::npos);
    EXPECT_EQ(hd.host.output().find(kPassword), std::string::npos);
}

// With the flag (any argument), items 8 and 9 print their tables; a user
// without a password setting gets the getpass line; 0 quits.
TEST(ApiTestMenu, FlagLinesAndMissingPassword) {
    HostAndDir hd(kAddrFlagged, {"--user", "bob:abcd"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    const std::string input =
        "1\n"
        "2\n"
        "8\n"
        "9\n"
        "4\nbob\n"
        "0\n"
        "9\n";
    const auto r = Menu(hd.dir.path(), input, {"-d"}, {"ORVEN_MASTER_PASSWORD"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Structure Sizes\nChangedDataHdr: 16\nChangedData: 24\n"
                            "ShortChangedData: 16\n"),
              std::string::npos)
        << r.output;
    // The names of the model, one a line with its kind and IO.
    EXPECT_NE(r.output.find("                     MET_CLOCK C "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("                 GOX_VENT_HOOD D "), std::string::npos);
    // No password in the environment and no terminal to ask on.
    EXPECT_NE(r.output.find("getpass: Error\n"), std::string::npos) << r.output;
    // Item 0 quit: the 9 after it never ran a second listing.
    EXPECT_EQ(Count(r.output, "Select from list: "), 6u);
}

// Each run starts the model's data server in its own process and ends with
// the end of its input right after item 10's command. The command still
// reaches the model before the process ends, and the tracker the first run
// leaves behind (its server gone with it) does not stop the second.
TEST(ApiTestMenu, RunTwiceInOneDirectoryEachEndingRightAfterACommand) {
    HostAndDir hd(kAddrTwice);
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    for (size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto r = Menu(hd.dir.path(), "1\n2\n9\n10\nreset all\n");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
        EXPECT_TRUE(WaitFor([&] { return Count(hd.host.log(), " r f c;\n") == run; }, 5000))
            << hd.host.log();
    }
}

}  // namespace

}  // namespace orven::testing
