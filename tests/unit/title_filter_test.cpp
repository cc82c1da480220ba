/*
 * Tests the upper-casing of window titles and the choice of windows offered as targets by a
 * filter. Each title is upper-cased one code point for one code point and searched for the filter
 * as typed. Matching windows come back in the order of the given list, each with its upper-cased
 * caption.
 */
#include "delivery/title_filter.h"

#include <gtest/gtest.h>

using namespace lumicue;
using platform::TopLevelWindow;

// Every code point maps to exactly one code point, so the UTF-16 length checked below stays the
// same. Letters outside the basic plane stay surrogate pairs.
TEST(TitleFilterTest, UpperCaseIsOneForOne) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"showroom", "SHOWROOM"},
        {"ShowRoom - Live", "SHOWROOM - LIVE"},
        {"ｓｈｏｗｒｏｏｍ", "ＳＨＯＷＲＯＯＭ"}, // full-width letters
        {"ß straße", "ß STRAßE"},                 // no "SS": the length stays
        {"ǆ ﬁ", "Ǆ ﬁ"},                           // simple mapping only
        {"αβγ ёж", "ΑΒΓ ЁЖ"},
        {"歌詞 ♪①", "歌詞 ♪①"},
        {"𐐨𐐩", "𐐀𐐁"}, // letters outside the basic plane
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        const QString out = upperCaseSimple(in);
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(out.size(), in.size()) << c.in;
    }
}

// The filter is found as a substring of the upper-cased title. An empty filter offers nothing
// rather than every window.
TEST(TitleFilterTest, OffersMatchingTitlesInEnumerationOrder) {
    const std::vector<TopLevelWindow> windows = {
        {11, u"Zoo - showroom - Browser"}, {12, u"Terminal"},          {13, u""}, {14, u"SHOWROOM"},
        {15, u"ｓｈｏｗｒｏｏｍ 全角"},    {16, u"ShowRoom (hidden)"},
    };
    struct Case {
        const char* filter;
        std::vector<platform::WindowHandle> handles;
    };
    const Case cases[] = {
        {"SHOWROOM", {11, 14, 16}},
        {"ＳＨＯＷＲＯＯＭ", {15}},
        {"", {}},
        {"TERM", {12}},
        {"showroom", {}}, // the filter is compared as given, upper case
        {"NOWHERE", {}},
    };
    for (const Case& c : cases) {
        std::vector<platform::WindowHandle> handles;
        for (const auto& candidate : listTargetCandidates(windows, QString::fromUtf8(c.filter)))
            handles.push_back(candidate.handle);
        EXPECT_EQ(handles, c.handles) << c.filter;
    }
    const auto rows = listTargetCandidates(windows, QStringLiteral("SHOWROOM"));
    ASSERT_EQ(rows.size(), 3u);
    // The caption holds the upper-cased title, not the title as listed.
    EXPECT_EQ(rows[0].caption, QStringLiteral("ZOO - SHOWROOM - BROWSER"));
}
