/*
 * Keeps the progress window's messages as (text, owner) pairs in arrival order: showFor appends,
 * hideFor drops an owner's earliest message and reports an empty list, and caption joins the
 * texts.
 */
#include "recorder/progress_messages.h"

void ProgressMessages::showFor(int owner, const SjisString& text) {
    messages_.emplace_back(text, owner);
}

bool ProgressMessages::hideFor(int owner) {
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->second == owner) {
            messages_.erase(it);
            // Only the first match goes, so an owner that showed two messages must hide twice.
            break;
        }
    }
    return messages_.empty();
}

SjisString ProgressMessages::caption() const {
    SjisString caption;
    for (const auto& [text, owner] : messages_) {
        if (!caption.empty()) caption += '\n';
        caption += text;
    }
    return caption;
}
