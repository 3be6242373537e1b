#pragma once
// A guide reader against the guide-site emulator over 127.0.0.1, ticked by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "guide/guide_reader.h"
#include "sim/guide_sim.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"

struct ReaderRig {
    explicit ReaderRig(GuideSimOptions options = {}) : sim(std::move(options)) {
        sim.Start();
        sites = sim.Sites();
    }

    // A finished page as the reader reported it.
    struct Page {
        std::unique_ptr<TDataTvItems> Items;
    };

    void Wire(TGetTvStanderd& reader) {
        reader.OnPageDone = [this](TGetTvStanderd& sender) {
            auto copy = std::make_unique<TDataTvItems>();
            for (int i = 0; i < sender.Items.Count(); ++i) {
                auto item = std::make_unique<TDataTvItem>();
                item->Assign(sender.Items.Item(i));
                copy->Add(std::move(item));
            }
            pages.push_back({std::move(copy)});
        };
        reader.OnError = [this](TGetTvStanderd&) { ++errors; };
        reader.OnMessage = [this](TGetTvStanderd&, const SjisString& text) {
            messages.push_back(text);
        };
    }

    // Ticks `reader` (and lets HTTP results in between ticks) until `done`.
    bool Drive(TGetTvStanderd& reader, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            reader.Step();
            loop.RunUntil(done, std::chrono::milliseconds(2));
        }
        return true;
    }
    // Lets results in without ticking.
    bool Wait(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return loop.RunUntil(done, timeout);
    }
    size_t Requests() { return sim.Server() ? sim.Server()->RequestCount() : 0; }
    int Count(const SjisString& message) const {
        int n = 0;
        for (const SjisString& m : messages) n += m == message;
        return n;
    }
    TGetTvLinks Links() { return {loop, now, channels, sites}; }
    // Index of the configured channel with this station code on the grid, or -1.
    int ChannelOfCode(const std::string& code) const {
        int value = std::stoi(code);
        for (int i = 0; i < channels.Count(); ++i)
            if (channels.Item(i).UseTvGuide && channels.Item(i).ChannelTv == value) return i;
        return -1;
    }

    GuideSim sim;
    TGuideSiteAddresses sites;
    HeadlessLoop loop;
    TDateTimeCtrl now{2006, 12, 6, 10, 30};
    TConfigChannelItems channels;
    std::vector<Page> pages;
    std::vector<SjisString> messages;
    int errors = 0;
};

inline DateTime ToDateTime(const TDateTimeCtrl& v) { return v.ToDateTime(); }
