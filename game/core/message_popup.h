#pragma once
// The message popup's state: the header, text and icon id that "MessagePopup" shows. The popup
// reads them when it starts; a message that replaces the one on screen is announced so that
// the open popup shows it. The game manager owns it (SetMsgPopup, ReplaceMsgPopup).
#include <string>

namespace game {

class MessagePopup {
public:
    static constexpr const char* kScene = "MessagePopup";

    const std::string& Header() const { return header_; }
    const std::string& Content() const { return content_; }
    const std::string& Icon() const { return icon_; }

    /// Keeps the message and opens the popup. A popup already open keeps the text it shows
    /// (the scene controller logs that it is already active).
    void Show(const std::string& header, const std::string& content, const std::string& iconId);
    /// Shows this message in place of the one the open popup shows, whether or not that popup
    /// has started yet; opens the popup when none is open. True when an open popup must be
    /// told of the new message.
    bool Replace(const std::string& header, const std::string& content, const std::string& iconId);

private:
    void Keep(const std::string& header, const std::string& content, const std::string& iconId);

    std::string header_;
    std::string content_;
    std::string icon_;
};

}  // namespace game
