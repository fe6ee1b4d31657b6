/*
 * Starts a child with fork and execvp, with its output going to two temporary files, so it can't
 * block on a full pipe and its text stays readable until the object is destroyed. waitExit polls
 * the child and keeps its status once it has been reaped; running and the destructor build on that
 * record. The free functions below supply the clock and pauses for such polling, and a search of
 * /proc.
 */
#include "program.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Program::Program(const std::vector<std::string>& command, const std::string& display,
                 const std::vector<std::pair<std::string, std::string>>& env)
{
    char errName[] = "/tmp/ombrix-stderr-XXXXXX";
    char outName[] = "/tmp/ombrix-stdout-XXXXXX";
    const int err = mkstemp(errName);
    const int out = mkstemp(outName);
    if (err < 0 || out < 0)
        throw std::runtime_error("mkstemp failed");
    errFile_ = errName;
    outFile_ = outName;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(err, 2);
        dup2(out, 1);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        for (const auto& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed; the parent then sees exit status 127. _exit skips the
        // exit handlers and stdio buffers copied from the parent by fork.
        _exit(127);
    }
    close(err);
    close(out);
}

Program::~Program()
{
    // Once the child is reaped the kernel may give its pid to another process, so only an unreaped
    // one is signalled.
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errFile_.c_str());
    unlink(outFile_.c_str());
}

// The child is checked before the deadline, so zero seconds still polls once. The status is kept
// in status_, because waitpid can report it only once; later calls return the same value at once.
bool Program::waitExit(double seconds, int& status)
{
    const double until = now() + seconds;
    while (!reaped_) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_)
            reaped_ = true;
        else if (now() > until)
            return false;
        else
            sleepFor(0.01);
    }
    status = status_;
    return true;
}

bool Program::running()
{
    int status;
    return !waitExit(0, status);
}

static std::string contents(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Program::errors() const
{
    return contents(errFile_);
}

std::string Program::output() const
{
    return contents(outFile_);
}

long Program::memoryKiB(const std::string& field) const
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    // The colon stops a field from matching a longer name. For "VmRSS:   5120 kB" atol skips the
    // blanks, stops at the unit and gives 5120.
    const std::string key = field + ":";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

std::vector<pid_t> processesOf(const std::string& exe)
{
    std::vector<pid_t> pids;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        // Only names made of digits are processes. A link that can't be read gives an empty path,
        // which passes over that process.
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            std::filesystem::read_symlink(entry.path() / "exe", ignored) == exe)
            pids.push_back(pid_t(std::stol(name)));
    }
    return pids;
}
