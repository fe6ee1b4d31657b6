// sway as the tests' Wayland desktop: real input through wayvnc and an RFB
// client, screenshots through grim, and its own commands through swaymsg.
#pragma once

#include "desktop.hpp"
#include "rfb.hpp"

class Sway : public Desktop {
public:
    // One output of `width` x `height`, a second of `second`'s size right of
    // it if that has one, and `configLine` (if any) at the end of sway's
    // config.
    Sway(int width, int height, const std::string& configLine = "", OutputSize second = {});
    ~Sway() override;

    // wayvnc hands a move on only when it goes elsewhere than the last one it
    // handed on (at first, (0, 0)); forky's wayvnc 0.10 never hands on a move
    // to (0, 0). So the pointer is placed by sway's own command, which
    // carries out every place before it returns.
    void movePointer(int x, int y) override { input_->movePointer(x, y); }
    void placePointer(int x, int y) override;
    void key(std::uint32_t keysym, bool press) override { input_->key(keysym, press); }
    void button(bool press) override { input_->button(press); }
    void sync() override { input_->sync(); }
    // sway's close shortcut closes the window with the focus: its `kill`.
    void closeFocused() override { command("kill"); }
    // sway's picture of its output, through grim. Where sway draws the
    // pointer into it, the pointer is hidden over X windows for the shot
    // only: while an X program holds a hidden pointer in its window,
    // Xwayland locks sway's and follows only relative motion, as a user's
    // visible pointer never sees. (An empty picture of the pointer is no way
    // round: Xwayland 24 counts it as hidden.)
    std::vector<std::uint8_t> capture() const override;

    // Through grim, as sway draws it, with the pointer where sway draws it.
    std::vector<std::uint8_t> captureOutput(std::size_t index) const override;

    // Has sway carry out a command, as `swaymsg` does.
    void command(const std::string& text) const;

private:
    // grim's shot of the output named `name` (the first where none is), of
    // size `area`, as sway draws it.
    std::vector<std::uint8_t> grimShot(const std::string& name = "", const screen::Area& area = {}) const;

    // Runs a program of the desktop's user in the desktop's environment and
    // waits for it to end with status 0; throws, with what it wrote on its
    // standard error, if it does not.
    void run(const std::vector<std::string>& command) const;

    std::string wayland_;
    std::string swaysock_;
    std::unique_ptr<RfbClient> input_;
    bool pointerInShots_ = true;
};
