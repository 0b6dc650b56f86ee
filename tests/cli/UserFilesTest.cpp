// plainleaf-cli among the user's own files, as a shell user meets it: a second book where the text
// should go, the book itself as its own target, names that differ only in letter case, links,
// FIFOs, sockets and devices as targets, damaged and missing chapters, a run stopped by Ctrl-C or
// SIGTERM, what killed runs left behind, and the words each failure is told in.

#include "cli/CommandLine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "CommandLineFixture.h"
#include "support/TestFiles.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

struct Pipe {
    Fd read, write;
};

Pipe MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return {Fd(fds[0]), Fd(fds[1])};
}

// An exclusive flock held on a file for the guard's lifetime, as a live writer or conversion holds it.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        held_ = fd_.get() >= 0 && flock(fd_.get(), LOCK_EX | LOCK_NB) == 0;
    }
    bool held() const { return held_; }

private:
    Fd fd_;
    bool held_ = false;
};

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it)
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> PartFiles(const std::string& folder) {
    std::vector<std::string> parts;
    for (const std::string& name : Names(folder))
        if (name.starts_with(".plainleaf-") && name.ends_with(".part")) parts.push_back(name);
    return parts;
}

mode_t TypeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct Ended {
    bool exited = false;  // by exit(): neither killed by a signal nor still running at the limit
    int code = -1;        // the exit status, or the signal that ended it
    std::string out, err;
};

// plainleaf-cli started as a shell starts it: standard input empty, standard error and (unless
// another file is given) standard output read by the test, the test's environment with changes.
// A process still running when the object goes is killed and reaped.
class Cli {
public:
    using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nothing: unset

    explicit Cli(std::vector<std::string> args, const Env& env = {}, int standardOutput = -1) {
        Pipe out = MakePipe(), err = MakePipe();
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string name = var.substr(0, var.find('='));
            if (std::none_of(env.begin(), env.end(), [&](const auto& change) { return change.first == name; }))
                vars.push_back(var);
        }
        for (const auto& [name, value] : env)
            if (value) vars.push_back(name + "=" + *value);
        args.insert(args.begin(), PLAINLEAF_CLI);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, standardOutput >= 0 ? standardOutput : out.write.get(), 1);
        posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
        started_ = posix_spawn(&pid_, PLAINLEAF_CLI, &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (standardOutput < 0) out_ = std::move(out.read);
        err_ = std::move(err.read);
    }
    ~Cli() {
        if (started_ && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    Cli(const Cli&) = delete;
    Cli& operator=(const Cli&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }

    // Stops the process where it is (SIGSTOP); false when it ended first.
    bool Freeze() {
        if (HasEnded() || kill(pid_, SIGSTOP) != 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
        if (WIFSTOPPED(status)) return true;
        status_ = status;
        reaped_ = true;
        return false;
    }
    void Thaw() { kill(pid_, SIGCONT); }

    bool HasEnded() {
        if (!reaped_ && started_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
        return reaped_ || !started_;
    }

    // Collects both outputs until the process ends; one still running after limit is killed.
    Ended Wait(std::chrono::seconds limit = 180s) {
        Ended ended;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        for (;;) {
            pollfd polled[2];
            nfds_t count = 0;
            std::string* into[2];
            for (auto [fd, text] : {std::pair{&out_, &ended.out}, std::pair{&err_, &ended.err}})
                if (fd->get() >= 0) {
                    into[count] = text;
                    polled[count++] = {fd->get(), POLLIN, 0};
                }
            if (count == 0 && HasEnded()) break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
                reaped_ = true;
                ADD_FAILURE() << "plainleaf-cli still ran after " << limit.count() << " s";
                return ended;
            }
            if (count == 0) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            if (poll(polled, count, 100) <= 0) continue;
            for (nfds_t i = 0; i < count; ++i) {
                if (!polled[i].revents) continue;
                const ssize_t n = read(polled[i].fd, buffer, sizeof buffer);
                if (n > 0) into[i]->append(buffer, static_cast<std::size_t>(n));
                else (into[i] == &ended.out ? out_ : err_).Reset();
            }
        }
        ended.exited = started_ && WIFEXITED(status_);
        ended.code = !started_ ? -1 : WIFEXITED(status_) ? WEXITSTATUS(status_) : WTERMSIG(status_);
        return ended;
    }

private:
    pid_t pid_ = -1;
    bool started_ = false, reaped_ = false;
    int status_ = 0;
    Fd out_, err_;
};

// Reads, on a thread of its own, everything that writers put into a FIFO or a socket until told
// that the run is over: a writer that opens it a second time is read too, so that a target that
// gets the text more than once shows it (and the writer is never left waiting).
class StreamReader {
public:
    static std::unique_ptr<StreamReader> ForFifo(const std::string& path) {
        if (mkfifo(path.c_str(), 0644) != 0) return nullptr;
        // Not blocking: a reader that opens first waits in poll, where it can be told to give up.
        Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        return fd.get() < 0 ? nullptr : std::unique_ptr<StreamReader>(new StreamReader(std::move(fd), false));
    }
    static std::unique_ptr<StreamReader> ForSocket(const std::string& path) {
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path) return nullptr;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (fd.get() < 0 || bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd.get(), 4) != 0)
            return nullptr;
        return std::unique_ptr<StreamReader>(new StreamReader(std::move(fd), true));
    }
    ~StreamReader() { Finish(); }

    // Everything that arrived; to be called once the writers are done.
    const std::string& Finish() {
        over_ = true;
        if (thread_.joinable()) thread_.join();
        return text_;
    }

private:
    StreamReader(Fd fd, bool listening) : fd_(std::move(fd)), listening_(listening), thread_([this] { Read(); }) {}

    void Read() {
        Fd connection;
        char buffer[65536];
        const auto deadline = std::chrono::steady_clock::now() + 300s;
        while (std::chrono::steady_clock::now() < deadline) {
            const bool accepting = listening_ && connection.get() < 0;
            const int fd = accepting ? fd_.get() : listening_ ? connection.get() : fd_.get();
            pollfd polled{fd, POLLIN, 0};
            if (poll(&polled, 1, 100) <= 0) {
                if (over_) return;
                continue;
            }
            if (accepting) {
                connection = Fd(accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                continue;
            }
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text_.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // This writer is done: the end, unless another may still come.
                if (over_) return;
                if (listening_) connection.Reset();
                else std::this_thread::sleep_for(10ms);  // a FIFO without writer tells its end at once
            }
        }
    }

    Fd fd_;
    const bool listening_;
    std::atomic<bool> over_{false};
    std::string text_;
    std::thread thread_;
};

