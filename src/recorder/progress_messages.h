#pragma once
// What the progress window shows: one line per message, each owned by a recorder (its
// index in the recorder list), in the order they arrived. The window itself is a view
// of this list, so the rules live here and the Qt window only displays them.

#include <utility>
#include <vector>

#include "base/text_encoding.h"

// The progress window as the job runners and the backup tool see it.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    // Adds `text` for `owner` and shows the window (disabling the main window).
    virtual void showFor(int owner, const SjisString& text) = 0;
    // Takes the first message of `owner` away; when none is left the window closes
    // (and the main window is enabled again).
    virtual void hideFor(int owner) = 0;
    // Sets the window's text directly, outside the message list.
    virtual void setText(const SjisString& text) = 0;
};

// The list of (text, owner) pairs behind the progress window.
class ProgressMessages final {
public:
    // Appends a message.
    void showFor(int owner, const SjisString& text);
    // Removes the first message of `owner` (if any). True when the list is now empty:
    // the window closes.
    bool hideFor(int owner);
    // Every message text, in arrival order, joined by line breaks ("\n").
    SjisString caption() const;
    bool empty() const { return messages_.empty(); }
    int count() const { return static_cast<int>(messages_.size()); }
    void clear() { messages_.clear(); }
    const std::vector<std::pair<SjisString, int>>& messages() const { return messages_; }

private:
    std::vector<std::pair<SjisString, int>> messages_;
};
