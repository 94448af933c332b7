// Why a double fork: the program we start (an opener, a browser) may run far longer than we do
// and must not stay tied to us. The intermediate child forks once more and exits at once; we
// reap it immediately, so the launched program is re-parented to init (or a subreaper), which
// reaps it when it ends: we never wait for it and never leave a zombie behind. The grandchild
// is not a process-group leader, so its setsid() always succeeds and gives it a session of its
// own, apart from our terminal and from signals sent to our process group.
#include "shell/launcher.hpp"

#include "runtime/program_environment.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace services::shell {

namespace {

// The descriptor number the grandchild keeps for reporting a failed exec.
constexpr int report_descriptor = 3;

class OwnedFd {
  public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Everything the child processes need, prepared before forking: after fork only
// async-signal-safe calls may run, so nothing below allocates or locks.
struct ExecPlan {
    const char* path;
    char* const* argv;
    char* const* envp;
    int report_fd;
    int max_fd;
    sigset_t empty_mask;
    struct sigaction default_action;
};

[[noreturn]] void report_and_exit(int report_fd, int error) {
    // Best effort: if even this fails the parent sees EOF and cannot tell, which is acceptable
    // for a process that could not write to a pipe it holds.
    [[maybe_unused]] const ssize_t written = ::write(report_fd, &error, sizeof error);
    ::_exit(127);
}

void close_descriptors_from(int first, int max_fd) {
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) {
        return;
    }
    for (int fd = first; fd < max_fd; ++fd) {
        ::close(fd);
    }
}

// Runs in the grandchild.
[[noreturn]] void exec_detached(const ExecPlan& plan) {
    int report_fd = plan.report_fd;
    if (::setsid() < 0) {
        report_and_exit(report_fd, errno);
    }
    // Ignored signals and a blocked mask survive exec; the program must start with defaults.
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &plan.default_action, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &plan.empty_mask, nullptr);

    // Keep the report pipe clear of the three standard descriptors before they are replaced.
    if (report_fd < report_descriptor) {
        report_fd = ::fcntl(report_fd, F_DUPFD_CLOEXEC, report_descriptor);
        if (report_fd < 0) {
            ::_exit(127);
        }
    }
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) {
        report_and_exit(report_fd, errno);
    }
    for (int standard = 0; standard < 3; ++standard) {
        if (::dup2(null_fd, standard) < 0) {
            report_and_exit(report_fd, errno);
        }
    }
    if (null_fd > 2) {
        ::close(null_fd);
    }
    if (report_fd != report_descriptor) {
        if (::dup2(report_fd, report_descriptor) < 0 ||
            ::fcntl(report_descriptor, F_SETFD, FD_CLOEXEC) < 0) {
            report_and_exit(report_fd, errno);
        }
        report_fd = report_descriptor;
    }
    close_descriptors_from(report_descriptor + 1, plan.max_fd);

    ::execve(plan.path, plan.argv, plan.envp);
    report_and_exit(report_fd, errno);
}

// Runs in the intermediate child: fork once more and leave at once.
[[noreturn]] void fork_and_leave(const ExecPlan& plan) {
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
        report_and_exit(plan.report_fd, errno);
    }
    if (grandchild == 0) {
        exec_detached(plan);
    }
    ::_exit(0);
}

runtime::Error system_error(int error) {
    return runtime::Error{std::system_category().message(error),
                          error == ENOENT ? runtime::ErrorCode::NotFound
                                          : runtime::ErrorCode::SystemError};
}

void reap(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// What the grandchild reported: nothing (EOF) once exec succeeded, otherwise its errno.
int read_exec_error(int fd) {
    int error = 0;
    std::size_t received = 0;
    auto* bytes = reinterpret_cast<char*>(&error);
    while (received < sizeof error) {
        const ssize_t n = ::read(fd, bytes + received, sizeof error - received);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received += static_cast<std::size_t>(n);
    }
    if (received == 0) {
        return 0;
    }
    return received == sizeof error && error != 0 ? error : EIO;
}

} // namespace

runtime::Result<void> launch_detached(const std::string& program,
                                      const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // The user's environment, not the settings the program made for its own libraries: the
    // program launched may be built on the same engine, and must run as the user set it up.
    std::vector<std::string> environment = runtime::user_environment();
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) < 0) {
        return system_error(errno);
    }
    OwnedFd read_end(pipe_fds[0]);
    OwnedFd write_end(pipe_fds[1]);

    ExecPlan plan{};
    plan.path = program.c_str();
    plan.argv = argv.data();
    plan.envp = envp.data();
    plan.report_fd = write_end.get();
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    plan.max_fd = open_max > 0 && open_max < 1 << 20 ? static_cast<int>(open_max) : 1 << 20;
    sigemptyset(&plan.empty_mask);
    plan.default_action.sa_handler = SIG_DFL;
    sigemptyset(&plan.default_action.sa_mask);

    const pid_t child = ::fork();
    if (child < 0) {
        return system_error(errno);
    }
    if (child == 0) {
        fork_and_leave(plan);
    }
    // Only the descendants hold the write end now, so EOF means the exec went through.
    write_end.reset();
    reap(child);
    if (const int error = read_exec_error(read_end.get()); error != 0) {
        return system_error(error);
    }
    return {};
}

} // namespace services::shell
