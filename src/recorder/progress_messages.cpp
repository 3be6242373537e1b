#include "recorder/progress_messages.h"

void TProcMessages::ShowFor(int owner, const SjisString& text) {
    messages_.emplace_back(text, owner);
}

bool TProcMessages::HideFor(int owner) {
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->second == owner) {
            messages_.erase(it);
            break;
        }
    }
    return messages_.empty();
}

SjisString TProcMessages::Caption() const {
    SjisString caption;
    for (const auto& [text, owner] : messages_) {
        if (!caption.empty()) caption += '\n';
        caption += text;
    }
    return caption;
}
