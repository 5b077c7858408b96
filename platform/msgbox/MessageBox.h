// Modal message boxes.
//
// Texts are CP932, as the game holds them; the box shows them as UTF-8.
// With a display the box is SDL's; without one (or when SDL cannot show
// it) the text goes to standard error. Tests install a sink to capture
// boxes instead of showing them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Caption used when the caller gives none (the system's default caption).
inline constexpr char kDefaultMessageBoxTitle[] = "Error";

// Shows a box with an OK button and waits until it is closed. An empty
// title means the default caption.
void MessageBox(std::string_view title, std::string_view text);

// Button sets, icons and answers, with Windows' values.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows a box of the given buttons and icon and answers the button chosen.
// Without a display the text goes to standard error; an OK/Cancel question
// is then asked on the terminal when there is one, and answered Cancel
// when there is none, so that nothing is done unasked.
int MessageBox(std::string_view title, std::string_view text, unsigned type);

// Receives every box instead of the screen: title (default caption filled
// in) and text, both CP932.
using MessageBoxSink = std::function<void(const std::string& title, const std::string& text)>;

// Installs a sink (an empty one restores the real boxes); answers the old one.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Receives every box of MessageBox(title, text, type) and answers it in
// place of the player; without one, such boxes also reach the sink above
// (answered OK).
using MessageBoxAnswerer = std::function<int(const std::string& title, const std::string& text, unsigned type)>;
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

class ScopedMessageBoxAnswerer {
public:
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer) : m_old(SetMessageBoxAnswerer(std::move(answerer))) {}
    ~ScopedMessageBoxAnswerer() { SetMessageBoxAnswerer(std::move(m_old)); }
    ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
    ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

private:
    MessageBoxAnswerer m_old;
};

// Installs a sink for one scope.
class ScopedMessageBoxSink {
public:
    explicit ScopedMessageBoxSink(MessageBoxSink sink) : m_old(SetMessageBoxSink(std::move(sink))) {}
    ~ScopedMessageBoxSink() { SetMessageBoxSink(std::move(m_old)); }
    ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
    ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

private:
    MessageBoxSink m_old;
};

} // namespace platform
