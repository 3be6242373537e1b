#include "guide/guide_reader.h"

#include <cstdio>
#include <memory>

#include "base/sjis_text.h"
#include "net/page_scanning.h"

void TGuideSiteAddresses::ReadFrom(const TStringListEx& section) {
    // An empty value would leave a reader without a site: keep the address it had.
    auto take = [&section](std::string_view key, SjisString& address) {
        SjisString value = section.ReadString(key, address);
        if (!value.empty()) address = value;
    };
    take("TvGuide", TvGuide);
    take("CsAnalog", CsAnalog);
    take("CsDigital", CsDigital);
}

void TGuideSiteAddresses::Load(const TStringListKey& definitions) {
    if (const TStringListEx* section = definitions.Section(kSection)) ReadFrom(*section);
}

TGetTvStanderd::TGetTvStanderd(const TGetTvLinks& links, unsigned char mergeMode,
                               SjisString siteName)
    : links_(links), mergeMode_(mergeMode), siteName_(std::move(siteName)) {}

void TGetTvStanderd::DoError() {
    if (OnError) OnError(*this);
}

void TGetTvStanderd::DoPageDone() {
    if (OnPageDone) OnPageDone(*this);
}

void TGetTvStanderd::DoMessage(const SjisString& text) {
    if (OnMessage) OnMessage(*this, text);
}

void TGetTvStanderd::SetEndBound(int days) {
    EndBound.SetToGuideDayStart(links_.Now);
    EndBound.IncDays(days);
}

void TGetTvStanderd::AnalyseEpisodes(const TDataTvItem& p, TDataTvItems& out) {
    TDataTvItems list;
    SplitEpisodeTitle(p, list);
    ReadEpisodeTotal(p, list);
    SplitEpisodeComments(p, list);
    SplitEpisodeTimes(p, list);
    for (int i = 0; i < list.Count(); ++i) {
        auto copy = std::make_unique<TDataTvItem>();
        copy->Assign(list.Item(i));
        out.Add(std::move(copy));
    }
}

void SplitEpisodeTitle(const TDataTvItem& p, TDataTvItems& out) {
    std::vector<SjisString> parts;
    SplitTrailingNumbers(p.Title, parts);
    if (parts.size() < 2) {
        auto copy = std::make_unique<TDataTvItem>();
        copy->Assign(p);
        out.Add(std::move(copy));
        return;
    }
    SjisString title = TrimBlanks(parts[0]);
    for (size_t k = 1; k < parts.size(); ++k) {
        auto episode = std::make_unique<TDataTvItem>();
        episode->Assign(p);
        episode->TalkNo = ExtractNumber(parts[k], 0);
        if (episode->TalkNo == 1) episode->Status.SetValue(MarkTalkFirst, true);
        episode->Title = title;
        out.Add(std::move(episode));
    }
}

void ReadEpisodeTotal(const TDataTvItem& p, TDataTvItems& list) {
    static const std::vector<SjisString> starts{J("／全"), J("【全")};
    static const std::vector<SjisString> ends{J("話】"), J("話")};
    SjisString between, rest;
    if (!FindBetweenAny(p.Comment, starts, ends, between, rest)) return;
    int total = ExtractNumber(between, 0);
    for (int i = 0; i < list.Count(); ++i) {
        TDataTvItem& e = list.Item(i);
        e.TalkMax = total;
        // A total without a number says nothing about the last episode.
        if (total > 0 && e.TalkNo == total) e.Status.SetValue(MarkTalkLast, true);
    }
}

void SplitEpisodeComments(const TDataTvItem& p, TDataTvItems& list) {
    if (list.Count() <= 1) return;
    std::string_view rest = p.Comment;
    for (int i = 0; i < list.Count(); ++i) {
        TDataTvItem& e = list.Item(i);
        SjisString key = "#" + std::to_string(e.TalkNo);
        SjisString line = TrimBlanks(TakeBetween(key, "\r\n", rest));
        e.Comment = key + " " + line;
    }
    for (int i = 0; i < list.Count(); ++i) {
        TDataTvItem& e = list.Item(i);
        e.Comment += "\r\n";
        e.Comment.append(rest);
    }
}

void SplitEpisodeTimes(const TDataTvItem& p, TDataTvItems& list) {
    int n = list.Count();
    if (n <= 0) return;
    int share = p.DurationMinutes() / n;
    for (int b = 0; b < n; ++b) {
        TDataTvItem& e = list.Item(b);
        e.DateTimeStart.Assign(p.DateTimeStart);
        e.DateTimeStart.IncMinutes(share * b);
        e.DateTimeStop.Assign(e.DateTimeStart);
        e.DateTimeStop.IncMinutes(share);
    }
}

SjisString FormatPagePosition(const TDateTimeCtrl& value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d", value.Mon % 100);
    SjisString text = buffer;
    text += J("月");
    std::snprintf(buffer, sizeof buffer, "%02d", value.Day % 100);
    text += buffer;
    text += J("日");
    std::snprintf(buffer, sizeof buffer, " %02d", value.Hou % 100);
    text += buffer;
    text += J("時");
    return text;
}

SjisString SiteBase(const SjisString& address) {
    SjisString base = address;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}
