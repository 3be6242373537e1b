/*
 * Escapes for HTML the three characters the pages decode.
 */
#include "sim/sim_text.h"

SjisString escapeHtml(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (char c : text) {
        // Each other byte is copied unchanged, Shift-JIS trail bytes included, since none of them
        // equals '&', '<' or '>'.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}
