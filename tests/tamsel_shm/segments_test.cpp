// Named shared segments: naming, attach list, and the rule that a file in
// use is neither removed nor created anew, within a process and across
// processes.
#include "PeerProcess.h"
#include "ShmToolsPOSIX.h"

#include <cstring>
#include <string>

namespace orven::testing {

using shm::Peer;

namespace {

// A name buffer as the programs keep them.
struct Name {
    // The calls under test rewrite the name in place, so each test needs a writable buffer and not
    // a literal.
    explicit Name(const char* text) { snprintf(buf, sizeof buf, "%s", text); }
    char buf[kShmNameMax];
};

// Gives up this process's own view of a segment entirely.
void Release(void* view) {
    // Detaching only drops the entry in the attach list; the memory stays mapped, and the file in
    // use, until the unmap.
    ShmDetachP(view);
    tamsel::shm_munmap(view, 0);
}

// Gives these tests a suite name of their own on top of the scratch directory.
class Segments : public shm::ScratchDir {};

// The limit counts the terminator: "/_modelhost_2525_0_DIT" has 22 characters, so a length of 23
// is just enough and 22 is refused.
TEST(ShmFileGen, NamesAndLimits) {
    struct Case {
        const char* server;
        int len, port, id;
        const char* ext;
        int rc;
        const char* name;  // or the line printed
    } cases[] = {
        {"modelhost", 128, 2525, 0, "T", 0, "/_modelhost_2525_0_T"},
        {"modelhost", 128, 2525, 0, "DIT", 0, "/_modelhost_2525_0_DIT"},
        {"modelhost", 23, 2525, 0, "DIT", 0, "/_modelhost_2525_0_DIT"},
        {"h", 128, -1, -12, "PT", 0, "/_h_-1_-12_PT"},
        {"modelhost", 20, 2525, 0, "DIT", -1,
         "ShmFileGen: shmfilelen too small: 20 (Min needed: 23)\n"},
        {"modelhost", 22, 2525, 0, "DIT", -1,
         "ShmFileGen: shmfilelen too small: 22 (Min needed: 23)\n"},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        ::testing::internal::CaptureStdout();
        int rc = ShmFileGen(out, c.len, c.server, c.port, c.id, c.ext);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.rc) << c.name;
        // On success the last column is the generated name, on failure the line printed to stdout.
        EXPECT_EQ(rc == 0 ? std::string(out) : printed, c.name);
    }
    std::string server(120, 'h');
    char out[128];
    ::testing::internal::CaptureStdout();
    // 2 + 120 + 5 + 2 + 2 = 131 characters, and 132 with the terminator, exceed the maximum of 128
    // although the caller's buffer length is accepted.
    EXPECT_EQ(ShmFileGen(out, 128, server.c_str(), 2525, 0, "T"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ShmFileGen: shmfile size (132) is greater than defined max (128)\n");
    EXPECT_EQ(ShmFileGen(out, 128, nullptr, 2525, 0, "T"), -1);
    EXPECT_EQ(ShmFileGen(out, 128, "h", 2525, 0, nullptr), -1);
}

TEST_F(Segments, CreateGivesZeroedFileAndRenamesBuffer) {
    Name n("/_modelhost_2525_0_T");
    // A size above 0 asks for a new segment, while size 0 attaches to an existing one.
    auto* p = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 9776));
    ASSERT_NE(p, nullptr);
    // The leading slash becomes an X, which turns the name into a plain file of the working
    // directory. Callers see the change in their own buffer.
    EXPECT_STREQ(n.buf, "X_modelhost_2525_0_T");
    EXPECT_EQ(FileSize("X_modelhost_2525_0_T"), 9776);
    for (int i = 0; i < 9776; ++i) ASSERT_EQ(p[i], 0) << i;
    shm_attached* node = GetShmFromList(p);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->size, 9776);
    EXPECT_EQ(node->useCount, 1);
    EXPECT_STREQ(node->full_name, "X_modelhost_2525_0_T");
    // Looking up by address and by file name must lead to the same node.
    EXPECT_EQ(IsMember("X_modelhost_2525_0_T"), node);
    Release(p);
}