// Where a book's member is in the archive's bytes: its directory entry and its data.
struct MemberPlace {
    std::size_t central = 0;  // the central directory header
    std::size_t local = 0;    // the local header
    std::size_t data = 0, size = 0;
};

std::uint32_t Get(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

MemberPlace FindMember(const std::string& zip, std::string_view name) {
    const std::size_t end = zip.rfind(std::string("PK\5\6", 4));
    std::size_t at = Get(zip, end + 16, 4);
    for (std::uint32_t i = 0, count = Get(zip, end + 10, 2); i < count; ++i) {
        const std::uint32_t nameSize = Get(zip, at + 28, 2);
        if (zip.compare(at + 46, nameSize, name) == 0) {
            MemberPlace place{at, Get(zip, at + 42, 4)};
            place.data = place.local + 30 + Get(zip, place.local + 26, 2) + Get(zip, place.local + 28, 2);
            place.size = Get(zip, at + 20, 4);
            return place;
        }
        at += 46 + nameSize + Get(zip, at + 30, 2) + Get(zip, at + 32, 2);
    }
    throw std::runtime_error("no member " + std::string(name));
}

// Three chapters; the second is "第二章" in the navigation, and only its text has "bravo".
std::vector<ZipMember> ThreeChapters() {
    std::vector<ZipMember> members = SimpleEpub({{"ch1.xhtml", "<p>alpha</p>"},
                                                 {"ch2.xhtml", "<p>" + std::string(200, 'q') + " bravo</p>"},
                                                 {"ch3.xhtml", "<p>charlie</p>"}});
    for (ZipMember& m : members)
        if (m.name == "OEBPS/toc.ncx") m.data.replace(m.data.find("Chapter 2"), 9, "第二章");
    return members;
}

// A book whose conversion takes a second or more: many chapters of many paragraphs.
void WriteLongBook(const std::string& path, const std::string& tag) {
    std::string body;
    for (int p = 0; p < 40; ++p)
        body += "<p>" + tag + " paragraph " + std::to_string(p) + " " + std::string(300, 'w') + "</p>";
    std::vector<std::pair<std::string, std::string>> chapters;
    for (int i = 0; i < 1500; ++i) chapters.push_back({"Text/c" + std::to_string(i) + ".xhtml", body});
    WriteZip(path, SimpleEpub(chapters, "<dc:title>" + tag + "</dc:title>"));
}

// Whether the process sleeps in open() until a FIFO has a reader, as far as Linux tells.
bool WaitsForFifoReader(pid_t pid) {
    return ReadBytes("/proc/" + std::to_string(pid) + "/wchan") == "wait_for_partner";
}

class UserFilesTest : public CommandLineFixture {
protected:
    std::vector<std::string> WorkRootLeftovers() const { return Names(temp.WorkRoot()); }
};

TEST_F(UserFilesTest, NeverWritesOverABookOrTheSourceItself) {
    Book("a.epub", "alpha");
    Book("b.epub", "beta");
    const std::string a = ReadBytes(temp / "a.epub"), b = ReadBytes(temp / "b.epub");
    fs::create_symlink(temp / "a.epub", temp / "link-to-a.epub");
    fs::create_hard_link(temp / "a.epub", temp / "hard-a.epub");
    fs::create_directory(temp / "sub");
    const std::string refused = "是一个 ZIP 归档（EPUB），不会覆盖它；转换几本书请用 -o DIR，确要覆盖请加 --force";
    const std::string itself = "就是这本书本身：不会把文本写在书上";
    struct Case {
        std::vector<std::string> args;
        std::string told;  // on standard error
    };
    const Case cases[] = {
        // Typed as if several books could follow: the second is taken for the target.
        {{temp / "a.epub", temp / "b.epub"}, temp / "a.epub: 目标 " + temp / "b.epub " + refused + "\n"},
        // The book itself, by any name; --force does not change that.
        {{temp / "a.epub", temp / "a.epub"}, temp / "a.epub: 目标 " + temp / "a.epub " + itself + "\n"},
        {{"--force", temp / "a.epub", temp / "sub/../a.epub"}, itself},
        {{"--force", temp / "a.epub", temp / "link-to-a.epub"}, itself},
        {{"--force", temp / "link-to-a.epub", temp / "a.epub"}, itself},
        {{"--force", temp / "a.epub", temp / "hard-a.epub"}, itself},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(Run(c.args), kExitFailure);
        EXPECT_TRUE(Contains(err.str(), c.told)) << err.str();
        EXPECT_EQ(ReadBytes(temp / "a.epub"), a);
        EXPECT_EQ(ReadBytes(temp / "b.epub"), b);
        EXPECT_EQ(TypeOf(temp / "link-to-a.epub"), S_IFLNK);
        EXPECT_EQ(PartFiles(temp.path()), std::vector<std::string>{});
        EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{}) << "refused before the book was opened";
    }
    // Asked for in so many words, a ZIP archive that is not the book is written over.
    EXPECT_EQ(Run({"--force", temp / "a.epub", temp / "b.epub"}), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "b.epub", "alpha"));
    EXPECT_EQ(ReadBytes(temp / "a.epub"), a);
}

