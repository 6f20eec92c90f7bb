// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_colour_scheme.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Checks, with tables of sample text, how a desktop's own settings are turned into a dark, light
// or unknown preference. One table feeds GnomeColourScheme quoted values and an error message, the
// other feeds KdeColourScheme the text of an ini-style settings file. Both functions take plain
// text, so no desktop has to run for the tests, and a failing row prints its input.
TEST(DesktopColourSchemeTest, GnomeSetting) {
    const struct {
        const char* output;
        SchemePreference expected;
    } cases[] = {
        {"'prefer-dark'\n", SchemePreference::Dark},
        {"'prefer-light'\n", SchemePreference::Light},
        // Left at its default by desktops that keep their scheme elsewhere.
        {"'default'\n", SchemePreference::Unknown},
        {"", SchemePreference::Unknown},
        {"No such schema \"org.gnome.desktop.interface\"\n", SchemePreference::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GnomeColourScheme(c.output), c.expected) << c.output;
}

// The rows fix the order of the two sources: a usable window background decides by its lightness,
// and only without one does the scheme name count. The value "dark" is no colour, so that row
// falls back to Breeze and gives Light. 300,0,0 is out of range and 1,2 is too short; with no name
// to fall back on, both give Unknown.
TEST(DesktopColourSchemeTest, KdeGlobals) {
    const struct {
        const char* text;
        SchemePreference expected;
    } cases[] = {
        {"[Colors:Window]\nBackgroundNormal=32,35,38\n", SchemePreference::Dark},
        {"[Colors:Window]\nBackgroundNormal=239,240,241\n", SchemePreference::Light},
        // The colours win over a name that says otherwise (a renamed or edited scheme).
        {"[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\nBackgroundNormal=239,240,241\n",
         SchemePreference::Light},
        {"[General]\nColorScheme=MyOwn\n\n[Colors:Window]\nBackgroundNormal=20,20,20,255\n",
         SchemePreference::Dark},
        // Mid-grey lightness: 127 is dark, 128 light.
        {"[Colors:Window]\nBackgroundNormal=127,127,127\n", SchemePreference::Dark},
        {"[Colors:Window]\nBackgroundNormal=128,128,128\n", SchemePreference::Light},
        // Without usable colours the name decides.
        {"[General]\nColorScheme=BreezeDark\n", SchemePreference::Dark},
        {"[General]\nColorScheme=Breeze\n", SchemePreference::Light},
        {"[General]\nColorScheme=Breeze\n\n[Colors:Window]\nBackgroundNormal=dark\n",
         SchemePreference::Light},
        {"[Colors:Window]\nBackgroundNormal=300,0,0\n", SchemePreference::Unknown},
        {"[Colors:Window]\nBackgroundNormal=1,2\n", SchemePreference::Unknown},
        {"[General]\nColorScheme=\n", SchemePreference::Unknown},
        {"", SchemePreference::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KdeColourScheme(c.text), c.expected) << c.text;
}

} // namespace
} // namespace norvanta