TEST_F(Segments, AttachOfMissingNameCreatesNothing) {
    // With size 0 neither the default flags nor read-write access may create the file.
    for (int flags : {0, tamsel::LIB_O_RDWR}) {
        Name n("/_nohost_2525_0_T");
        EXPECT_EQ(ShmAttachP(n.buf, flags, 0), nullptr);
        EXPECT_FALSE(Exists("X_nohost_2525_0_T"));
    }
    EXPECT_EQ(ShmAttachP(nullptr, 0, 10), nullptr);
}

TEST_F(Segments, ZeroDetachAndTwoViewsOfOneName) {
    Name n("/_h_1_0_Z");
    auto* a = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 256));
    ASSERT_NE(a, nullptr);
    // A second view of the same name is a new view of the same image.
    auto* b = static_cast<unsigned char*>(ShmAttachP(n.buf, tamsel::LIB_O_RDWR, 0));
    ASSERT_NE(b, nullptr);
    // Different addresses give each view its own entry in the attach list, so one can be detached
    // without the other.
    EXPECT_NE(a, b);
    memset(a, 0x5a, 256);
    EXPECT_EQ(b[255], 0x5a);
    // Zeroing through one view must show in the other, as both map the same file.
    EXPECT_EQ(ShmZeroP(a), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b[i], 0) << i;

    EXPECT_EQ(ShmDetachP(a), 0);
    ::testing::internal::CaptureStdout();
    // The entry is gone after the first detach, so both calls must refuse the address, even though
    // it is still mapped.
    EXPECT_EQ(ShmDetachP(a), -1);
    EXPECT_EQ(ShmZeroP(a), -1);
    std::string printed = ::testing::internal::GetCapturedStdout();
    char want[200];
    snprintf(want, sizeof want,
             "ShmDetachP: GetShmFromList: Shm segment 0x%p not found\n"
             "ShmZeroP: GetShmFromList: Shm segment 0x%p not found\n",
             static_cast<void*>(a), static_cast<void*>(a));
    EXPECT_EQ(printed, want);
    a[3] = 7;  // a forgotten view stays mapped and usable
    EXPECT_EQ(b[3], 7);
    tamsel::shm_munmap(a, 0);
    Release(b);
}

TEST_F(Segments, ReadOnlyViewOfExistingSegment) {
    Name c("/_h_1_0_R");
    auto* w = static_cast<unsigned char*>(ShmAttachP(c.buf, 0, 4096));
    ASSERT_NE(w, nullptr);
    w[10] = 42;
    Name r("/_h_1_0_R");
    // Flags 0 with size 0 give a read-only view, whereas the creating call above got a writable
    // one with the same flags.
    auto* ro = static_cast<unsigned char*>(ShmAttachP(r.buf, 0, 0));
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro[10], 42);
    // Zeroing needs a writable view.
    ::testing::internal::CaptureStdout();
    // The refusal has to come before any write, because writing to a read-only mapping would end
    // the process with a signal.
    EXPECT_EQ(ShmZeroP(ro), -1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ro[10], 42);
    Release(ro);
    Release(w);
}