TEST_F(UserFilesTest, BooksSideBySideRefuseAnArchiveUnlessForced) {
    Book("lib/One.epub", "one");
    Book("lib/Two.epub", "two");
    // An archive where a text goes (someone named a book .txt): each child decides for itself.
    fs::create_directory(temp / "out");
    WriteZip(temp / "out/One.txt", SimpleEpub({{"c1.xhtml", "<p>not a text</p>"}}));
    const std::string archive = ReadBytes(temp / "out/One.txt");
    for (const std::string& child : {std::string(), std::string(PLAINLEAF_CLI)}) {
        SCOPED_TRACE(child.empty() ? "in this process" : "in child processes");
        EXPECT_EQ(Run({"-j", "2", "-o", temp / "out", temp / "lib"}, child), kExitFailure);
        EXPECT_EQ(ReadBytes(temp / "out/One.txt"), archive);
        EXPECT_TRUE(Holds(temp / "out/Two.txt", "two"));
        EXPECT_TRUE(Contains(err.str(), "是一个 ZIP 归档（EPUB），不会覆盖它")) << err.str();
    }
    EXPECT_EQ(Run({"--force", "-j", "2", "-o", temp / "out", temp / "lib"}, PLAINLEAF_CLI), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "out/One.txt", "one"));
}

TEST_F(UserFilesTest, TheUsersPathsAreTakenLetterForLetter) {
    WriteBytes(temp / "Probe", "");
    if (Exists(temp / "probe")) GTEST_SKIP() << "this file system does not tell letter case apart";
    Book("book.epub", "words");
    WriteBytes(temp / "Notes.txt", "keep");
    EXPECT_EQ(Run({temp / "book.epub", temp / "notes.txt"}), kExitSuccess) << err.str();
    EXPECT_TRUE(Holds(temp / "notes.txt", "words"));
    EXPECT_EQ(ReadBytes(temp / "Notes.txt"), "keep");

    Book("W2.epub", "w2");
    const std::string w2 = ReadBytes(temp / "W2.epub");
    // The book in another letter case is no book.
    EXPECT_EQ(Run({temp / "w2.EPUB", temp / "w2.txt"}), kExitFailure);
    EXPECT_EQ(err.str(), temp / "w2.EPUB: 请选择正确的Epub文件！ 没有这个文件\n");
    EXPECT_FALSE(Exists(temp / "w2.txt"));
    // A target that differs from the book in letter case only is another file.
    EXPECT_EQ(Run({temp / "W2.epub", temp / "w2.EPUB"}), kExitSuccess) << err.str();
    EXPECT_EQ(ReadBytes(temp / "W2.epub"), w2);
    EXPECT_TRUE(Holds(temp / "w2.EPUB", "w2"));
    EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
}

