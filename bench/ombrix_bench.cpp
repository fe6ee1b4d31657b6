// Measures, on this machine and in one run:
//  - frames per second of the shipped fragment program against the literal
//    baseline, drawn through the same host in turns at several window sizes;
//  - the real program's time to its first presented frame and its peak
//    resident memory, on a virtual X server, ended by Escape;
//  - the animation clock's catch-up of long stalls, constant-time against
//    stepping one at a time;
//  - the processor time a minute of showing it takes: the real program, the
//    display mode in a window of the screen's size, and ombrix-idle's display.
// Writes a Markdown report and a data file for the frame-rate plot.

#include "../include/animation_clock.hpp"
#include "../include/ombrix"
#include "../include/sfml_compat.hpp"
#include "program.hpp"
#include "stepwise_clock.hpp"
#include "screen.hpp"
#include "xserver.hpp"

#include <SFML/Graphics.hpp>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macro would stand for sf::Style::None; nothing here needs it.
#undef None

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Options {
    std::string literal;   // the baseline fragment program, a file
    std::string program;   // the real executable
    std::string outDir;
    std::vector<std::pair<std::string, std::string>> also;  // more fragment programs: name, file
    std::vector<std::pair<int, int>> sizes{{480, 270}, {960, 540}, {1440, 810}, {1920, 1080}};
    int rounds = 7;
    double seconds = 1.0;  // per program per round
    int starts = 5;        // starts of the real program per screen size
    int clockRounds = 3;   // stepping through a 30-day stall one step at a time takes seconds
    std::vector<std::pair<int, int>> costSizes{{128, 72}, {1920, 1080}};
    int costRounds = 3;
    double costSeconds = 10;  // measured per way of showing it per round
    bool costOnly = false;
};

struct Stats {
    double median, min, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

std::string fixed(double x, int digits)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << x;
    return out.str();
}

std::string cell(const Stats& s, int digits)
{
    return fixed(s.median, digits) + " (" + fixed(s.min, digits) + "–" + fixed(s.max, digits) + ")";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- fragment programs -----------------------------------------------------

struct Fragment {
    std::string name;
    std::string source;
};

// Frames per second of one program, one value per round: by the wall clock,
// and per second of this process's processor time (the driver's rendering
// threads included), which other load on a shared machine disturbs less.
struct Rates {
    std::vector<double> wall, cpu;
};

double processorSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Frame rates of every program at one size.
std::vector<Rates> frameRates(const std::vector<Fragment>& programs, int width, int height,
                                            const Options& o)
{
    XServer server(width, height);
    setenv("DISPLAY", server.display().c_str(), 1);
    sf::RenderWindow window(videoMode({unsigned(width), unsigned(height)}), "Ombrix bench", sf::Style::None);

    // The host draws exactly as the program does: a black window-sized
    // rectangle through the fragment program, over an orange clear.
    sf::RectangleShape rect(sf::Vector2f(window.getSize()));
    rect.setFillColor(sf::Color::Black);
    std::vector<sf::Shader> shaders(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) {
        if (!loadFragmentShader(shaders[p], programs[p].source.c_str()))
            throw std::runtime_error(programs[p].name + " does not compile");
        shaders[p].setUniform("resolution", sf::Vector2f(window.getSize()));
        // At 250 s the picture is busy all over and both points invert often.
        shaders[p].setUniform("time", 250.0f);
    }
    auto frame = [&](std::size_t p) {
        Input e;
        while (pollInput(window, e)) {
        }
        window.clear(sf::Color(200, 100, 0, 255));
        window.draw(rect, sf::RenderStates(&shaders[p]));
        window.display();
    };
    for (std::size_t p = 0; p < programs.size(); ++p)
        frame(p);  // compiles the program for the driver, outside the timing

    std::vector<Rates> rates(programs.size());
    for (int round = 0; round < o.rounds; ++round) {
        // Taking turns, in the opposite order every other round, so that a
        // drift in the machine's load falls on every program alike.
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t p = round % 2 ? programs.size() - 1 - k : k;
            frame(p);
            const double start = now();
            const double startCpu = processorSeconds();
            int frames = 0;
            double elapsed = 0;
            do {
                frame(p);
                ++frames;
                elapsed = now() - start;
            } while (elapsed < o.seconds);
            rates[p].wall.push_back(frames / elapsed);
            rates[p].cpu.push_back(frames / (processorSeconds() - startCpu));
        }
    }
    window.close();
    return rates;
}