TEST_F(Segments, FileInUseHereIsNeitherRemovedNorCreatedAnew) {
    Name n("/_h_2_0_T");
    auto* p = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 512));
    ASSERT_NE(p, nullptr);
    p[100] = 9;
    Name again("/_h_2_0_T");
    // Creating anew would cut the file to its new size under the live view, so the call fails and
    // the old 512 bytes stay.
    EXPECT_EQ(ShmAttachP(again.buf, 0, 1024), nullptr);
    EXPECT_EQ(FileSize("X_h_2_0_T"), 512);
    EXPECT_EQ(p[100], 9);
    // The result is 0 even though the file stays. Callers cannot learn from it whether the file
    // was removed, so the test looks at the directory each time.
    EXPECT_EQ(ShmRemoveP(again.buf), 0);
    EXPECT_TRUE(Exists("X_h_2_0_T"));
    // Forgetting the address does not free the file: the view still holds it.
    ShmDetachP(p);
    EXPECT_EQ(ShmRemoveP(again.buf), 0);
    EXPECT_TRUE(Exists("X_h_2_0_T"));
    // With the last mapping gone the same removal call now takes effect.
    tamsel::shm_munmap(p, 0);
    EXPECT_EQ(ShmRemoveP(again.buf), 0);
    EXPECT_FALSE(Exists("X_h_2_0_T"));
    // A file that nobody holds may be created anew.
    Name fresh("/_h_2_0_T");
    auto* q = static_cast<unsigned char*>(ShmAttachP(fresh.buf, 0, 64));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(FileSize("X_h_2_0_T"), 64);
    Release(q);
}

// A process whose session is over lets go of its files and reads on from
// copies: the file may be made anew, shorter, without the old view faulting.
TEST_F(Segments, LetGoViewsReadOnWhileTheFileIsMadeAnew) {
    Name n("/_h_3_0_T");
    auto* p = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 8192));
    ASSERT_NE(p, nullptr);
    p[100] = 9;
    // Byte 8000 lies on the second 4 KiB page. Once the file is 64 bytes long, a view still mapped
    // to it would fault there with SIGBUS.
    p[8000] = 7;
    // The views keep their addresses but are now backed by copies, so p stays valid below while
    // the file itself is free.
    tamsel::shm_let_go_of_all();
    Name fresh("/_h_3_0_T");
    auto* q = static_cast<unsigned char*>(ShmAttachP(fresh.buf, 0, 64));
    ASSERT_NE(q, nullptr) << "the file is still held";
    EXPECT_EQ(FileSize("X_h_3_0_T"), 64);
    q[0] = 5;
    // The new segment's write of 5 must not show through the old view, which is no longer shared.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[100], 9);
    EXPECT_EQ(p[8000], 7);  // past the new file's end
    Release(q);
    Release(p);
    EXPECT_EQ(ShmRemoveP(fresh.buf), 0);
    EXPECT_FALSE(Exists("X_h_3_0_T"));
}

TEST_F(Segments, RemoveNamesAndResults) {
    Name missing("/_h_9_0_T");
    // A file that does not exist counts as removed, and the buffer is still renamed.
    EXPECT_EQ(ShmRemoveP(missing.buf), 0);
    EXPECT_STREQ(missing.buf, "X_h_9_0_T");
    char empty[4] = "";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShmRemoveP(empty), -1);
    EXPECT_EQ(ShmRemoveP(nullptr), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ShmRemoveP: shm_unlink2"),
              std::string::npos);
}

