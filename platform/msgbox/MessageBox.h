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

// Receives every box instead of the screen: title (default caption filled
// in) and text, both CP932.
using MessageBoxSink = std::function<void(const std::string& title, const std::string& text)>;

// Installs a sink (an empty one restores the real boxes); answers the old one.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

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