// A book whose text is begun while it is unpacked and begun again once its title block is
// known (its NCX comes too late for the early start, with chapter titles asked for), and whose
// text is long enough to reach the target before that.
std::string WriteBookBegunTwice(const std::string& path) {
    std::string body;
    for (int p = 0; p < 100; ++p) body += "<p>novel " + std::to_string(p) + " " + std::string(7000, 'n') + "</p>";
    std::vector<ZipMember> members = SimpleEpub({{"a.xhtml", body}});
    for (ZipMember& m : members)
        if (m.name == "OEBPS/toc.ncx") m.name = "OEBPS/toc.ncx.late";
    std::swap(members[2], members[3]);  // the package document before the chapter
    members.insert(members.end() - 1, {"OEBPS/filler.bin", std::string(4 << 20, 'x'), 0});
    WriteZip(path, members);
    return path;
}

TEST_F(UserFilesTest, LinksFifosAndSocketsAreWrittenIntoInPlace) {
    const std::string book = WriteBookBegunTwice(temp / "Novel.epub");
    ASSERT_EQ(Run({"--chapter-titles", book, temp / "plain.txt"}), kExitSuccess) << err.str();
    const std::string text = ReadBytes(temp / "plain.txt");
    ASSERT_TRUE(Holds(temp / "plain.txt", "novel 99"));

    // A link: the file it names gets the text, beside which the new file is made.
    WriteBytes(temp / "elsewhere/real.txt", "old");
    fs::create_symlink(temp / "elsewhere/real.txt", temp / "link.txt");
    EXPECT_EQ(Run({"--chapter-titles", book, temp / "link.txt"}), kExitSuccess) << err.str();
    EXPECT_EQ(TypeOf(temp / "link.txt"), S_IFLNK);
    EXPECT_EQ(fs::read_symlink(temp / "link.txt").string(), temp / "elsewhere/real.txt");
    EXPECT_EQ(ReadBytes(temp / "elsewhere/real.txt"), text);
    // A link to a file still to be made (relative, as `ln -s` mostly makes them) makes it, as
    // `cat > link` would; a loop of links is a bad path, and stays as it was.
    fs::create_symlink("elsewhere/new.txt", temp / "new-link.txt");
    EXPECT_EQ(Run({"--chapter-titles", book, temp / "new-link.txt"}), kExitSuccess) << err.str();
    EXPECT_EQ(TypeOf(temp / "new-link.txt"), S_IFLNK);
    EXPECT_EQ(ReadBytes(temp / "elsewhere/new.txt"), text);
    fs::create_symlink("loop-b.txt", temp / "loop-a.txt");
    fs::create_symlink("loop-a.txt", temp / "loop-b.txt");
    EXPECT_EQ(Run({book, temp / "loop-a.txt"}), kExitFailure);
    EXPECT_EQ(TypeOf(temp / "loop-a.txt"), S_IFLNK);

    // A FIFO and a socket get the text once, whole (nothing begun early and begun again), and stay.
    struct Stream {
        const char* name;
        std::unique_ptr<StreamReader> (*make)(const std::string&);
        mode_t type;
    };
    for (const Stream& s :
         {Stream{"fifo", StreamReader::ForFifo, S_IFIFO}, Stream{"socket", StreamReader::ForSocket, S_IFSOCK}}) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<StreamReader> reader = s.make(temp / s.name);
        ASSERT_TRUE(reader) << std::strerror(errno);
        EXPECT_EQ(Run({"--chapter-titles", book, temp / s.name}), kExitSuccess) << err.str();
        const std::string got = reader->Finish();
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
        EXPECT_EQ(TypeOf(temp / s.name), s.type);
    }
    EXPECT_EQ(PartFiles(temp.path()), std::vector<std::string>{});
    EXPECT_EQ(PartFiles(temp / "elsewhere"), std::vector<std::string>{});
    EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
}