TEST_F(Segments, NamesAreFilesOfTheWorkingDirectoryOnly) {
    // With "sub" present, a name that merely lost its leading slash could create sub/seg; the
    // inner slash has to be refused as such.
    std::filesystem::create_directory("sub");
    Name n("/sub/seg");
    EXPECT_EQ(ShmAttachP(n.buf, 0, 64), nullptr);
    EXPECT_FALSE(Exists("Xsub/seg"));
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

TEST_F(Segments, ClosedHandlesAndUnmappedViewsGiveMinusOne) {
    using namespace tamsel;
    Name n("/_h_3_0_T");
    int id = shm_open2(n.buf, LIB_O_CREAT, 0, 128);
    // Valid handles are above 0, so 0 can be rejected as a handle further down.
    ASSERT_GT(id, 0);
    struct stat st {};
    EXPECT_EQ(shm_fstat(id, &st), 0);
    EXPECT_EQ(st.st_size, 128);
    void* v = shm_mmap(nullptr, 0, LIB_PROT_READ | LIB_PROT_WRITE, LIB_MAP_SHARED, id, 0);
    ASSERT_NE(v, nullptr);
    // Closing the handle leaves the view mapped; it is unmapped separately below. A second close
    // or a second unmap must be reported, not passed on to the system.
    EXPECT_EQ(shm_close(id), 0);
    EXPECT_EQ(shm_close(id), -1);
    EXPECT_EQ(shm_fstat(id, &st), -1);
    EXPECT_EQ(shm_mmap(nullptr, 0, LIB_PROT_READ, LIB_MAP_SHARED, id, 0), nullptr);
    EXPECT_EQ(shm_close(0), -1);
    EXPECT_EQ(shm_munmap(v, 0), 0);
    EXPECT_EQ(shm_munmap(v, 0), -1);
    EXPECT_EQ(shm_munmap(nullptr, 0), -1);

    // shm_mmap's fixed arguments, and a record of an empty file.
    int id2 = shm_open2(n.buf, 0, 0, 0);
    ASSERT_GT(id2, 0);
    int dummy = 0;
    // The address hint must be null, the sharing mode LIB_MAP_SHARED and the offset 0. Each of the
    // three calls breaks one of these rules with a handle that is otherwise good.
    EXPECT_EQ(shm_mmap(&dummy, 0, LIB_PROT_READ, LIB_MAP_SHARED, id2, 0), nullptr);
    EXPECT_EQ(shm_mmap(nullptr, 0, LIB_PROT_READ, 1, id2, 0), nullptr);
    EXPECT_EQ(shm_mmap(nullptr, 0, LIB_PROT_READ, LIB_MAP_SHARED, id2, 4096), nullptr);
    EXPECT_EQ(shm_close(id2), 0);
    Name e("/_h_3_0_E");
    int id3 = shm_open2(e.buf, LIB_O_CREAT, 0, 0);
    ASSERT_GT(id3, 0);
    // Length 0 means the whole file, and a mapping of no bytes is not possible.
    EXPECT_EQ(shm_mmap(nullptr, 0, LIB_PROT_READ, LIB_MAP_SHARED, id3, 0), nullptr);
    EXPECT_EQ(shm_close(id3), 0);
    EXPECT_EQ(shm_open2(e.buf, 0, 0, -1), -1);
    EXPECT_EQ(shm_unlink2(nullptr), -1);
}

TEST_F(Segments, AttachListReusesFreeNodesAndRefusesBadEntries) {
    // The list merely records addresses, so locals can stand in for mapped segments.
    int a = 0, b = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(AddShmToList("x", nullptr, 8), -1);
    EXPECT_EQ(AddShmToList("x", &a, 0), -1);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("AddShmToList: Bad parameters: "), std::string::npos);
    ASSERT_EQ(AddShmToList("a", &a, 4), 0);
    // An address may be listed once; a second entry would make lookups by address ambiguous.
    EXPECT_EQ(AddShmToList("again", &a, 4), -1);
    shm_attached* na = GetShmFromList(&a);
    ASSERT_NE(na, nullptr);
    ClearShmEntry(na);
    EXPECT_EQ(GetShmFromList(&a), nullptr);
    // Walks every node, free ones included: clearing a node leaves it linked, so an unchanged
    // count proves that it was reused.
    auto count = [] {
        int k = 0;
        for (shm_attached* n = attach_list; n != nullptr; n = n->next) ++k;
        return k;
    };
    int before = count();
    ASSERT_EQ(AddShmToList("b", &b, 4), 0);  // into a free node
    EXPECT_EQ(count(), before);
    shm_attached* nb = GetShmFromList(&b);
    ASSERT_NE(nb, nullptr);
    EXPECT_STREQ(nb->full_name, "b");
    std::string longname(300, 'n');
    ClearShmEntry(nb);
    ASSERT_EQ(AddShmToList(longname.c_str(), &b, 4), 0);
    // A name of 300 characters is cut to 259 plus the terminator, not refused.
    EXPECT_EQ(strlen(GetShmFromList(&b)->full_name), 259u);
    // The list outlives the test, so the address of a local must not stay in it.
    ClearShmEntry(GetShmFromList(&b));
}