// The same, in a child process: the graphics library keeps its connection to
// the first X server it used until the process ends, so every size (on a
// server of its own) gets a fresh process.
std::vector<Rates> frameRatesApart(const std::vector<Fragment>& programs, int width, int height,
                                                 const Options& o)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int code = 0;
        std::ostringstream out;
        try {
            for (const Rates& r : frameRates(programs, width, height, o))
                for (const auto* list : {&r.wall, &r.cpu}) {
                    for (double x : *list)
                        out << x << " ";
                    out << "\n";
                }
        } catch (const std::exception& e) {
            std::cerr << "ombrix_bench: " << e.what() << "\n";
            code = 1;
        }
        const std::string text = out.str();
        if (write(fds[1], text.data(), text.size()) != ssize_t(text.size()))
            code = 1;
        close(fds[1]);
        // Straight out: the graphics library's teardown would talk to an X
        // server that is already gone.
        _exit(code);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("measuring at " + std::to_string(width) + "x" + std::to_string(height) + " failed");
    std::vector<Rates> rates(programs.size());
    std::istringstream lines(text);
    for (Rates& r : rates)
        for (auto* list : {&r.wall, &r.cpu}) {
            std::string line;
            std::getline(lines, line);
            std::istringstream values(line);
            list->assign(std::istream_iterator<double>(values), std::istream_iterator<double>());
        }
    return rates;
}

// ---- the real program ------------------------------------------------------

struct Start {
    double firstFrame;  // seconds from start to the first presented frame
    double peakMiB;     // VmHWM after a few seconds of running
    bool endedByEscape;
};

// The screen's middle 32x32 pixels, RGB.
std::vector<unsigned long> middle(Display* dpy, int width, int height)
{
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), width / 2 - 16, height / 2 - 16, 32, 32, AllPlanes,
                              ZPixmap);
    std::vector<unsigned long> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return pixels;
}

// A frame is presented once most of the middle shows neither the empty
// screen, nor a bare window (black), nor the clear colour (orange).
bool presented(const std::vector<unsigned long>& now, const std::vector<unsigned long>& empty)
{
    const unsigned long orange = 0xc86400;
    int drawn = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
        drawn += now[i] != empty[i] && now[i] != 0 && now[i] != orange;
    return drawn > int(now.size()) / 2;
}

Start startOnce(const std::string& path, int width, int height)
{
    XServer server(width, height);
    Display* dpy = server.connection();
    const std::vector<unsigned long> empty = middle(dpy, width, height);

    const double start = now();
    Program program({path}, server.display());
    double firstFrame = -1;
    while (now() - start < 60 && program.running()) {
        if (presented(middle(dpy, width, height), empty)) {
            firstFrame = now() - start;
            break;
        }
        sleepFor(0.002);
    }
    if (firstFrame < 0)
        throw std::runtime_error("the program presented no frame: " + program.errors());
    sleepFor(3.0);
    const long peak = program.memoryKiB("VmHWM");
    screen::tap(dpy, "Escape");
    int status = 0;
    const bool ended = program.waitExit(10, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {firstFrame, peak / 1024.0, ended};
}

// ---- processor time of each way of showing it ------------------------------

// Processor time (user and system, every thread) of process `pid` and of its
// children, in clock ticks.
long ticksOf(pid_t pid)
{
    long ticks = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (name.find_first_not_of("0123456789") != std::string::npos || !std::getline(in, line) ||
            line.rfind(')') == std::string::npos)
            continue;
        // The fields after the name: state, parent, ..., user time (11th), system time.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        const std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
        if (f.size() > 12 && (std::stol(name) == pid || std::stol(f[1]) == pid))
            ticks += std::stol(f[11]) + std::stol(f[12]);
    }
    return ticks;
}