TEST_F(UserFilesTest, ACharacterDeviceTakesTheTextAndADiskIsRefused) {
    Book("Novel.epub", "novel");
    const std::string book = temp / "Novel.epub";
    // A copy of /dev/null in the scratch folder: a faulty build replaces the copy, not the system's.
    const std::string null = temp / "null", disk = temp / "disk";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device file here (mknod needs root): " << std::strerror(errno);
    if (Fd(open(null.c_str(), O_WRONLY | O_CLOEXEC)).get() < 0)
        GTEST_SKIP() << "the scratch folder's file system does not open device files (nodev): " << std::strerror(errno);
    EXPECT_EQ(Run({book, null}), kExitSuccess) << err.str();
    struct stat st;
    ASSERT_EQ(lstat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));

    // A block device with no driver behind its number: nothing can reach a disk even if it were taken.
    ASSERT_EQ(mknod(disk.c_str(), S_IFBLK | 0600, makedev(0, 0)), 0) << std::strerror(errno);
    EXPECT_EQ(Run({book, disk}), kExitFailure);
    EXPECT_TRUE(Contains(err.str(), "对 " + disk + " 的访问被拒绝。")) << err.str();
    EXPECT_EQ(TypeOf(disk), S_IFBLK);
    EXPECT_EQ(PartFiles(temp.path()), std::vector<std::string>{});
}

// The member's data made so that it cannot be inflated; or it inflates whole but to another CRC;
// or it ends early, short of its size, at a CRC that what it gave does not have (as when a flipped
// bit makes an end of the deflate stream); or the member is left out.
enum class Damage { Inflate, Crc, EndsEarly, Missing, MissingUnlabelled };

void WriteDamagedBook(const std::string& path, Damage damage) {
    std::vector<ZipMember> members = ThreeChapters();
    const std::string lost = damage == Damage::MissingUnlabelled ? "OEBPS/ch3.xhtml" : "OEBPS/ch2.xhtml";
    if (damage == Damage::Missing || damage == Damage::MissingUnlabelled)
        std::erase_if(members, [&](const ZipMember& m) { return m.name == lost; });
    if (damage == Damage::MissingUnlabelled)
        for (ZipMember& m : members)
            if (m.name == "OEBPS/toc.ncx") {
                const std::size_t start = m.data.find("<navPoint id=\"nc3\">");
                m.data.erase(start, m.data.find("</navPoint>", start) + 11 - start);
            }
    WriteZip(path, members);
    if (damage == Damage::Missing || damage == Damage::MissingUnlabelled) return;
    std::string zip = ReadBytes(path);
    const MemberPlace place = FindMember(zip, lost);
    ASSERT_EQ(Get(zip, place.central + 10, 2), 8u) << "deflated";
    if (damage == Damage::Inflate) {
        // A first block of the reserved type 3: inflate fails at once, whatever zlib's version.
        zip.replace(place.data, place.size, place.size, '\xFF');
    } else {
        // Both headers changed alike: headers that disagree make the member unreadable, not damaged.
        for (std::size_t at : {place.central + 16, place.local + 14}) zip[at] = static_cast<char>(zip[at] ^ 0x5A);
        if (damage == Damage::EndsEarly)
            for (std::size_t at : {place.central + 24, place.local + 22})
                zip[at + 1] = static_cast<char>(zip[at + 1] + 4);
    }
    WriteBytes(path, zip);
}