TEST_F(Segments, AttachEnvWaitsForSimPort) {
    unsetenv("SIM_PORT");
    ::testing::internal::CaptureStderr();
    // Without the variable there is no default port: the attach fails and says so on stderr.
    EXPECT_EQ(ShmAttachEnv(0, "E", 0, 64), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ShmAttachEnv: Environment variable not set: SIM_PORT\n");
    setenv("SIM_PORT", "2999", 1);
    void* v = ShmAttachEnv(0, "E", 0, 64);
    ASSERT_NE(v, nullptr);
    char host[256] = {};
    // The zeroed buffer and the size less one keep the name terminated even if the system cuts it.
    gethostname(host, sizeof host - 1);
    // The file name is built from this machine's host name, the port from SIM_PORT, the id 0 and
    // the extension.
    std::string file = std::string("X_") + host + "_2999_0_E";
    EXPECT_EQ(FileSize(file), 64);
    Release(v);
    // The environment belongs to the whole process, so later tests would otherwise see this port.
    unsetenv("SIM_PORT");
}

// What a failed attach, a removal and a successful create print, by debug
// level, diagnostic switch and quiet form.
TEST_F(Segments, LinesByDebugLevelAndQuietForm) {
    // Level 0 prints nothing, even with the switch on. The create-file and address lines need the
    // switch as well as level 6. The quiet form silences stdout but leaves the error line on
    // stderr.
    struct Case {
        int level, master;
        bool quiet;
        const char* out;
        const char* err;
    } cases[] = {
        {0, 0, false, "", ""},
        {0, 1, false, "", ""},
        {3, 0, false, "ShmRemoveP: /_h_7_0_T\n",
         "ShmAttachP: shm_open2: No such file or directory\n"},
        {6, 0, false, "ShmRemoveP: /_h_7_0_T\n",
         "ShmAttachP: shm_open2: No such file or directory\n"},
        {6, 1, false,
         "shm_open2-createfile: No such file or directory\nShmRemoveP: /_h_7_0_T\n"
         "ShmAttachP: X_h_7_0_C address: 0x",
         "ShmAttachP: shm_open2: No such file or directory\n"},
        {6, 1, true, "", "ShmAttachP: shm_open2: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        tamsel::DEBUG = c.level;
        tamsel::masterdebugflag = c.master;
        tamsel::SetQuiet(c.quiet);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Name missing("/_h_7_0_T"), removed("/_h_7_0_T"), created("/_h_7_0_C");
        EXPECT_EQ(ShmAttachP(missing.buf, 0, 0), nullptr);
        ShmRemoveP(removed.buf);
        void* v = ShmAttachP(created.buf, 0, 64);
        // Both captures end before any check, so that a failure message reaches the real output.
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        // These settings are global; they are put back before the ASSERT, which would leave the
        // test early.
        tamsel::DEBUG = 6;
        tamsel::masterdebugflag = 0;
        tamsel::SetQuiet(false);
        ASSERT_NE(v, nullptr);
        Release(v);
        // Compares just the beginning, because the printed address differs from run to run.
        EXPECT_EQ(out.substr(0, strlen(c.out)), c.out) << c.level << c.master << c.quiet;
        // An empty prefix matches any output, so silence needs a check of its own.
        if (strlen(c.out) == 0) { EXPECT_EQ(out, ""); }
        EXPECT_EQ(err, c.err) << c.level << c.master << c.quiet;
    }
}

// ---------------------------------------------------------------------------
// Across processes.

TEST_F(Segments, WritesAreSeenAcrossProcesses) {
    Name n("/_modelhost_2525_0_T");
    auto* p = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 9776));
    ASSERT_NE(p, nullptr);
    // Written before the peer starts, in the last of the 9776 bytes, so the peer must see both old
    // data and the full length.
    p[9775] = 77;
    Peer peer;
    ASSERT_TRUE(peer.Running());
    ASSERT_EQ(peer.Ask("attach /_modelhost_2525_0_T 2 0"), "ok");
    EXPECT_EQ(peer.Ask("read 9775"), "77");
    EXPECT_EQ(peer.Ask("write 1234 99"), "ok");
    EXPECT_EQ(p[1234], 99);
    // A name that does not exist is not made by attaching it.
    EXPECT_EQ(peer.Ask("attach /_modelhost_2525_0_DIT 2 0"), "fail");
    EXPECT_FALSE(Exists("X_modelhost_2525_0_DIT"));
    EXPECT_EQ(peer.Quit(), 0);
    Release(p);
}

