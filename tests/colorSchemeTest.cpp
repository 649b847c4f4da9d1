// The values the desktop portal may give for its color-scheme setting: bare
// from SettingChanged and newer portals, wrapped once more by older ones' Read.
#include <gtest/gtest.h>
#include <glib.h>

#include "toolkit/desktop/colorScheme.hpp"

namespace {

using toolkit::desktop::ColorScheme;
using toolkit::desktop::colorSchemeFrom;

struct Case {
    const char* name;
    GVariant* (*make)();
    ColorScheme expected;
};

GVariant* wrapped(GVariant* value, int times) {
    for (int i = 0; i < times; ++i) value = g_variant_new_variant(value);
    return g_variant_ref_sink(value);
}

const Case cases[] = {
    {"bareDark", [] { return wrapped(g_variant_new_uint32(1), 0); }, ColorScheme::dark},
    {"bareLight", [] { return wrapped(g_variant_new_uint32(2), 0); }, ColorScheme::light},
    {"bareNone", [] { return wrapped(g_variant_new_uint32(0), 0); }, ColorScheme::noPreference},
    {"onceWrappedDark", [] { return wrapped(g_variant_new_uint32(1), 1); }, ColorScheme::dark},
    {"onceWrappedLight", [] { return wrapped(g_variant_new_uint32(2), 1); }, ColorScheme::light},
    {"twiceWrappedLight", [] { return wrapped(g_variant_new_uint32(2), 2); }, ColorScheme::light},
    {"twiceWrappedDark", [] { return wrapped(g_variant_new_uint32(1), 2); }, ColorScheme::dark},
    // A value the portal does not define yet, and values of the wrong type.
    {"unknownNumber", [] { return wrapped(g_variant_new_uint32(3), 1); }, ColorScheme::noPreference},
    {"signedNumber", [] { return wrapped(g_variant_new_int32(2), 1); }, ColorScheme::noPreference},
    {"text", [] { return wrapped(g_variant_new_string("dark"), 1); }, ColorScheme::noPreference},
};

class ColorSchemeFrom : public testing::TestWithParam<Case> {};

TEST_P(ColorSchemeFrom, NamesTheScheme) {
    GVariant* value = GetParam().make();
    EXPECT_EQ(colorSchemeFrom(value), GetParam().expected);
    g_variant_unref(value);
}

INSTANTIATE_TEST_SUITE_P(PortalValues, ColorSchemeFrom, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