TEST_F(UserFilesTest, DamagedAndMissingChaptersAreNamedAndTheRestIsWritten) {
    struct Case {
        Damage damage;
        std::string told;
        std::vector<std::string> kept;
    };
    const std::string book = temp / "Novel.epub";
    const Case cases[] = {
        {Damage::Inflate, book + ": 第二章：书中 OEBPS/ch2.xhtml 的数据已损坏，这一章没有转换\n", {"alpha", "charlie"}},
        {Damage::Crc, book + ": 第二章：书中 OEBPS/ch2.xhtml 的数据已损坏，这一章没有转换\n", {"alpha", "charlie"}},
        {Damage::EndsEarly,
         book + ": 第二章：书中 OEBPS/ch2.xhtml 的数据已损坏，这一章没有转换\n",
         {"alpha", "charlie"}},
        {Damage::Missing, book + ": 第二章：书中缺少 OEBPS/ch2.xhtml，这一章没有转换\n", {"alpha", "charlie"}},
        {Damage::MissingUnlabelled, book + ": 书中缺少 OEBPS/ch3.xhtml，这一章没有转换\n", {"alpha", "bravo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        WriteDamagedBook(book, c.damage);
        EXPECT_EQ(Run({"--no-book-info", book, temp / "out.txt"}), kExitLostChapters);
        EXPECT_EQ(err.str(), c.told);
        for (const std::string& word : c.kept) EXPECT_TRUE(Holds(temp / "out.txt", word)) << word;
        const std::string gone = c.damage == Damage::MissingUnlabelled ? "charlie" : "bravo";
        EXPECT_FALSE(Holds(temp / "out.txt", gone)) << "nothing of a damaged chapter is taken for the whole";
        EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
    }

    // A batch counts such a book as converted, apart; a failed book still decides the exit status.
    fs::create_directory(temp / "lib");
    WriteDamagedBook(temp / "lib/Damaged.epub", Damage::Crc);
    Book("lib/Good.epub", "good");
    for (const std::string& child : {std::string(), std::string(PLAINLEAF_CLI)}) {
        SCOPED_TRACE(child.empty() ? "in this process" : "in child processes");
        fs::remove_all(temp / "out");
        EXPECT_EQ(Run({"-j", "2", "-o", temp / "out", temp / "lib"}, child), kExitLostChapters) << err.str();
        EXPECT_EQ(err.str(), temp / "lib/Damaged.epub: 第二章：书中 OEBPS/ch2.xhtml 的数据已损坏，这一章没有转换\n");
        EXPECT_TRUE(Contains(out.str(), "已转换 2 本（其中 1 本缺少章节），失败 0 本。")) << out.str();
        EXPECT_TRUE(Holds(temp / "out/Damaged.txt", "charlie"));
        WriteBytes(temp / "lib/Broken.epub", "not a zip");
        EXPECT_EQ(Run({"-j", "2", "-o", temp / "out", temp / "lib"}, child), kExitFailure);
        EXPECT_TRUE(Contains(out.str(), "已转换 2 本（其中 1 本缺少章节），失败 1 本。")) << out.str();
        fs::remove(temp / "lib/Broken.epub");
    }
    EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
}

TEST_F(UserFilesTest, ACtrlCOrSigtermStopsTheRunAndLeavesNothingBehind) {
    fs::create_directories(temp / "lib");
    WriteLongBook(temp / "lib/Long.epub", "long");
    WriteLongBook(temp / "lib/Other.epub", "other");
    fs::create_directories(temp / "out");
    WriteBytes(temp / "out/Kept.txt", "an earlier text");
    struct Case {
        int signal;
        std::vector<std::string> args;
        std::vector<std::string> atWork;  // paths below the work root that are there before the signal is sent
        bool textBegun;                   // and the text is being written
    };
    const Case cases[] = {
        // While the book is unpacked, and once it is, while its chapters are converted.
        {SIGTERM, {"--accuracy", temp / "lib/Long.epub", temp / "out/Kept.txt"}, {"Long"}, false},
        {SIGINT, {"--accuracy", temp / "lib/Long.epub", temp / "out/Long.txt"}, {"Long/OEBPS/toc.ncx"}, true},
        // Books side by side: the run passes the stop on to its child processes.
        {SIGINT, {"--accuracy", "-j", "2", "-o", temp / "out", temp / "lib"}, {"Long", "Other"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + strsignal(c.signal));
        Cli run(c.args);
        ASSERT_TRUE(run.started());
        std::error_code ec;
        auto atWork = [&] {
            const std::vector<std::string> parts = PartFiles(temp / "out");
            return std::all_of(c.atWork.begin(), c.atWork.end(),
                               [&](const std::string& path) { return Exists(temp.WorkRoot(path)); }) &&
                   (!c.textBegun || (parts.size() == 1 && fs::file_size(temp / "out/" + parts[0], ec) > 0 && !ec));
        };
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!atWork() && !run.HasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // Held still while the test looks, so that the signal surely comes in the middle of the run.
        ASSERT_TRUE(atWork() && run.Freeze() && Exists(temp.WorkRoot(c.atWork[0])))
            << "the run ended before it could be caught at work: " << run.Wait().err;
        if (c.atWork.size() == 1) {
            EXPECT_EQ(PartFiles(temp / "out").size(), 1u) << "the text is being written";
        }
        kill(run.pid(), c.signal);
        run.Thaw();
        const Ended ended = run.Wait();
        EXPECT_TRUE(ended.exited) << "ended by the signal itself, before it could clean up";
        EXPECT_EQ(ended.code, 128 + c.signal);
        EXPECT_EQ(Names(temp / "out"), std::vector<std::string>{"Kept.txt"}) << "no text and no .part file";
        EXPECT_EQ(ReadBytes(temp / "out/Kept.txt"), "an earlier text");
        EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
    }
}

TEST_F(UserFilesTest, SigtermEndsTheWaitForAFifosReader) {
    Book("Novel.epub", "novel");
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0644), 0);
    Cli run({temp / "Novel.epub", temp / "fifo"});
    ASSERT_TRUE(run.started());
    bool waits = false;
    for (auto end = std::chrono::steady_clock::now() + 60s;
         !waits && !run.HasEnded() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(10ms);
        waits = WaitsForFifoReader(run.pid());
    }
    if (!waits && !run.HasEnded())
        GTEST_SKIP() << "the system does not tell that a process waits for a FIFO's reader (/proc/PID/wchan)";
    ASSERT_TRUE(waits) << "plainleaf-cli ended without waiting for the FIFO's reader: " << run.Wait().err;
    kill(run.pid(), SIGTERM);
    const Ended ended = run.Wait(60s);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 143) << ended.err;
    EXPECT_EQ(TypeOf(temp / "fifo"), S_IFIFO);
    EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
}

