// The display mode's choice of window, from its arguments and
// XSCREENSAVER_WINDOW, as XScreenSaver and its settings dialog start it.

#include "saver/target.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of command lines and environment values through `saverTarget` and checks what each
// one selects. Each row carries its inputs together with the expected kind and window id, and the
// single parameterized test passes the inputs on and compares the result. A row's name becomes
// both its test's suffix and its printed form, so a new case needs only a new row with a name of
// its own.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // Null and empty are different inputs: with `--root`, null gives a window of its own, while ""
    // is invalid.
    const char* environment;  // XSCREENSAVER_WINDOW, or null when not set
    SaverTarget::Kind kind;
    // Compared only when `kind` is `GivenWindow`; the other rows put 0 here as a filler.
    unsigned long window;
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class Target : public ::testing::TestWithParam<Case> {};

TEST_P(Target, IsChosenAsXScreenSaverMeansIt)
{
    const Case& c = GetParam();
    const SaverTarget t = saverTarget(c.args, c.environment);
    EXPECT_EQ(t.kind, c.kind) << t.problem;
    // The expected kind decides, not the returned one, so a row that should give a window has its
    // id checked even when the kind came back wrong.
    if (c.kind == SaverTarget::GivenWindow) {
        EXPECT_EQ(t.window, c.window);
    }
    // Holds in both directions: an invalid result must explain itself, and a usable one must leave
    // `problem` empty.
    EXPECT_EQ(t.problem.empty(), c.kind != SaverTarget::Invalid) << t.problem;
}

constexpr auto Own = SaverTarget::OwnWindow;
constexpr auto Given = SaverTarget::GivenWindow;
constexpr auto Invalid = SaverTarget::Invalid;

// Hex and decimal rows pair up on one value: 0x600008 is 6291464, and 0x2a0000b is 44040203. The
// upper limit is tested from both sides, with 0xffffffff accepted and 0x100000000, which is
// 4294967296, refused. Row names may hold only letters, digits and underscores, and must not
// repeat, because GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Target,
    ::testing::Values(
        // By hand: a window of its own; --root alone does not change that.
        Case{"Nothing", {}, nullptr, Own, 0}, Case{"RootAlone", {"--root"}, nullptr, Own, 0},
        Case{"OneDashRootAlone", {"-root"}, nullptr, Own, 0},
        // XScreenSaver: the environment names the window, with --root.
        Case{"EnvironmentWithRoot", {"--root"}, "0x600008", Given, 0x600008},
        Case{"EnvironmentDecimal", {"-root"}, "6291464", Given, 6291464},
        Case{"EnvironmentAlone", {}, "0x1a00003", Given, 0x1a00003},
        // The settings dialog's preview: the option names the window.
        Case{"WindowIdHex", {"--window-id", "0x2a0000b"}, nullptr, Given, 0x2a0000b},
        Case{"WindowIdUpperCaseHex", {"-window-id", "0X2A0000B"}, nullptr, Given, 0x2a0000b},
        Case{"WindowIdDecimal", {"-window-id", "44040203"}, nullptr, Given, 44040203},
        Case{"WindowIdLargest", {"--window-id", "0xffffffff"}, nullptr, Given, 0xffffffff},
        Case{"WindowIdWithRoot", {"--root", "--window-id", "0x2a0000b"}, nullptr, Given, 0x2a0000b},
        // Both: the command line comes first, even when the environment is
        // not an id.
        Case{"WindowIdBeforeEnvironment", {"--window-id", "0x2a0000b"}, "0x600008", Given, 0x2a0000b},
        Case{"WindowIdBeforeBadEnvironment", {"--window-id", "0x2a0000b"}, "junk", Given, 0x2a0000b},
        Case{"LastWindowIdCounts", {"--window-id", "0x11", "--window-id", "0x22"}, nullptr, Given, 0x22},
        // Garbage.
        Case{"WindowIdMissing", {"--window-id"}, nullptr, Invalid, 0},
        Case{"WindowIdEmpty", {"--window-id", ""}, nullptr, Invalid, 0},
        Case{"WindowIdZero", {"--window-id", "0"}, nullptr, Invalid, 0},
        Case{"WindowIdHexZero", {"--window-id", "0x0"}, nullptr, Invalid, 0},
        Case{"WindowIdPrefixOnly", {"--window-id", "0x"}, nullptr, Invalid, 0},
        Case{"WindowIdNotHex", {"--window-id", "0x12g4"}, nullptr, Invalid, 0},
        Case{"WindowIdHexWithoutPrefix", {"--window-id", "2a0000b"}, nullptr, Invalid, 0},
        Case{"WindowIdNegative", {"--window-id", "-5"}, nullptr, Invalid, 0},
        Case{"WindowIdTrailingJunk", {"--window-id", "123abc"}, nullptr, Invalid, 0},
        Case{"WindowIdSpace", {"--window-id", " 0x11"}, nullptr, Invalid, 0},
        Case{"WindowIdBeyond32Bits", {"--window-id", "0x100000000"}, nullptr, Invalid, 0},
        Case{"WindowIdDecimalBeyond32Bits", {"--window-id", "4294967296"}, nullptr, Invalid, 0},
        Case{"WindowIdFarBeyond", {"--window-id", "99999999999999999999999"}, nullptr, Invalid, 0},
        Case{"EnvironmentJunk", {"--root"}, "junk", Invalid, 0},
        Case{"EnvironmentEmpty", {"--root"}, "", Invalid, 0},
        Case{"UnknownOption", {"--fps"}, nullptr, Invalid, 0},
        Case{"OptionWithEquals", {"--window-id=0x11"}, nullptr, Invalid, 0},
        Case{"StrayWord", {"--root", "0x11"}, "0x600008", Invalid, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