TEST_F(Segments, RemovalWaitsUntilTheOtherProcessEnds) {
    Name n("/_h_4_0_T");
    void* p = ShmAttachP(n.buf, 0, 4096);
    ASSERT_NE(p, nullptr);
    // After this the peer's mapping is the one thing that holds the file.
    Release(p);
    Peer peer;
    ASSERT_EQ(peer.Ask("attach /_h_4_0_T 0 0"), "ok");
    EXPECT_EQ(ShmRemoveP(n.buf), 0);
    EXPECT_TRUE(Exists("X_h_4_0_T"));
    // Waits for the peer to end, which drops its mapping; the removal below relies on that.
    EXPECT_EQ(peer.Quit(), 0);
    EXPECT_EQ(ShmRemoveP(n.buf), 0);
    EXPECT_FALSE(Exists("X_h_4_0_T"));
}

TEST_F(Segments, PeerCannotRemoveWhatThisProcessMaps) {
    Name n("/_h_5_0_T");
    void* p = ShmAttachP(n.buf, 0, 4096);
    ASSERT_NE(p, nullptr);
    Peer peer;
    // The peer gets the same 0 as for a real removal, so the file itself is checked.
    EXPECT_EQ(peer.Ask("remove /_h_5_0_T"), "0");
    EXPECT_TRUE(Exists("X_h_5_0_T"));
    EXPECT_EQ(peer.Quit(), 0);
    Release(p);
}

TEST_F(Segments, CreateAnewRefusedWhileMappedElsewhereWithoutSigbus) {
    Name n("/_h_6_0_T");
    auto* p = static_cast<unsigned char*>(ShmAttachP(n.buf, 0, 9776));
    ASSERT_NE(p, nullptr);
    // Byte 9000 would lie beyond the pages of a 100-byte file; if the refused create had shortened
    // the file, the peer's read would die with SIGBUS.
    p[9000] = 31;
    Release(p);
    Peer peer;
    ASSERT_EQ(peer.Ask("attach /_h_6_0_T 2 0"), "ok");
    Name again("/_h_6_0_T");
    EXPECT_EQ(ShmAttachP(again.buf, 0, 100), nullptr);
    EXPECT_EQ(FileSize("X_h_6_0_T"), 9776);
    // The peer's view still reads its data: nothing was truncated under it.
    EXPECT_EQ(peer.Ask("read 9000"), "31");
    EXPECT_EQ(peer.Quit(), 0);
    // Once the peer has gone the name can be created anew.
    auto* q = static_cast<unsigned char*>(ShmAttachP(again.buf, 0, 100));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(FileSize("X_h_6_0_T"), 100);
    // The last byte of the new size is zero: the file has been made afresh.
    EXPECT_EQ(q[99], 0);
    Release(q);
}

}  // namespace

}  // namespace orven::testing