TEST_F(UserFilesTest, WhatKilledRunsLeftIsRemovedAndWhatLiveOnesHoldIsNot) {
    Book("Novel.epub", "novel");
    const std::string outFolder = temp / "out";
    const auto old = fs::file_time_type::clock::now() - 60s;
    for (const char* name : {".plainleaf-123.part", ".plainleaf-456.part", ".plainleaf-789.part", "notes.part"}) {
        WriteBytes(outFolder + "/" + name, "half a text");
        if (std::string_view(name) != ".plainleaf-456.part") fs::last_write_time(outFolder + "/" + name, old);
    }
    HeldLock writing(outFolder + "/.plainleaf-789.part");  // a writer on another process, slow but alive
    ASSERT_TRUE(writing.held());
    fs::create_directories(temp.WorkRoot("Old/OEBPS"));
    WriteBytes(temp.WorkRoot("Old/OEBPS/c1.xhtml"), "left by a killed run");
    WriteBytes(temp.WorkRoot("old.lock"), "");
    WriteBytes(temp.WorkRoot("gone.lock"), "");
    fs::create_directories(temp.WorkRoot("Held/OEBPS"));
    HeldLock converting(temp.WorkRoot("held.lock"));  // a conversion in another process
    ASSERT_TRUE(converting.held());

    EXPECT_EQ(Run({temp / "Novel.epub", outFolder + "/Novel.txt"}), kExitSuccess) << err.str();
    EXPECT_EQ(Names(outFolder),
              (std::vector<std::string>{".plainleaf-456.part", ".plainleaf-789.part", "Novel.txt", "notes.part"}))
        << "only the old, unlocked .plainleaf-*.part goes";
    EXPECT_EQ(WorkRootLeftovers(), (std::vector<std::string>{"Held", "held.lock"}));
}

