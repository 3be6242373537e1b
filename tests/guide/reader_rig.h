/*
 * Runs a GuideSim server and gives a guide reader the loop, clock, channel table and site
 * addresses through links(). wire installs callbacks that copy each finished page, count errors
 * and collect messages. drive alternates reader.step() with short loop runs until a condition
 * holds or the time runs out, while wait only runs the loop. Tests then check pages, errors,
 * messages and the server's request count.
 */
#pragma once
// A guide reader against the guide-site emulator over 127.0.0.1, ticked by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "guide/guide_reader.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"
#include "sim/guide_sim.h"

struct ReaderRig {
    // The server is started before sites() is read, so the stored addresses belong to a running
    // server.
    explicit ReaderRig(GuideSimOptions options = {}) : sim(std::move(options)) {
        sim.start();
        sites = sim.sites();
    }

    // A finished page as the reader reported it.
    struct Page {
        std::unique_ptr<ProgrammeList> items;
    };

    void wire(GuideReader& reader) {
        reader.onPageDone = [this](GuideReader& sender) {
            // Each programme is copied into a new list through assign, so a stored page keeps its
            // contents however the reader's items change later.
            auto copy = std::make_unique<ProgrammeList>();
            for (int i = 0; i < sender.items.count(); ++i) {
                auto item = std::make_unique<Programme>();
                item->assign(sender.items.item(i));
                copy->add(std::move(item));
            }
            pages.push_back({std::move(copy)});
        };
        reader.onError = [this](GuideReader&) { ++errors; };
        reader.onMessage = [this](GuideReader&, const SjisString& text) {
            messages.push_back(text);
        };
    }

    // Ticks `reader` (and lets HTTP results in between ticks) until `done`.
    bool drive(GuideReader& reader, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        // The deadline is checked before each step. A condition that is never met returns false
        // once the timeout has passed, instead of looping forever.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            reader.step();
            // Running the loop up to 2 ms between steps lets HTTP results arrive; it returns early
            // as soon as done holds.
            loop.runUntil(done, std::chrono::milliseconds(2));
        }
        return true;
    }
    // Lets results in without ticking.
    bool wait(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return loop.runUntil(done, timeout);
    }
    // Returns 0 while the server is not running, when server() is null.
    size_t requests() { return sim.server() ? sim.server()->requestCount() : 0; }
    int count(const SjisString& message) const {
        int n = 0;
        for (const SjisString& m : messages) n += m == message;
        return n;
    }
    GuideReaderLinks links() { return {loop, now, channels, sites}; }
    // Index of the configured channel with this station code on the grid, or -1.
    int channelOfCode(const std::string& code) const {
        // std::stoi throws on a code with no leading number. The first channel that uses the guide
        // and has that code wins.
        int value = std::stoi(code);
        for (int i = 0; i < channels.count(); ++i)
            if (channels.item(i).useTvGuide && channels.item(i).guideCode == value) return i;
        return -1;
    }

    GuideSim sim;
    GuideSiteAddresses sites;
    HeadlessLoop loop;
    FieldDateTime now{2006, 12, 6, 10, 30};
    ChannelTable channels;
    std::vector<Page> pages;
    std::vector<SjisString> messages;
    int errors = 0;
};

inline DateTime toDateTime(const FieldDateTime& v) { return v.toDateTime(); }