// Processor seconds a minute that `command` takes, with its children, on a
// virtual X server of `width` x `height`, measured once it shows the picture.
double processorPerMinute(const std::vector<std::string>& command,
                          const std::vector<std::pair<std::string, std::string>>& env, int width, int height,
                          double seconds)
{
    XServer server(width, height);
    Display* dpy = server.connection();
    const std::vector<unsigned long> empty = middle(dpy, width, height);
    std::vector<std::string> withRoot = command;
    for (std::string& a : withRoot)
        if (a == "ROOT")
            a = std::to_string(DefaultRootWindow(dpy));
    Program program(withRoot, server.display(), env);
    const double start = now();
    while (!presented(middle(dpy, width, height), empty))
        if (now() - start > 60 || !program.running())
            throw std::runtime_error(command[0] + " showed no picture: " + program.errors());
        else
            sleepFor(0.01);
    sleepFor(1.0);
    const long before = ticksOf(program.pid());
    const double from = now();
    sleepFor(seconds);
    const long ticks = ticksOf(program.pid()) - before;
    const double wall = now() - from;
    kill(program.pid(), SIGTERM);
    int status = 0;
    program.waitExit(10, status);
    return double(ticks) / double(sysconf(_SC_CLK_TCK)) / wall * 60;
}

// The table of processor time a minute, each way of showing it taking turns
// in each round.
std::string costTable(const Options& o)
{
    const std::filesystem::path dir = std::filesystem::path(o.program).parent_path();
    const std::vector<std::pair<std::string, std::vector<std::string>>> ways{
        {"ombrix", {o.program}},
        {"ombrix-saver in a window of the screen's size", {(dir / "ombrix-saver").string(), "--window-id", "ROOT"}},
        {"ombrix-idle's display", {(dir / "ombrix-idle").string(), "1"}}};
    const std::vector<std::pair<std::string, std::string>> env{
        {"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};

    std::ostringstream md;
    md << "### Processor time a minute of showing it\n\n"
       << "User and system time of the program and of the display modes it runs (every thread of Mesa's llvmpipe "
          "included), per minute of showing the picture on a virtual X server; the X server's own is not counted. "
          "Measured for "
       << o.costSeconds << " s once the picture shows; median (min–max) of " << o.costRounds
       << " rounds, the ways taking turns. 60 s is one core all the time.\n\n"
       << "| screen | way | processor s / min | ÷ ombrix's |\n|---|---|---|---|\n";
    for (const auto& [w, h] : o.costSizes) {
        std::vector<std::vector<double>> seconds(ways.size()), ratio(ways.size());
        for (int r = 0; r < o.costRounds; ++r)
            for (std::size_t k = 0; k < ways.size(); ++k) {
                std::cerr << "cost of " << ways[k].first << " at " << w << "x" << h << ", round " << r + 1 << "\n";
                seconds[k].push_back(processorPerMinute(ways[k].second, env, w, h, o.costSeconds));
            }
        for (std::size_t k = 0; k < ways.size(); ++k) {
            for (int r = 0; r < o.costRounds; ++r)
                ratio[k].push_back(seconds[k][r] / seconds[0][r]);
            md << "| " << w << "x" << h << " | " << ways[k].first << " | " << cell(stats(seconds[k]), 1) << " | "
               << cell(stats(ratio[k]), 3) << " |\n";
        }
    }
    return md.str();
}

// ---- the animation clock ---------------------------------------------------

bool same(const AnimationAdvance& a, const AnimationAdvance& b)
{
    return a.frameTime == b.frameTime && a.dt == b.dt && a.steps == b.steps;
}

// ---- report ----------------------------------------------------------------

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--literal")
            o.literal = value();
        else if (arg == "--program")
            o.program = value();
        else if (arg == "--out")
            o.outDir = value();
        else if (arg == "--rounds")
            o.rounds = std::stoi(value());
        else if (arg == "--seconds")
            o.seconds = std::stod(value());
        else if (arg == "--clock-rounds")
            o.clockRounds = std::stoi(value());
        else if (arg == "--starts")
            o.starts = std::stoi(value());
        else if (arg == "--sizes") {
            o.sizes.clear();
            std::stringstream list(value());
            std::string size;
            while (std::getline(list, size, ','))
                o.sizes.emplace_back(std::stoi(size), std::stoi(size.substr(size.find('x') + 1)));
        } else if (arg == "--cost-rounds")
            o.costRounds = std::stoi(value());
        else if (arg == "--cost-seconds")
            o.costSeconds = std::stod(value());
        else if (arg == "--cost-only")
            o.costOnly = true;
        else if (arg == "--also") {
            const std::string v = value();
            o.also.emplace_back(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
        } else
            throw std::runtime_error("unknown argument " + arg);
    }
    if (o.literal.empty() || o.program.empty() || o.outDir.empty())
        throw std::runtime_error("usage: ombrix_bench --literal FILE --program EXE --out DIR [--rounds N] "
                                 "[--seconds S] [--starts N] [--clock-rounds N] [--sizes WxH,...] [--also NAME=FILE ...] "
                                 "[--cost-rounds N] [--cost-seconds S] [--cost-only]");
    return o;
}

int run(const Options& o)
{
    if (o.costOnly) {
        const std::string md = costTable(o);
        std::ofstream(o.outDir + "/cost.md") << md;
        std::cout << md;
        return 0;
    }
    std::vector<Fragment> programs{{"literal", readFile(o.literal)}, {"shipped", ombrix}};
    for (const auto& [name, file] : o.also)
        programs.push_back({name, readFile(file)});

    std::ostringstream md;
    std::ofstream dat(o.outDir + "/fps.dat");
    dat << "# pixels";
    for (const Fragment& f : programs)
        dat << " " << f.name << "_median " << f.name << "_min " << f.name << "_max";
    dat << "\n";

    md << "### Frames per second, fragment program against the literal baseline\n\n"
       << "Median (min–max) over " << o.rounds << " rounds; every round draws each program for at least "
       << o.seconds << " s in turn (the order reversed every other round), \"time\" = 250 s. Ratios are taken "
          "within each round: by frames per wall-clock second, and by frames per second of the host's processor "
          "time (its rendering threads included), which other load on the machine disturbs less.\n\n"
       << "| size | program | frames/s | frames/s ÷ literal's | processor time: literal's ÷ this |\n"
       << "|---|---|---|---|---|\n";

    std::vector<double> shippedFps;  // median per size, for the first-frame comparison
    for (const auto& [w, h] : o.sizes) {
        std::cerr << "frame rates at " << w << "x" << h << "\n";
        const std::vector<Rates> rates = frameRatesApart(programs, w, h, o);
        dat << long(w) * long(h);
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Stats s = stats(rates[p].wall);
            dat << " " << s.median << " " << s.min << " " << s.max;
            md << "| " << w << "x" << h << " | " << programs[p].name << " | " << cell(s, 2) << " |";
            if (p == 0) {
                md << " 1 | 1 |\n";
                continue;
            }
            std::vector<double> wall, cpu;
            for (std::size_t r = 0; r < rates[0].wall.size(); ++r) {
                wall.push_back(rates[p].wall[r] / rates[0].wall[r]);
                cpu.push_back(rates[p].cpu[r] / rates[0].cpu[r]);
            }
            const char* mark = p == 1 ? "**" : "";
            md << " " << mark << cell(stats(wall), 3) << mark << " | " << cell(stats(cpu), 3) << " |\n";
        }
        dat << "\n";
        shippedFps.push_back(stats(rates[1].wall).median);
    }

    md << "\n### The real program on a virtual screen\n\n"
       << "From its start to the first presented frame (the middle of the screen shows the fractal), and its peak "
          "resident memory (VmHWM) after 3 s more; then Escape. Median (min–max) of "
       << o.starts << " starts, in turn across the sizes. \"In frames\" divides the first-frame time by the shipped "
          "program's frame time at that size measured above.\n\n"
       << "| screen | first frame, ms | in frames | peak RSS, MiB | ended by Escape |\n|---|---|---|---|---|\n";
    std::vector<std::vector<Start>> starts(o.sizes.size());
    for (int s = 0; s < o.starts; ++s)
        for (std::size_t k = 0; k < o.sizes.size(); ++k) {
            std::cerr << "start " << s + 1 << " at " << o.sizes[k].first << "x" << o.sizes[k].second << "\n";
            starts[k].push_back(startOnce(o.program, o.sizes[k].first, o.sizes[k].second));
        }
    for (std::size_t k = 0; k < o.sizes.size(); ++k) {
        std::vector<double> first, inFrames, peak;
        int ended = 0;
        for (const Start& st : starts[k]) {
            first.push_back(st.firstFrame * 1000);
            inFrames.push_back(st.firstFrame * shippedFps[k]);
            peak.push_back(st.peakMiB);
            ended += st.endedByEscape;
        }
        md << "| " << o.sizes[k].first << "x" << o.sizes[k].second << " | " << cell(stats(first), 0) << " | "
           << cell(stats(inFrames), 1) << " | " << cell(stats(peak), 1) << " | " << ended << " of " << starts[k].size()
           << " |\n";
    }

    std::cerr << "animation clock\n";
    const sf::Time step = sf::seconds(1.f / 60.f);
    const std::pair<const char*, sf::Time> stalls[] = {
        {"1 s", sf::seconds(1)}, {"1 h", sf::seconds(3600)}, {"30 days", sf::seconds(30.f * 86400.f)}};
    md << "\n### Animation clock, catching up a stall from animation time 0\n\n"
       << "`advanceAnimation` (constant time, timed over 10^6 calls) against the rule stepped one at a time; "
          "median (min–max) of "
       << o.clockRounds << " rounds taken in turn. Both give the same result.\n\n"
       << "| stall | steps | advanceAnimation, ns | step by step, ms | step by step / advanceAnimation |\n"
       << "|---|---|---|---|---|\n";
    advanceAnimation(step * 2.f, sf::Time::Zero, step);  // finds the wrap threshold once
    for (const auto& [name, stall] : stalls) {
        std::vector<double> fast, slow, ratio;
        AnimationAdvance a{}, b{};
        for (int r = 0; r < o.clockRounds; ++r) {
            const int calls = 1000000;
            volatile std::int64_t sink = 0;
            double t = now();
            for (int c = 0; c < calls; ++c) {
                // A different start each call, so that nothing is hoisted.
                a = advanceAnimation(stall, sf::microseconds(c & 1023), step);
                sink = sink + a.dt.asMicroseconds();
            }
            const double perCall = (now() - t) / calls;
            a = advanceAnimation(stall, sf::Time::Zero, step);
            t = now();
            b = stepByStep(stall, sf::Time::Zero, step);
            const double stepped = now() - t;
            if (!same(a, b))
                throw std::runtime_error(std::string("the clocks disagree after a stall of ") + name);
            fast.push_back(perCall * 1e9);
            slow.push_back(stepped * 1e3);
            ratio.push_back(stepped / perCall);
        }
        const Stats rs = stats(ratio);
        md << "| " << name << " | " << a.steps << " | " << cell(stats(fast), 1) << " | " << cell(stats(slow), 3)
           << " | " << fixed(rs.median, 0) << " (" << fixed(rs.min, 0) << "–" << fixed(rs.max, 0) << ") |\n";
    }

    md << "\n" << costTable(o);
    std::ofstream(o.outDir + "/measured.md") << md.str();
    std::cout << md.str();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "ombrix_bench: " << e.what() << "\n";
        return 1;
    }
}