TEST_F(UserFilesTest, EachFailureSaysWhy) {
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>words</p>"}}));
    const std::string good = ReadBytes(temp / "Novel.epub");
    WriteBytes(temp / "Text.epub", "just some text, no archive");
    WriteBytes(temp / "Empty.epub", "");
    WriteBytes(temp / "Cut.epub", good.substr(0, good.size() / 2));
    WriteZip(temp / "NoPackage.epub",
             {{"mimetype", "application/epub+zip", 0}, {"META-INF/container.xml", ContainerXml()}});
    std::vector<ZipMember> blank = SimpleEpub({{"c1.xhtml", "<p> </p>"}});
    for (ZipMember& m : blank)
        if (m.name == "OEBPS/c1.xhtml") m.data.replace(m.data.find("<title>t</title>"), 16, "");
    WriteZip(temp / "Blank.epub", blank);
    WriteBytes(temp / "a-file", "");
    fs::create_directory(temp / "no-books");
    const std::string novel = temp / "Novel.epub", target = temp / "out.txt";
    auto failed = [&](const std::string& book, const std::string& why) {
        return book + ": 格式转换失败 或 空的Epub文档！ " + why + "\n";
    };
    auto failedInEnglish = [&](const std::string& book, const std::string& why) {
        return book + ": The conversion failed, or the EPUB book is empty. " + why + "\n";
    };
    // The child inherits the test's Chinese locale unless told otherwise.
    const Cli::Env english = {{"LC_ALL", kEnglishLocale}};
    auto usage = [](const std::string& first) { return "plainleaf-cli: " + first; };
    enum Output { Collected, Full, ReaderGone };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // exactly, or (with a usage error) how its first line begins
        Cli::Env env = {};
        Output output = Collected;
    };
    const Case cases[] = {
        {"missing",
         {temp / "Missing.epub", target},
         kExitFailure,
         temp / "Missing.epub: 请选择正确的Epub文件！ 没有这个文件\n"},
        {"text",
         {temp / "Text.epub", target},
         kExitFailure,
         failed(temp / "Text.epub", "这个文件不是 ZIP 归档（EPUB 书是 ZIP 归档）")},
        {"empty", {temp / "Empty.epub", target}, kExitFailure, failed(temp / "Empty.epub", "这个文件是空的")},
        {"cut short",
         {temp / "Cut.epub", target},
         kExitFailure,
         failed(temp / "Cut.epub", "ZIP 归档不完整：文件被截断或已损坏")},
        {"no package",
         {temp / "NoPackage.epub", target},
         kExitFailure,
         failed(temp / "NoPackage.epub", "书中没有包文件（.opf）")},
        {"no text",
         {"--no-book-info", temp / "Blank.epub", target},
         kExitFailure,
         failed(temp / "Blank.epub", "书中没有可以转换的文本")},
        {"work root under a file",
         {novel, target},
         kExitFailure,
         failed(novel, "无法创建工作文件夹 " + temp / "a-file/cache/plainleaf: " + std::strerror(ENOTDIR)),
         {{"XDG_CACHE_HOME", temp / "a-file/cache"}}},
        {"home missing",
         {novel, target},
         kExitFailure,
         failed(novel, "无法创建工作文件夹 " + temp / "no-home/.cache/plainleaf: " + std::strerror(ENOENT)),
         {{"XDG_CACHE_HOME", std::nullopt}, {"HOME", temp / "no-home"}}},
        {"output folder missing",
         {novel, temp / "no/such/out.txt"},
         kExitFailure,
         novel + ": " + temp / "no/such/out.txt 包含错误的路径。 输出文件夹不存在：" + temp / "no/such\n"},
        {"no books for -o",
         {"-o", temp / "new-out", temp / "no-books"},
         kExitFailure,
         "plainleaf-cli: 没有找到 EPUB 文件（*.epub）\n"},
        {"standard output full",
         {novel, "-"},
         kExitFailure,
         novel + ": 访问 - 时出现意外错误。 写入标准输出失败：" + std::strerror(ENOSPC) + "\n",
         {},
         Full},
        // As `plainleaf-cli book.epub - | head -1`: nothing to tell, and no work folder left.
        {"reader gone", {novel, "-"}, kExitReaderGone, "", {}, ReaderGone},
        {"bad -j", {"-j", "0", novel}, kExitUsage, usage("-j 需要")},
        {"bad --encoding", {"--encoding=latin-1", novel}, kExitUsage, usage("--encoding 需要")},
        // One of each kind in English: the dialog's message and the reason, a file error, a run
        // without books, standard output, a wrong command line.
        {"missing in English",
         {temp / "Missing.epub", target},
         kExitFailure,
         temp / "Missing.epub: Please choose an existing EPUB file. No such file\n",
         english},
        {"text in English",
         {temp / "Text.epub", target},
         kExitFailure,
         failedInEnglish(temp / "Text.epub", "The file is not a ZIP archive (an EPUB book is one)"),
         english},
        {"output folder missing in English",
         {novel, temp / "no/such/out.txt"},
         kExitFailure,
         novel + ": " + temp / "no/such/out.txt contains an incorrect path. The output folder does not exist: " +
             temp / "no/such\n",
         english},
        {"no books in English",
         {"-o", temp / "new-out", temp / "no-books"},
         kExitFailure,
         "plainleaf-cli: no EPUB files (*.epub) found\n",
         english},
        {"standard output full in English",
         {novel, "-"},
         kExitFailure,
         novel + ": An unexpected error occurred while accessing -. Writing to standard output failed: " +
             std::strerror(ENOSPC) + "\n",
         english,
         Full},
        {"bad -j in English", {"-j", "0", novel}, kExitUsage, usage("-j needs"), english},
        // A locale that no machine has, and one without its territory: the language is in the name.
        {"zh alone", {"-j", "0", novel}, kExitUsage, usage("-j 需要"), {{"LC_ALL", "zh"}}},
        {"no such locale", {"-j", "0", novel}, kExitUsage, usage("-j needs"), {{"LC_ALL", "xx_NOWHERE.UTF-8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fd standardOutput;
        if (c.output == Full) standardOutput = Fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
        if (c.output == ReaderGone) standardOutput = std::move(MakePipe().write);  // its read end closed
        ASSERT_TRUE(c.output == Collected || standardOutput.get() >= 0) << std::strerror(errno);
        Cli run(c.args, c.env, standardOutput.get());
        ASSERT_TRUE(run.started());
        standardOutput.Reset();
        const Ended ended = run.Wait();
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, c.exitCode) << ended.err;
        if (c.exitCode == kExitUsage) {
            // The error and where the usage is told: not the whole usage.
            const std::string first = ended.err.substr(0, ended.err.find('\n') + 1);
            EXPECT_TRUE(first.starts_with(c.err)) << ended.err;
            EXPECT_EQ(ended.err.substr(first.size()),
                      UsageHint(first.find("needs") != std::string::npos ? UiLanguage::English : UiLanguage::Chinese));
            EXPECT_EQ(ended.out, "");
        } else {
            EXPECT_EQ(ended.err, c.err);
        }
        EXPECT_FALSE(Exists(target));
        EXPECT_EQ(WorkRootLeftovers(), std::vector<std::string>{});
    }
    EXPECT_FALSE(Exists(temp / "new-out")) << "no output folder made for no books";
    EXPECT_FALSE(Exists(temp / "a-file/cache"));

    const Ended version = Cli({"--version"}).Wait();
    EXPECT_EQ(version.code, kExitSuccess);
    EXPECT_EQ(version.out, "plainleaf-cli " PLAINLEAF_PROJECT_VERSION "\n");
}

}  // namespace
